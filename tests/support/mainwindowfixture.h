#pragma once

// Owns the real main window for a test: the program's own start-up, offscreen, and its
// orderly end, without the event loop the program would run between them. By default the
// start-up connection dialog is answered "Work Offline" and the window is awaited. A window
// that does not come, or a prompt that no dialog script answers, fails the test at once.

#include "KovarenClientGetIPForm.h"
#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "KovarenSplashScreenUnit6.h"
#include "KovarenStartup.h"
#include "failloudly.h"

#include "ui/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>
#include <QtCore/qtestsupport_core.h>

// Answers a folder dialog with folder.
inline auto choosefolder(const QString &folder)
{
    return [folder](QDialog *d) {
        auto *dialog = static_cast<QFileDialog *>(d);
        dialog->setDirectory(folder);
        dialog->selectFile(folder);
        return int(QDialog::Accepted);
    };
}

// Answers the connection dialog with "Work Offline".
inline void answerworkoffline(kv::ui::DialogScript &script)
{
    script.expectDialog(QStringLiteral("Form9"), [](QDialog *d) {
        static_cast<TForm9 *>(d)->AdvGlowButton1Click();
        return int(TForm9::mrAbort);
    });
}

class MainWindowFixture {
public:
    enum class Start { Offline, Scripted };

    // Scripted: the caller's own dialog script answers the connection dialog, and nothing waits.
    explicit MainWindowFixture(const QStringList &arguments = {}, Start start = Start::Offline)
    {
        if (start == Start::Scripted) {
            startinplace(arguments);
            return;
        }
        kv::ui::DialogScript script;
        answerworkoffline(script);
        startinplace(arguments);
        if (!QTest::qWaitFor([] { return Form5 && Form5->isVisible(); }, 10000))
            fixturefailed(QStringLiteral("the main window was not shown within 10 s of start-up"));
    }
    ~MainWindowFixture()
    {
        if (Form5 && Form5->isVisible())
            Form5->close();
        kv::app::finishProgram();
    }
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // Starts the program as if installed: a build folder under /tmp would otherwise draw the
    // warning about running from a temporary folder before anything else.
    static void startinplace(const QStringList &arguments)
    {
        kv::app::startProgram(arguments);
        Form5->programfolder = QStringLiteral("/opt/kovaren");
    }

    TForm5 &window() const { return fixtureobject(Form5, "main window"); }
    TForm2 &hub() const { return fixtureobject(Form2, "data hub"); }

private:
    UnscriptedPromptsFail m_prompts; // from before the start-up to after the end
};
