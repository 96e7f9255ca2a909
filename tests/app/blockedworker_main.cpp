// Starts the program's window, leaves a worker blocked in a call that never returns, and
// closes the window: the process must still end at once and cleanly.

#include "KovarenStartup.h"
#include "mainwindowfixture.h"

#include "system/guardedapplication.h"

#include "threads/workerthread.h"

#include <QApplication>
#include <QSemaphore>
#include <QTimer>

#include <cstdio>

namespace {

class BlockedWorker : public kv::threads::WorkerThread {
public:
    QSemaphore never;

protected:
    void execute() override
    {
        synchronize([] {});
        never.acquire(); // a server call that never answers
        synchronize([] { qFatal("a synchronised step ran after the event loop ended"); });
    }
};

} // namespace

int main(int argc, char *argv[])
{
    kv::system::GuardedApplication app(argc, argv);
    kv::ui::DialogScript script;
    answerworkoffline(script);
    MainWindowFixture::startinplace({});
    // Ends as the program does, on its window's close; Qt's rule of the last window closed
    // sometimes left this process running with no window at all.
    kv::app::quitwithmainwindow();
    auto *worker = new BlockedWorker;
    worker->start();
    QTimer::singleShot(300, Form5, [] {
        std::fputs("closing\n", stdout);
        std::fflush(stdout);
        Form5->close();
    });
    const int code = QApplication::exec();
    kv::app::finishProgram();
    return code;
}
