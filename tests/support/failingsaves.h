#pragma once

// A scope in which every table save writes through a failing device over its temporary file.

#include "failingdevice.h"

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
