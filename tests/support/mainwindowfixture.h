#pragma once

// Owns the real main window for a test: the program's own start-up, offscreen, and its
// orderly end, without the event loop the program would run between them. By default the
// start-up connection dialog is answered "Work Offline" and the window is awaited. A window
// that does not come, or a prompt that no dialog script answers, fails the test; so does a test
// that does not run under the program's application object (KV_WINDOW_TEST_MAIN).

#include "KovarenClientGetIPForm.h"
#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "KovarenSplashScreenUnit6.h"
#include "KovarenStartup.h"
#include "failloudly.h"

#include "ui/dialogs.h"

#include <QDialog>
#include <QStringList>

#include <functional>

// Answers a folder dialog with folder.
std::function<int(QDialog *)> choosefolder(const QString &folder);

// Answers a file dialog with the file at path; a filter of 0 or more also picks that name filter.
std::function<int(QDialog *)> choosefile(const QString &path, int filter = -1);

// Answers the connection dialog with "Work Offline".
void answerworkoffline(kv::ui::DialogScript &script);

// Waits for every server request to end before a fixture takes the window down; one still
// running after 30 s fails the test.
void endrequests();

class MainWindowFixture {
public:
    enum class Start { Offline, OfflineUnasked, Scripted };

    // OfflineUnasked: started with a history or DIY file, the program works offline without
    // asking; the window is awaited. Scripted: the caller's own dialog script answers the
    // connection dialog, and nothing waits.
    explicit MainWindowFixture(const QStringList &arguments = {}, Start start = Start::Offline);
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // Starts the program as if installed: a build folder under /tmp would otherwise draw the
    // warning about running from a temporary folder before anything else.
    static void startinplace(const QStringList &arguments);

    TForm5 &window() const { return fixtureobject(Form5, "main window"); }
    TForm2 &hub() const { return fixtureobject(Form2, "data hub"); }
    // The script that answers the test's prompts until the fixture ends (see FixturePrompts).
    kv::ui::DialogScript &script() { return m_prompts.script(); }

private:
    FixturePrompts m_prompts; // from before the start-up to after the end
};
