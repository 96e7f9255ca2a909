#pragma once

#include <QtGlobal>

// A port on 127.0.0.1 that nothing listens on: bound, then released. 0 when none could be bound.
quint16 closedPort();
