#include "unexpectedreports.h"

#include "fixturefailed.h"

#include "system/guard.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <utility>

namespace kvtest {

struct ExpectedReports::Recorded {
    QMutex mutex;
    QStringList messages;
    qsizetype checked = 0; // how many messages() handed out last
};

namespace {

using Recorded = ExpectedReports::Recorded;

// Leaked on purpose: a worker thread abandoned at exit may still report after static destruction.
Recorded &recorded()
{
    static auto *r = new Recorded;
    return *r;
}

QStringList takerecorded()
{
    QMutexLocker lock(&recorded().mutex);
    return std::exchange(recorded().messages, {});
}

// QTest::qFail may be called only from the thread the test functions run on.
bool intestfunction()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && QTest::currentTestFunction();
}

} // namespace

void failonreports()
{
    kv::system::setDefaultErrorReporter([](const QString &message) {
        qWarning("%s", qUtf8Printable(message));
        {
            QMutexLocker lock(&recorded().mutex);
            recorded().messages.append(message);
        }
        checkreports();
    });
}

void checkreports()
{
    if (!intestfunction())
        return;
    const QStringList messages = takerecorded();
    // A test that failed already is not failed twice; the reports are in the log above.
    if (messages.isEmpty() || QTest::currentTestFailed())
        return;
    testfailed(QStringLiteral("the guard reported what the test did not expect: ") +
               messages.join(QStringLiteral("; ")));
}

int reportsleft(int result)
{
    const QStringList messages = takerecorded();
    if (messages.isEmpty())
        return result;
    qCritical("the guard reported outside any test function's checks: %s",
              qUtf8Printable(messages.join(QStringLiteral("; "))));
    return result ? result : 1;
}

ExpectedReports::ExpectedReports() : m_recorded(std::make_shared<Recorded>())
{
    kv::system::setErrorReporter([recorded = m_recorded](const QString &message) {
        QMutexLocker lock(&recorded->mutex);
        recorded->messages.append(message);
    });
}

ExpectedReports::~ExpectedReports()
{
    kv::system::setErrorReporter({});
    // What came after the test's last look was never checked: it fails the test as any other
    // report would.
    QStringList unchecked;
    {
        QMutexLocker lock(&m_recorded->mutex);
        unchecked = m_recorded->messages.mid(m_recorded->checked);
    }
    if (unchecked.isEmpty())
        return;
    for (const QString &message : std::as_const(unchecked))
        qWarning("%s", qUtf8Printable(message));
    {
        QMutexLocker lock(&recorded().mutex);
        recorded().messages.append(unchecked);
    }
    checkreports();
}

QStringList ExpectedReports::messages() const
{
    QMutexLocker lock(&m_recorded->mutex);
    m_recorded->checked = m_recorded->messages.size();
    return m_recorded->messages;
}

} // namespace kvtest
