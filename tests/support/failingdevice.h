#pragma once

// A device that passes writes on to another and fails the Nth one, and a scope in which every
// table save writes through such a device over its temporary file.

#include <QIODevice>
#include <QString>

class FailingDevice : public QIODevice {
public:
    // failAt counts from 1; writes before it reach the target whole.
    FailingDevice(QIODevice &target, int failAt, int *writes);

    static QString failure() { return QStringLiteral("Simulated write failure"); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice &m_target;
    int m_failAt;
    int *m_writes;
};

// While it lives, the Nth write of the saves made in it fails; writes() counts them all.
class FailingSaves {
public:
    explicit FailingSaves(int failAt);
    ~FailingSaves();
    FailingSaves(const FailingSaves &) = delete;
    FailingSaves &operator=(const FailingSaves &) = delete;

    int writes() const { return m_writes; }

private:
    int m_failAt;
    int m_writes = 0;
};
