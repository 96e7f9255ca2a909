// Starts the program as a user does and connects to 127.0.0.1 (the ports from
// KOVAREN_SERVER_PORTS). A line "close" on standard input closes the splash, the only window
// while the program connects; "closing" is printed when the program takes it.

#include "mainwindowfixture.h"

#include "system/guardedapplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    kv::system::GuardedApplication app(argc, argv);
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("Form9"), [](QDialog *d) {
        auto *f = static_cast<TForm9 *>(d);
        f->applycommandline({QStringLiteral("/ip"), QStringLiteral("127.0.0.1")});
        f->AdvOfficeCheckBox2->setChecked(false);
        f->AdvOfficeCheckBox3->setChecked(false);
        f->AdvGlowButton2Click();
        return int(TForm9::mrOk);
    });
    MainWindowFixture::startinplace({});
    kv::app::quitwithmainwindow();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char line[64];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
        if (n <= 0 || !QByteArray(line, int(n)).contains("close"))
            return;
        input.setEnabled(false);
        std::fputs("closing\n", stdout);
        std::fflush(stdout);
        Form6->close();
    });
    const int code = QApplication::exec();
    kv::app::finishProgram();
    return code;
}
