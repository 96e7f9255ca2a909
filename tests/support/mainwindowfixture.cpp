#include "mainwindowfixture.h"
#include "unexpectedreports.h"
#include "waits.h"

#include "modeltesters.h"
#include "requestthread.h"

#include "system/guardedapplication.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QtCore/qtestsupport_core.h>

std::function<int(QDialog *)> choosefolder(const QString &folder)
{
    return [folder](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        return int(QDialog::Accepted);
    };
}

std::function<int(QDialog *)> choosefile(const QString &path, int filter)
{
    return [path, filter](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        if (filter >= 0)
            dialog->selectNameFilter(dialog->nameFilters().value(filter));
        dialog->setDirectory(QFileInfo(path).absolutePath());
        dialog->selectFile(QFileInfo(path).fileName());
        return int(QDialog::Accepted);
    };
}

void answerworkoffline(kv::ui::DialogScript &script)
{
    script.expectDialog(QStringLiteral("Form9"), [](QDialog *d) {
        static_cast<TForm9 *>(d)->AdvGlowButton1Click();
        return int(TForm9::mrAbort);
    });
}

namespace {

// Under another application object an exception out of a handler would end the test run
// instead of being reported as the program reports it.
void requireguardedapplication()
{
    if (!qobject_cast<kv::system::GuardedApplication *>(QCoreApplication::instance()))
        fixturefailed(QStringLiteral("the window starts only under kv::system::GuardedApplication, as in the program: "
                                     "end the test with KV_WINDOW_TEST_MAIN (windowtestmain.h)"));
}

} // namespace

MainWindowFixture::MainWindowFixture(const QStringList &arguments, Start start)
{
    requireguardedapplication();
    if (start == Start::Scripted) {
        startinplace(arguments);
        kvtest::testwindowmodels(window());
        return;
    }
    kv::ui::DialogScript script;
    if (start == Start::Offline)
        answerworkoffline(script);
    startinplace(arguments);
    // Waits for the window, or for the program to give up during start-up (a prompt answered No).
    if (!kvtest::waituntil([] { return Form5 && (Form5->isVisible() || Form5->applicationisclosing); },
                           "the main window"))
        fixturefailed(
            QStringLiteral("the main window was not shown within %1 s of start-up").arg(kvtest::waitlimitms() / 1000));
    if (!Form5->isVisible())
        fixturefailed(QStringLiteral("the main window was not shown: the program closed during start-up"));
    kvtest::testwindowmodels(window());
}

void endrequests()
{
    // A request still running would hand its steps to the next test's window (or to none).
    if (!QTest::qWaitFor([] { return RequestThread::count() == 0; }, kvtest::kEventWaitMs))
        QTest::qFail("a server request was still running 5 minutes after the test", __FILE__, __LINE__);
}

MainWindowFixture::~MainWindowFixture()
{
    endrequests();
    if (Form5 && Form5->isVisible())
        Form5->close();
    kv::app::finishProgram();
    m_prompts.finish();
    // Reports from worker threads wait for a check on the test's thread.
    kvtest::checkreports();
}

void MainWindowFixture::startinplace(const QStringList &arguments)
{
    requireguardedapplication();
    kv::app::startProgram(arguments);
    Form5->programfolder = QStringLiteral("/opt/kovaren");
    // The once-per-run offer of file associations would come before any test's first file
    // dialog; its own test clears this.
    Form5->everpromptedforfileassociations = true;
}
