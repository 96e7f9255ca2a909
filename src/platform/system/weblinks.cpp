/*
 * Reduces text to an http or https address, and sends pages through one replaceable function, with
 * QDesktopServices as the fallback while that function is empty.
 */
#include "weblinks.h"

#include <QDesktopServices>

namespace kv::system {

namespace {

UrlOpener &opener()
{
    static UrlOpener o;
    return o;
}

} // namespace

QUrl webaddress(const QString &text)
{
    QString address = text.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}

bool openUrl(const QUrl &url)
{
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener o)
{
    UrlOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

} // namespace kv::system
