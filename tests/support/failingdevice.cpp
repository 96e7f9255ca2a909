#include "failingdevice.h"

#include "dataset/dataset.h"

#include <memory>

FailingDevice::FailingDevice(QIODevice &target, int failAt, int *writes)
    : m_target(target), m_failAt(failAt), m_writes(writes)
{
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 FailingDevice::writeData(const char *data, qint64 size)
{
    if (++*m_writes == m_failAt) {
        setErrorString(failure());
        return -1;
    }
    return m_target.write(data, size);
}

FailingSaves::FailingSaves(int failAt) : m_failAt(failAt)
{
    kv::dataset::DataSet::setSaveDeviceFactory([this](QIODevice &file) -> std::unique_ptr<QIODevice> {
        return std::make_unique<FailingDevice>(file, m_failAt, &m_writes);
    });
}

FailingSaves::~FailingSaves()
{
    kv::dataset::DataSet::setSaveDeviceFactory({});
}
