#pragma once

// The two server ports the connection state machine tries: the home-network port and the
// off-site port. KOVAREN_SERVER_PORTS="home,offsite" overrides both (read once, at first use),
// so that tests can point the program at a loopback server.

#include <QString>

namespace kv::remote {

QString homePort();    // "65002" unless overridden
QString offsitePort(); // "8443" unless overridden

} // namespace kv::remote
