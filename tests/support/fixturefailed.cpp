/*
 * Reports to Qt Test inside a test function and to the log elsewhere.
 */
#include "fixturefailed.h"

#include <QByteArray>
#include <QTest>

#include <stdexcept>

void testfailed(const QString &message)
{
    const QByteArray m = message.toUtf8();
    if (QTest::currentTestFunction())
        QTest::qFail(m.constData(), __FILE__, __LINE__);
    else
        qCritical("%s", m.constData());
}

void fixturefailed(const QString &message)
{
    testfailed(message);
    // qFail only records the failure and returns; the throw is what stops the caller.
    throw std::runtime_error(message.toStdString());
}
