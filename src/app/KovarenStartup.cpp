/*
 * Runs the program from first window to last: runProgram creates the application object,
 * startProgram builds the forms behind the splash, quitwithmainwindow ties the end of the event
 * loop to the main window, and finishProgram deletes the forms. The forms reach each other through
 * global pointers, so the order of creation matters.
 */
#include "KovarenStartup.h"

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "KovarenSplashScreenUnit6.h"
#include "checkdiyconcsamplesizeunit.h"

#include "system/guard.h"
#include "system/guardedapplication.h"
#include "system/memory.h"
#include "ui/fonts.h"
#include "ui/reportbox.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace kv::app {

void startProgram(const QStringList &arguments)
{
    kv::ui::registerLayoutFonts();
    // Paired with the restoreOverrideCursor near the end of this function; override cursors stack,
    // so each set needs its own restore.
    QApplication::setOverrideCursor(Qt::BusyCursor);

    new TForm6;
    Form6->show();
    Form6->repaintNow();

    new TForm5;
    // Handed over before domainformsetup and showAfterStartup run.
    Form5->settingsArguments = arguments;
    new TForm10(Form5);
    Form6->repaintNow();
    new TForm2;
    Form6->Label2->setText(QStringLiteral("Loading icons..."));
    Form6->repaintNow();
    new TForm7;
    Form6->Label2->setText(QStringLiteral("Preparing main screen..."));
    Form6->repaintNow();
    Form5->domainformsetup();

    // The new texts are set while the splash is hidden, so they appear when it is next shown.
    Form6->hide();
    Form6->Label1->setText(QStringLiteral("Connecting..."));
    Form6->Label2->setText(QStringLiteral("Trying Kvo home network..."));
    QApplication::restoreOverrideCursor();

    Form5->showAfterStartup();
}

void finishProgram()
{
    delete Form7;
    delete Form2;
    delete Form5; // owns Form10
    delete Form6;
}

namespace {

class QuitWhenMainWindowCloses : public QObject {
public:
    using QObject::QObject;

protected:
    // The timer of 0 ms puts quit behind the close handling now in progress. The event is passed
    // on, so the window still gets it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Closing the main window is never refused; quit once its close has run.
        if (event->type() == QEvent::Close)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void quitwithmainwindow()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The filter is a child of the window it watches and is deleted with it.
    Form5->installEventFilter(new QuitWhenMainWindowCloses(Form5));
}

int runProgram(int argc, char *argv[])
{
    kv::system::keepfreedmemory();
    // What escapes a handler is reported, the user is told, and the program goes on.
    kv::system::GuardedApplication app(argc, argv);
    kv::ui::showreportsinboxes();
    QApplication::setOrganizationName(QStringLiteral("Kovaren"));
    QApplication::setApplicationName(QStringLiteral("Kovaren"));
    QStringList arguments = QApplication::arguments();
    // The first entry is the program's own name.
    arguments.removeFirst();
    startProgram(arguments);
    quitwithmainwindow();
    const int code = QApplication::exec();
    // The forms are widgets and must go while app still exists; it is destroyed on return.
    finishProgram();
    return code;
}

} // namespace kv::app
