#pragma once

// A minimal blocking HTTP/1.1 client for the server transport: one POST per TCP connection.
// It uses only waitFor* calls on a socket owned by the calling thread.

#include "remote/dbxconnection.h"

#include <QByteArray>

namespace kv::remote {

struct HttpAnswer {
    int status = 0;
    QByteArray reason;
    QByteArray body;
};

// Raises RemoteError for a refused or dropped connection, a time-out or a malformed answer;
// an HTTP error status is returned, not raised.
HttpAnswer httpPost(const ConnectionSettings &settings, const QByteArray &path, const QByteArray &body);

// A TCP connection attempt bounded by the connect time-out; raises RemoteError on failure.
void probeConnect(const ConnectionSettings &settings);

} // namespace kv::remote
