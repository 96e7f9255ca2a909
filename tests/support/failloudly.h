#pragma once

// What the window fixtures do when something goes wrong: they fail the running test at once,
// with a message, instead of handing the test a null window or waiting in a modal loop that
// no script answers until ctest's time-out.

#include "ui/dialogs.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <stdexcept>

// Fails the running test with message and stops it: the exception ends the test function
// (Qt Test reports it and stops the run), so nothing after it uses a window that is not there.
[[noreturn]] inline void fixturefailed(const QString &message)
{
    const QByteArray m = message.toUtf8();
    if (QTest::currentTestFunction())
        QTest::qFail(m.constData(), __FILE__, __LINE__);
    else
        qCritical("%s", m.constData());
    throw std::runtime_error(m.toStdString());
}

// The program's windows for a fixture: a window that is gone fails the test instead of
// handing it a null pointer.
template <typename Window>
Window &fixtureobject(Window *object, const char *what)
{
    if (!object)
        fixturefailed(QStringLiteral("the %1 is gone").arg(QLatin1String(what)));
    return *object;
}

// While it lives, a message box or modal dialog that no dialog script answers fails the
// running test at once; the prompt gets its safe default, so the code under test goes on.
class UnscriptedPromptsFail {
public:
    UnscriptedPromptsFail()
        : m_previous(kv::ui::setUnscriptedPromptHandler([](const QString &what) {
              const QByteArray m = (QStringLiteral("no dialog script answers the ") + what).toUtf8();
              if (QTest::currentTestFunction())
                  QTest::qFail(m.constData(), __FILE__, __LINE__);
              else
                  qCritical("%s", m.constData());
          }))
    {
    }
    ~UnscriptedPromptsFail() { kv::ui::setUnscriptedPromptHandler(std::move(m_previous)); }
    UnscriptedPromptsFail(const UnscriptedPromptsFail &) = delete;
    UnscriptedPromptsFail &operator=(const UnscriptedPromptsFail &) = delete;

private:
    kv::ui::UnscriptedPromptHandler m_previous;
};
