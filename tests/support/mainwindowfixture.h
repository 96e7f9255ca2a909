#pragma once

// Owns the real main window for a test: the program's own start-up, offscreen, and its
// orderly end, without the event loop the program would run between them.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "KovarenSplashScreenUnit6.h"
#include "KovarenStartup.h"

#include <QStringList>

class MainWindowFixture {
public:
    explicit MainWindowFixture(const QStringList &arguments = {}) { kv::app::startProgram(arguments); }
    ~MainWindowFixture()
    {
        if (Form5 && Form5->isVisible())
            Form5->close();
        kv::app::finishProgram();
    }
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    TForm5 &window() const { return *Form5; }
    TForm2 &hub() const { return *Form2; }
};
