/*
 * Gives each save its own FailingDevice but one shared counter, so failAt counts across saves.
 */
#include "failingsaves.h"

#include "dataset/dataset.h"

#include <memory>

FailingSaves::FailingSaves(int failAt) : m_failAt(failAt)
{
    kv::dataset::DataSet::setSaveDeviceFactory([this](QIODevice &file) -> std::unique_ptr<QIODevice> {
        return std::make_unique<FailingDevice>(file, m_failAt, &m_writes);
    });
}

FailingSaves::~FailingSaves()
{
    // The factory captures this, so it must not outlive the object.
    kv::dataset::DataSet::setSaveDeviceFactory({});
}
