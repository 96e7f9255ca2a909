#include "ports.h"

#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <atomic>

#include <unistd.h>

// The port lies below the system's range of ephemeral ports, so no outgoing connection of this
// or another process can take it before a test listens on it again; the process id spreads the
// tests that run at once over that space.
quint16 closedPort()
{
    int ephemeralLow = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int low = QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (ok && low > 12000)
            ephemeralLow = low;
    }
    constexpr int first = 10000;
    const int span = ephemeralLow - first;
    static std::atomic<int> taken{0};
    const int start = int((quint64(::getpid()) * 16) % quint64(span));
    for (int tries = 0; tries < 64; ++tries) {
        const auto port = quint16(first + (start + taken.fetch_add(1)) % span);
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, port)) {
            s.close();
            return port;
        }
    }
    return 0;
}
