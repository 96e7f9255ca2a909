/*
 * Fails a single write, picked by a count kept outside the device, so the numbering can run on
 * across several devices.
 */
#include "failingdevice.h"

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
