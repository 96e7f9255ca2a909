#pragma once

// A device that passes writes on to another and fails the Nth one.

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
