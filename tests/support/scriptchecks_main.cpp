// Tests whose own dialog scripts meet trouble, run one at a time by tst_scriptchecks: a prompt the
// script does not expect, an expected one that never comes, either in an inner script, and the
// same in a program outside any test. Nothing here checks its script; each must still fail.

#include "checks.h"

#include "ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

#include <cstring>

using namespace kv::ui;

namespace {

void nobodyexpects()
{
    messageBox(QStringLiteral("Nobody expects this."), MsgType::Information, Ok);
}

} // namespace

class ScriptChecks : public QObject {
    Q_OBJECT

private slots:
    void answered()
    {
        DialogScript script;
        script.expectMessage(QStringLiteral("Expected."), Ok);
        QCOMPARE(messageBox(QStringLiteral("Expected."), MsgType::Information, Ok | Cancel), int(Ok));
    }
    void strayMessage()
    {
        DialogScript script;
        nobodyexpects();
    }
    void strayDialog()
    {
        DialogScript script;
        QDialog d;
        d.setObjectName(QStringLiteral("NobodysDialog"));
        d.setWindowTitle(QStringLiteral("Nobody's"));
        execModal(&d);
    }
    void neverAsked()
    {
        DialogScript script;
        script.expectMessage(QStringLiteral("Nobody asks this."), Ok);
    }
    void strayInInnerScript()
    {
        DialogScript outer;
        outer.expectMessage(QStringLiteral("Expected."), Ok);
        {
            DialogScript inner;
            nobodyexpects();
        }
        messageBox(QStringLiteral("Expected."), MsgType::Information, Ok);
    }
    // Failed before its script ended: the first failure is the one reported.
    void failedFirst()
    {
        DialogScript script;
        script.expectMessage(QStringLiteral("Nobody asks this."), Ok);
        QFAIL("the test's own check");
    }
    // A test of the scripts themselves looks at the stray prompt instead.
    void uncheckedOnPurpose()
    {
        kvtest::ScriptsEndUnchecked unchecked;
        DialogScript script;
        nobodyexpects();
        QCOMPARE(script.unexpectedPrompts().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // A helper program that a test starts runs no test functions of its own.
    if (argc == 2 && std::strcmp(argv[1], "outside") == 0) {
        QApplication app(argc, argv);
        DialogScript script;
        nobodyexpects();
        return 0;
    }
    QApplication app(argc, argv);
    ScriptChecks checks;
    return QTest::qExec(&checks, argc, argv);
}

#include "scriptchecks_main.moc"
