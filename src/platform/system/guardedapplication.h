#pragma once

// The application object of the program and of its window tests: the last resort behind the
// handlers' own guards. An exception that escapes any event, signal, timer or queued call is
// reported through the guard's reporter and the program goes on.

#include <QApplication>

namespace kv::system {

class GuardedApplication : public QApplication {
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);

    // The event is delivered as QApplication delivers it; an exception out of it is reported,
    // naming the event and its receiver, and the event counts as not handled.
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace kv::system
