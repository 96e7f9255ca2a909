#pragma once

// A temporary folder for one test, removed with it. A folder that cannot be made fails the
// test at once, so no test writes into a folder that is not there.

#include <QString>
#include <QTemporaryDir>

namespace kvtest {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace kvtest
