/*
 * Takes the two server ports from an environment variable, or keeps the built-in pair, and hands
 * them out as decimal text. Both functions read one static value filled at the first call, so
 * later changes to the variable have no effect.
 */
#include "remote/serverports.h"

#include <QStringList>
#include <QtGlobal>

namespace kv::remote {

namespace {

struct Ports {
    QString home = QStringLiteral("65002");
    QString offsite = QStringLiteral("8443");
};

bool validPort(const QString &text)
{
    bool ok = false;
    const uint n = text.toUInt(&ok);
    return ok && n >= 1 && n <= 65535;
}

const Ports &ports()
{
    static const Ports value = [] {
        Ports p;
        const QString raw = qEnvironmentVariable("KOVAREN_SERVER_PORTS").trimmed();
        if (raw.isEmpty())
            return p;
        const QStringList parts = raw.split(u',');
        // The override counts only as a whole: one bad port leaves both defaults in place.
        if (parts.size() == 2 && validPort(parts[0].trimmed()) && validPort(parts[1].trimmed())) {
            // Converting to a number and back normalises the text, so "08443" becomes "8443".
            p.home = QString::number(parts[0].trimmed().toUInt());
            p.offsite = QString::number(parts[1].trimmed().toUInt());
        } else {
            qWarning("KOVAREN_SERVER_PORTS=\"%s\" is not \"home,offsite\" (two port numbers); using %s,%s",
                     qPrintable(raw), qPrintable(p.home), qPrintable(p.offsite));
        }
        return p;
    }();
    return value;
}

} // namespace

QString homePort()
{
    return ports().home;
}
QString offsitePort()
{
    return ports().offsite;
}

} // namespace kv::remote
