#include "InitialConnnectionCheckUnit1.h"

#include "KovarenMainSearchScreenUnit5.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

void setstatus(TSimpleConnectionStatus status)
{
    if (Form5)
        Form5->simpleconnectionstatus = status;
}

} // namespace

void simpleconnect::execute()
{
    synchronize([] { setstatus(scsTryingtoConnect); });

    std::exception_ptr failure;
    try {
        if (serveranswers())
            synchronize([] { setstatus(scsConnectionSuccessful); });
    } catch (...) {
        failure = std::current_exception();
    }

    // Runs whatever happened above, and never overwrites a success.
    synchronize([] {
        if (Form5 && Form5->simpleconnectionstatus == scsTryingtoConnect)
            setstatus(scsConnectionFailed);
    });
    if (failure)
        std::rethrow_exception(failure);
}

// Any HTTP answer counts, an error status included: something that speaks HTTP is listening.
bool simpleconnect::serveranswers() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(theaddress);
    url.setPort(quint16(theport));
    url.setPath(QStringLiteral("/1"));
    if (!url.isValid() || theaddress.isEmpty())
        return false;

    QNetworkAccessManager manager;
    // The calls reach the server directly (httppost.cpp); a proxy's answer would say nothing of
    // whether they can.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("MyAgent"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QEventLoop loop;
    QNetworkReply *reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The status line is all we need: stop as soon as it is in.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [reply, &loop] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may fire up to 5% early: the probe never gives up before its time.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(qMax(0, timeoutms));
    if (!reply->isFinished())
        loop.exec();

    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    reply->abort();
    delete reply;
    return answered;
}
