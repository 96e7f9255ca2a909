#pragma once

// A device that passes writes on to another and fails the Nth one, and a scope in which every
// table save writes through such a device over its temporary file.

#include "dataset/dataset.h"

#include <QIODevice>

#include <memory>

class FailingDevice : public QIODevice {
public:
    // failAt counts from 1; writes before it reach the target whole.
    FailingDevice(QIODevice &target, int failAt, int *writes) : m_target(target), m_failAt(failAt), m_writes(writes)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    static QString failure() { return QStringLiteral("Simulated write failure"); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (++*m_writes == m_failAt) {
            setErrorString(failure());
            return -1;
        }
        return m_target.write(data, size);
    }

private:
    QIODevice &m_target;
    int m_failAt;
    int *m_writes;
};

// While it lives, the Nth write of the saves made in it fails; writes() counts them all.
class FailingSaves {
public:
    explicit FailingSaves(int failAt) : m_failAt(failAt)
    {
        kv::dataset::DataSet::setSaveDeviceFactory([this](QIODevice &file) -> std::unique_ptr<QIODevice> {
            return std::make_unique<FailingDevice>(file, m_failAt, &m_writes);
        });
    }
    ~FailingSaves() { kv::dataset::DataSet::setSaveDeviceFactory({}); }
    FailingSaves(const FailingSaves &) = delete;
    FailingSaves &operator=(const FailingSaves &) = delete;

    int writes() const { return m_writes; }

private:
    int m_failAt;
    int m_writes = 0;
};
