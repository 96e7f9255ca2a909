// Starts the program as a user does: the connection dialog is shown for real, "Work Offline"
// is clicked, and the main window must follow; the dialog's closing must not end the program.
// Prints "shown" when the main window appears, then closes it.

#include "mainwindowfixture.h"

#include "system/guardedapplication.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    kv::system::GuardedApplication app(argc, argv);
    MainWindowFixture::startinplace({});
    kv::app::quitwithmainwindow();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (Form9 && Form9->isVisible())
            Form9->AdvGlowButton1->click();
        if (Form5 && Form5->isVisible()) {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            Form5->close();
        }
    });
    poll.start(50);
    const int code = QApplication::exec();
    kv::app::finishProgram();
    return code;
}
