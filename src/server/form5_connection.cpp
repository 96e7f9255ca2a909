// The connection state machine: one step per tick of AuthenticationTimer1, from the connection
// dialog through the server's version and start-up data to the window shown online or offline.

#include "InitialConnnectionCheckUnit1.h"
#include "KovarenClientGetIPForm.h"
#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "KovarenSplashScreenUnit6.h"
#include "connectionmachine.h"
#include "corpusselection.h"

#include "remote/dbxconnection.h"
#include "remote/remoteerror.h"
#include "remote/serverports.h"
#include "remote/sqlconnection.h"
#include "system/guard.h"
#include "system/waiter.h"
#include "threads/workerthread.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>

using kv::dataset::DataSet;
using kv::remote::ConnectionSettings;
using kv::remote::DBXConnection;
using kv::remote::SQLConnection;
namespace ui = kv::ui;

namespace {

// Sent with both start-up data calls, so the server is told the same number on either port.
constexpr qint32 kClientVersionCode = 3301;
// How often a wait for a server call looks whether it has ended; events are handled meanwhile.
constexpr int kCallPollMs = 20;

// Held from the probe's creation until its wait ends; a new probe only when empty.
QPointer<simpleconnect> thesimpleconnect;

// Multipliers for the limits the server reports, one set per port. A reported 100 pairs becomes
// 4000 with kHomeFactors and 500 with kOffsiteFactors.
struct LimitFactors {
    int files, pairs, headwords, multisearch;
};
constexpr LimitFactors kHomeFactors{10, 40, 10, 1};
constexpr LimitFactors kOffsiteFactors{5, 5, 5, 1};

// A server value of 0 or less leaves the limit alone; a large one must not wrap.
qint32 scaledlimit(qint32 current, qint32 value, int factor)
{
    if (value <= 0)
        return current;
    // Multiplied in 64 bits: 100,000,000 times 40 is 4,000,000,000, which is above the 32-bit
    // maximum of 2,147,483,647 and is cut to it.
    const qint64 scaled = qint64(value) * factor;
    return scaled > std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max() : qint32(scaled);
}

QList<SQLConnection *> allconnections()
{
    if (!Form2)
        return {};
    return {&Form2->SQLConnection1, &Form2->SQLConnection2, &Form2->SQLConnection3};
}

// Repaints at once, because the step that called it may be busy for a while before the event loop
// can paint. Without a splash form it does nothing.
void splash(const QString &upper, const QString &lower)
{
    if (!Form6)
        return;
    Form6->Label1->setText(upper);
    Form6->Label2->setText(lower);
    Form6->repaintNow();
}

// The splash stays on top of every other window: it must not cover a message or the dialog.
void hidesplash()
{
    if (Form6 && Form6->isVisible())
        Form6->hide();
}

// A message box of the connection steps, never under the splash.
int connectionmessage(const QString &text, ui::MsgType type, ui::Buttons buttons,
                      ui::Button defaultButton = ui::NoButton)
{
    hidesplash();
    return ui::messageBox(text, type, buttons, {}, defaultButton);
}

// Leaves the upper line as it is, so the result of an attempt appears under the heading that
// announced it.
void splashlower(const QString &lower)
{
    if (!Form6)
        return;
    Form6->Label2->setText(lower);
    Form6->repaintNow();
}

// Runs the probe and keeps the window alive until it has an answer or the program closes.
bool serverreachable(TForm5 &w, const QString &port)
{
    // The probe's answer arrives through simpleconnectionstatus, which must be scsDoingNothing on
    // entry: a leftover success or failure would end the wait below at once.
    if (!thesimpleconnect) {
        auto *probe = new simpleconnect;
        probe->theaddress = Form2 ? Form2->SQLConnection1.param(QStringLiteral("HostName")) : QString();
        probe->theport = port.toInt();
        // Recorded before the start, so that the pointer is already held while the probe runs.
        thesimpleconnect = probe;
        probe->start();
    }
    while (w.simpleconnectionstatus != scsConnectionSuccessful && w.simpleconnectionstatus != scsConnectionFailed &&
           !w.applicationisclosing)
        kv::system::waiter().processEventsAndSleep(100);
    // Drops the pointer without deleting the probe here, which frees the way for the next one.
    thesimpleconnect = nullptr;
    const bool ok = w.simpleconnectionstatus == scsConnectionSuccessful;
    // The off-site attempt can follow in the same step; it must not read the home port's answer as
    // its own.
    w.simpleconnectionstatus = scsDoingNothing;
    return ok;
}

// A server call of a connection step, on a thread of its own: the window goes on painting and
// can be closed while a server takes its time. The call touches only what it captured, so one
// that the program stopped waiting for is simply abandoned.
class ConnectionCallThread : public kv::threads::WorkerThread {
public:
    // Shared by the worker and the waiting side. The worker writes error before it sets done, and
    // the waiter reads error only after it has seen done, so the atomic flag is all the locking
    // they need.
    struct Outcome {
        std::atomic<bool> done{false};
        std::exception_ptr error;
    };

    ConnectionCallThread(std::function<void()> call, std::shared_ptr<Outcome> outcome)
        : m_call(std::move(call)), m_outcome(std::move(outcome))
    {}

protected:
    void execute() override
    {
        try {
            m_call();
        } catch (...) {
            // An exception must not leave the thread; it is carried over and raised again in
            // callwhilewindowlives.
            m_outcome->error = std::current_exception();
        }
        // Has to come last: from here on the waiting side may read everything the call wrote.
        m_outcome->done.store(true);
    }

private:
    std::function<void()> m_call;
    // Shared ownership keeps the outcome alive for a worker that finishes after the waiter has
    // given up.
    std::shared_ptr<Outcome> m_outcome;
};

// Runs call and handles the window's events until it has ended; its failure is raised here.
// False when the program began closing first.
bool callwhilewindowlives(TForm5 &w, std::function<void()> call)
{
    auto outcome = std::make_shared<ConnectionCallThread::Outcome>();
    (new ConnectionCallThread(std::move(call), outcome))->start();
    // Handlers of the window run inside this loop, so the caller's state can change while it
    // waits; closing the program is one such change and ends the wait.
    while (!outcome->done.load() && !w.applicationisclosing)
        kv::system::waiter().processEventsAndSleep(kCallPollMs);
    // Asks again instead of testing applicationisclosing, so a call that finished just as the
    // program began closing still counts as answered.
    if (!outcome->done.load())
        return false;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return true;
}

// The settings the connection steps open SQLConnection1 with: their answer time-out is the
// state machine's, not the long one of the search requests.
ConnectionSettings connectionstepsettings(const TForm5 &w, const SQLConnection &c)
{
    ConnectionSettings s = c.settings();
    // The shorter of the two time-outs wins, and the state machine's counts as at least 1 ms. With
    // 60000 in the settings and 8000 in the window the result is 8000; with 0 in the window it is
    // 1.
    s.answerTimeoutMs = std::min(s.answerTimeoutMs, std::max(1, w.connectionanswertimeoutms));
    return s;
}

// Opens SQLConnection1 and asks for the version and limits; false when no version came.
bool askversion(TForm5 &w, const LimitFactors &factors)
{
    SQLConnection &c = Form2->SQLConnection1;
    if (w.applicationisclosing)
        return false;
    // Lives on the heap and is the only thing the call captures, so an abandoned call writes into
    // memory it still owns and not into a stack frame that is gone.
    struct Answer {
        ConnectionSettings settings;
        std::shared_ptr<DBXConnection> connection;
        QString version;
        qint32 files = 0, pairs = 0, headwords = 0, multisearch = 0;
    };
    auto a = std::make_shared<Answer>();
    a->settings = connectionstepsettings(w, c);
    // The worker opens a connection from copied settings and does not touch the hub's object. If
    // the call throws, the exception passes through here and leaves both the hub and the limits as
    // they were.
    const bool answered = callwhilewindowlives(w, [a] {
        a->connection = SQLConnection::connect(a->settings);
        TServerMethods1Client proxy(a->connection);
        proxy.echoserver2(a->version, a->files, a->pairs, a->headwords, a->multisearch);
    });
    if (!answered)
        return false;
    // Back on the calling thread: only a connection that has answered is handed to the hub, where
    // connectstep uses it again for the start-up data.
    c.adopt(a->connection);
    w.serverversion = a->version;
    // Each limit is computed from the server's number, not from its current value, so reconnecting
    // does not multiply it again.
    w.serversetmaxallowedfiles = scaledlimit(w.serversetmaxallowedfiles, a->files, factors.files);
    w.serversetmaxallowedpairsorinstances = scaledlimit(w.serversetmaxallowedpairsorinstances, a->pairs, factors.pairs);
    w.serversetmaxallowedheadwords = scaledlimit(w.serversetmaxallowedheadwords, a->headwords, factors.headwords);
    w.serversetmaxallowedmultisearchterms =
        scaledlimit(w.serversetmaxallowedmultisearchterms, a->multisearch, factors.multisearch);
    return true;
}

// All three connections get the port, though the connection steps open just the first, so that the
// others later reach the same server.
void setport(const QString &port)
{
    for (SQLConnection *c : allconnections())
        c->setParam(QStringLiteral("Port"), port);
}

void closeignoringerrors(DataSet &t)
{
    // A table that fails to close stays open; callers that care must ask isOpen afterwards.
    try {
        if (t.isOpen())
            t.close();
    } catch (...) {
    }
}

// Loads a packet unless the server sent none, so that an earlier connection's table stays.
bool loadifsent(DataSet &t, const QByteArray &packet)
{
    // The result tells the caller whether new data is in place, and with it whether clones and
    // indexes have to be set up again.
    if (packet.isEmpty())
        return false;
    t.setData(packet);
    if (t.isOpen())
        t.setLogChanges(false);
    return t.isOpen();
}

QString field(DataSet &t, const char *name)
{
    return t.fieldByName(QString::fromLatin1(name)).asString();
}

// The exact extension, letter case included.
bool hasextension(const QString &file, QLatin1String ext)
{
    // The length test turns down a name that is nothing but the extension: ".KvoList" fails,
    // "a.KvoList" passes and "a.kvolist" fails.
    return file.endsWith(ext) && file.size() > ext.size();
}

} // namespace

void createonlinestatuscontrols(TForm5 &w);

// Called on each tick that gets past the closing check, so the flag matters: a second pass would
// connect the clicked signals twice and run each handler twice per click.
void Form5ServerPart::createconnectioncontrols()
{
    if (connectioncontrolsmade)
        return;
    connectioncontrolsmade = true;
    // Takes the member pointer by reference and fills it only when it is null, so a button that
    // was made elsewhere keeps its place and text. New ones start hidden.
    auto button = [this](QPushButton *&b, const char *name, const QString &text) {
        if (!b) {
            b = new QPushButton(text, this);
            b->setObjectName(QString::fromLatin1(name));
            b->hide();
        }
    };
    button(GoOnlineAdvGlowButton, "GoOnlineAdvGlowButton", QStringLiteral("Go online"));
    connect(GoOnlineAdvGlowButton, &QPushButton::clicked, this,
            kv::system::guard("GoOnlineAdvGlowButtonClick", [this] { GoOnlineAdvGlowButtonClick(); }));
    button(ConnectionSettingsAdvGlowButton, "ConnectionSettingsAdvGlowButton", QStringLiteral("Check Connection"));
    connect(
        ConnectionSettingsAdvGlowButton, &QPushButton::clicked, this,
        kv::system::guard("ConnectionSettingsAdvGlowButtonClick", [this] { ConnectionSettingsAdvGlowButtonClick(); }));
    button(CorpusInfoAdvGlowButton11, "CorpusInfoAdvGlowButton11", QString());
    button(GetCorpusStatisticsAdvGlowButton43, "GetCorpusStatisticsAdvGlowButton43", QString());
    auto label = [this](QLabel *&l, const char *name) {
        if (!l) {
            l = new QLabel(this);
            l->setObjectName(QString::fromLatin1(name));
            l->hide();
        }
    };
    label(CurrentCorpusNameLabel, "CurrentCorpusNameLabel");
    label(CurrentCorpusLanguageLabel, "CurrentCorpusLanguageLabel");
    label(CurrentCompareCorpusNameLabel, "CurrentCompareCorpusNameLabel");
    label(CurrentCompareCorpusLanguageLabel, "CurrentCompareCorpusLanguageLabel");
    // Goes through the addresses of the two members, so that the loop can store the new labels in
    // them.
    for (auto [l, name] : {std::pair{&CurrentCorpusHTMLStaticText1, "CurrentCorpusHTMLStaticText1"},
                           std::pair{&CurrentCompareCorpusHTMLStaticText1, "CurrentCompareCorpusHTMLStaticText1"}})
        if (!*l) {
            *l = new ui::MiniHtmlLabel(this);
            (*l)->setObjectName(QString::fromLatin1(name));
            (*l)->hide();
        }
    if (!SearchCompareCorpusOfficePage) {
        SearchCompareCorpusOfficePage = new QWidget(this);
        SearchCompareCorpusOfficePage->setObjectName(QStringLiteral("SearchCompareCorpusOfficePage"));
        SearchCompareCorpusOfficePage->hide();
    }
    if (!RefCorpusClusterMatchSingleCategoryCheckItem9) {
        RefCorpusClusterMatchSingleCategoryCheckItem9 = new QCheckBox(this);
        RefCorpusClusterMatchSingleCategoryCheckItem9->setObjectName(
            QStringLiteral("RefCorpusClusterMatchSingleCategoryCheckItem9"));
        RefCorpusClusterMatchSingleCategoryCheckItem9->hide();
    }
    // Comes after the controls above, which exist by the time it runs.
    createonlinestatuscontrols(form());
}

namespace {

using kv::server::ConnectionOutcome;

// Moves the machine on from the state the step ran in, as the table's row for what came of it says.
void settle(TForm5 &w, quint8 from, ConnectionOutcome outcome)
{
    // Looks up the state the step started in, not the current one, which the dialog may have
    // changed meanwhile. Without a next state ConnectionStatus keeps what the step left there,
    // such as the 255 of Work Offline.
    const kv::server::ConnectionTransition t = kv::server::nextconnection(from, outcome);
    if (t.next)
        w.ConnectionStatus = *t.next;
    // The tick handler switched the timer off, so the machine rests here unless the row asks to go
    // on. A false value does not stop a timer that something else has started.
    if (t.ticksagain)
        w.AuthenticationTimer1->setEnabled(true);
}

// ---- the steps

void dialogstep(TForm5 &w, quint8 from)
{
    // A minimum of 0 in a direction means no limit there. With a minimum of 1024x700, a screen of
    // 1366x680 is wide enough but too low, and the warning names 1024x700.
    const QSize minimum = w.minimumSize();
    if (QScreen *screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        const bool narrow = minimum.width() > 0 && size.width() < minimum.width();
        const bool low = minimum.height() > 0 && size.height() < minimum.height();
        if (narrow || low) {
            QString dims;
            if (minimum.width() > 0 && minimum.height() > 0)
                dims = QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height());
            else if (minimum.width() > 0)
                dims = QStringLiteral("%1 wide").arg(minimum.width());
            else
                dims = QStringLiteral("%1 high").arg(minimum.height());
            if (connectionmessage(QStringLiteral("You seem to be running this progam on a screen with low resolution.\r"
                                                 "Kovaren may not work correctly if it is run on a screen resolution "
                                                 "smaller than ") +
                                      dims + QStringLiteral(".\r\rAre you sure you want to continue?"),
                                  ui::MsgType::Warning, ui::Yes | ui::No) != ui::Yes) {
                // No further tick follows a refusal: the row for Declined keeps the state and
                // leaves the timer off.
                w.close();
                settle(w, from, ConnectionOutcome::Declined);
                return;
            }
        } else {
            // A program started from inside an archive runs from the system's temporary folder.
            const QString temp = QDir::cleanPath(QDir::tempPath()).toLower() + u'/';
            // The slash added to both paths makes the prefix test stop at a folder boundary, so
            // /tmp does not match /tmp2. Lower case on both sides makes the comparison ignore
            // case.
            const QString path = QDir::cleanPath(w.programfolder).toLower() + u'/';
            if (path.startsWith(temp) &&
                connectionmessage(QStringLiteral("You seem to be running this progam from inside a temporary "
                                                 "folder.\rKovaren may not work correctly if it is run from inside "
                                                 "a ZIP folder.  Please UNZIP first.\r\rAre you sure you want to "
                                                 "continue?"),
                                  ui::MsgType::Warning, ui::Yes | ui::No) != ui::Yes) {
                w.close();
                settle(w, from, ConnectionOutcome::Declined);
                return;
            }
        }
    }

    // Both corpus boxes stay locked until connectstep has loaded a fresh corpus list; the corpora
    // in them may be about to change.
    w.DBAdvSmoothComboBox1->setEnabled(false);
    w.DBAdvSmoothComboBox2->setEnabled(false);
    // Gives the next probe a clean start, as serverreachable requires.
    w.simpleconnectionstatus = scsDoingNothing;

    auto dialog = std::make_unique<TForm9>();
    // The short cut for a file argument is taken on the first visit only. When the user later asks
    // for a connection, the dialog appears even though the same argument is still there.
    if (!w.everskippedconnectiondialog) {
        w.everskippedconnectiondialog = true;
        const QStringList &args = w.settingsArguments;
        // A list or corpus file can be opened without a server. The click sets state 255 and
        // starts the timer, so the modal run below is skipped, and result stays mrNone, which
        // keeps the window open.
        if (!args.isEmpty() && args.first() != QLatin1String("/ip") &&
            (hasextension(args.first(), QLatin1String(".KvoList")) ||
             hasextension(args.first(), QLatin1String(".KvoDIY"))))
            dialog->AdvGlowButton1Click();
    }
    int result = TForm9::mrNone;
    if (w.ConnectionStatus != 255) {
        // Moves to state 4, which has no step, before the modal loop starts: a tick delivered
        // while the dialog is up must not open a second one.
        settle(w, from, ConnectionOutcome::DialogOpened);
        hidesplash();
        result = ui::execModal(dialog.get());
        // Accepting leads to state 1 and a tick. Any other ending keeps the current state: 255
        // after Work Offline, whose handler has started the timer already, or 4 after the close
        // box.
        settle(w, from, result == TForm9::mrOk ? ConnectionOutcome::DialogAccepted : ConnectionOutcome::DialogClosed);
    }
    // Destroyed before the main window closes, which also clears Form9.
    dialog.reset();
    // Only the close box means quitting; Work Offline returns mrAbort and goes on.
    if (result == TForm9::mrCancel && !w.applicationisclosing)
        w.close();
}

// Gets a version from the home port or the off-site port, then loads the start-up data over that
// same connection. Its endings settle the machine exactly once, mostly followed by a return, so a
// new exit needs its own outcome.
void connectstep(TForm5 &w, quint8 from)
{
    w.serverversion.clear();
    w.startupdatafailed = false;
    // Starts as the user's wish and becomes a fact: it is cleared when the home port fails, and
    // later decides which start-up call is made.
    w.islanport = w.tryhomenetwork;
    bool gotversion = false;
    bool refused = false;

    SQLConnection &c1 = Form2->SQLConnection1;
    try {
        if (c1.connected())
            c1.close();
    } catch (...) {
    }
    // A connection that would not close skips both attempts, and the step ends as if no version
    // had come.
    if (!c1.connected()) {
        if (Form6)
            Form6->show();

        if (w.islanport) {
            splash(QStringLiteral("Connecting..."), QStringLiteral("Trying Kvo home network..."));
            setport(kv::remote::homePort());
            // Override cursors form a stack, so each set needs its restore. The catch-all below
            // makes sure that the restore is reached even when the version call throws.
            QApplication::setOverrideCursor(Qt::BusyCursor);
            try {
                // The probe goes first, so that an absent home server is found out before the full
                // version call is tried.
                if (!serverreachable(w, kv::remote::homePort())) {
                    w.islanport = false;
                } else if (askversion(w, kHomeFactors)) {
                    gotversion = true;
                    splashlower(QStringLiteral("Local Server: ") + w.serverversion);
                } else {
                    // The version call returns false when the program is closing; the test of
                    // applicationisclosing below then keeps the off-site attempt from starting.
                    w.islanport = false;
                }
            } catch (...) {
                // Never shown: the off-site port is tried next.
                w.islanport = false;
                gotversion = false;
            }
            QApplication::restoreOverrideCursor();
        }

        // Reached both when the home network was not wanted and when it failed, since both leave
        // islanport false.
        if (!w.islanport && !w.applicationisclosing) {
            // A home port that took the connection but failed the version call must not
            // serve the off-site attempt as well.
            c1.close();
            splash(QStringLiteral("Connecting..."), QStringLiteral("Trying to connect from off-site..."));
            setport(kv::remote::offsitePort());
            QApplication::setOverrideCursor(Qt::BusyCursor);
            try {
                // Without an answer to the probe the version call is not made, and gotversion
                // stays false.
                if (serverreachable(w, kv::remote::offsitePort()) && askversion(w, kOffsiteFactors)) {
                    gotversion = true;
                    splashlower(QStringLiteral("Remote Server: ") + w.serverversion);
                }
            } catch (const kv::remote::RemoteError &e) {
                gotversion = false;
                // Matched by the whole text. Any other remote error is treated like an unreachable
                // server and leads back to the dialog.
                if (e.message() == QLatin1String("HTTP/1.1 401 Unauthorized")) {
                    refused = true;
                    splash(QStringLiteral("Kvo Version is out of date"),
                           QStringLiteral("Remote Server incompatible with this version"));
                    // State 99 and the next tick are set here already, so the code after the
                    // attempts has to return before it settles a second time.
                    settle(w, from, ConnectionOutcome::VersionRefused);
                }
            } catch (...) {
                gotversion = false;
            }
            QApplication::restoreOverrideCursor();
        }
    }

    if (!gotversion) {
        try {
            // A failed version call may have left the connection open; the next attempt should
            // start from a closed one.
            c1.close();
        } catch (...) {
        }
        // Going on would replace the out-of-date state with the dialog's.
        if (refused)
            return;
        // Shown before settling, because settling starts the timer and a tick could then run the
        // next step while the box is still open. A closing program gets no message.
        if (!w.applicationisclosing)
            connectionmessage(QStringLiteral("Unable to connect to the server.  \r\n\r\nThere could be a problem with "
                                             "your network settings, or the server may be temporarily unavailable."),
                              ui::MsgType::Error, ui::Ok);
        settle(w, from, ConnectionOutcome::Unreachable);
        return;
    }

    // Keeps the lower line, which still names the server that answered.
    splash(QStringLiteral("Collecting data..."), Form6 ? Form6->Label2->text() : QString());
    TForm2 &hub = *Form2;
    // The old list is closed so that a server which sends none is noticed: the table then stays
    // closed and the step ends with NoCorpora.
    if (hub.CorporaAvailableClientDataSet.isOpen()) {
        // The suggestions belong to the corpora about to be listed anew.
        w.clearsuggestiondatasets();
        closeignoringerrors(hub.CorporaAvailableClientDataSet);
    }
    closeignoringerrors(hub.WordListsClientDataSet);

    // Skipped when the old table could not be closed; the step then goes on with the corpora it
    // already holds.
    if (!hub.CorporaAvailableClientDataSet.isOpen()) {
        try {
            // The same pattern as in askversion: inputs are copied in and results are read after
            // the call has ended, so the worker touches neither the window nor the hub.
            struct Answer {
                std::shared_ptr<DBXConnection> connection;
                bool lan = false;
                QString codes;
                QByteArray corpora, mainpriming, maincategories, secondpriming, secondcategories, wordlists;
                QString news;
            };
            auto a = std::make_shared<Answer>();
            // Shares the connection on which the version was asked, so the worker's connection
            // object stays alive for as long as the call needs it.
            a->connection = c1.dbxConnection();
            a->lan = w.islanport;
            a->codes = w.corpusaccesscodes;
            const bool answered = callwhilewindowlives(w, [a] {
                TServerMethods1Client proxy(a->connection);
                // The port that answered decides between the two calls; both take the same
                // arguments and fill the same fields.
                if (a->lan)
                    proxy.getstartupdata2L(kClientVersionCode, a->codes, true, a->corpora, a->mainpriming,
                                           a->maincategories, a->secondpriming, a->secondcategories, a->wordlists,
                                           a->news);
                else
                    proxy.getstartupdata2(kClientVersionCode, a->codes, true, a->corpora, a->mainpriming,
                                          a->maincategories, a->secondpriming, a->secondcategories, a->wordlists,
                                          a->news);
            });
            if (!answered) {
                settle(w, from, ConnectionOutcome::Abandoned); // closing: nothing more to show
                return;
            }
            w.setnewsalert(a->news);

            loadifsent(hub.CorporaAvailableClientDataSet, a->corpora);
            loadifsent(hub.PrimingFreqsClientDataSet, a->mainpriming);
            // The clone and the index are renewed only with new categories; without a packet the
            // earlier table stays with the setup it has. The clone is taken before the index goes
            // onto the original.
            if (loadifsent(hub.CategoriesClientDataSet, a->maincategories)) {
                hub.ClonedCategoriesClientDataSet1.cloneCursor(hub.CategoriesClientDataSet, true, false);
                hub.ClonedCategoriesClientDataSet1.setLogChanges(false);
                hub.CategoriesClientDataSet.setIndexFieldNames(QStringLiteral("idcb_text_categories"));
                if (w.RefCorpusClusterMatchSingleCategoryCheckItem9)
                    w.RefCorpusClusterMatchSingleCategoryCheckItem9->setEnabled(true);
            }
            loadifsent(hub.PrimingFreqsClientDataSet2, a->secondpriming);
            if (loadifsent(hub.CategoriesClientDataSet2, a->secondcategories))
                hub.CategoriesClientDataSet2.setIndexFieldNames(QStringLiteral("idcb_text_categories"));
            loadifsent(hub.WordListsClientDataSet, a->wordlists);
            // Runs whether or not categories were sent, once both category tables are in their
            // final state.
            w.categoriesloaded();
        } catch (...) {
            // A failed call and a packet that cannot be loaded end alike. The message waits until
            // the connection has been closed.
            w.startupdatafailed = true;
        }
    }
    // The data is already in the tables, so a failure to close does not turn a good start into a
    // failed one.
    try {
        c1.close();
    } catch (...) {
        kv::system::waiter().sleep(1);
    }

    if (w.startupdatafailed) {
        connectionmessage(QStringLiteral("There was a problem connecting to the server.  \r\n\r\nThere could be a "
                                         "problem with your network settings, or the server may be temporarily "
                                         "unavailable."),
                          ui::MsgType::Error, ui::Ok);
        settle(w, from, ConnectionOutcome::StartupDataFailed);
        return;
    }
    // Covers a server that sent no list as well as one that sent an empty list. The next tick
    // shows the message for state 8.
    if (!hub.CorporaAvailableClientDataSet.isOpen() || hub.CorporaAvailableClientDataSet.isEmpty()) {
        settle(w, from, ConnectionOutcome::NoCorpora);
        return;
    }
    // The timer is started before the clones exist, but its tick needs the event loop and so comes
    // after this step has returned. By then the clones that showonline reads are ready.
    settle(w, from, ConnectionOutcome::Connected);
    // Two separate cursors over one list: the first fills the main corpus box, the second is
    // filtered for the comparison corpus without hiding rows from the first.
    for (DataSet *clone : {&hub.CorporaAvailableCloneClientDataSet, &hub.CorporaAvailableCloneClientDataSet2}) {
        clone->cloneCursor(hub.CorporaAvailableClientDataSet, true, true);
        clone->setLogChanges(false);
    }
    // Undoes the lock that dialogstep put on both boxes.
    w.DBAdvSmoothComboBox1->setEnabled(true);
    w.DBAdvSmoothComboBox2->setEnabled(true);
}

void messagestep(TForm5 &w, quint8 from)
{
    // The table sends just two states here, so whatever is not 99 is state 8, with no corpora.
    const QString text =
        w.ConnectionStatus == 99
            ? QStringLiteral(
                  "Sorry, but your version of Kvo is out of date.  You need to upgrade to a newer version of "
                  "the software.")
            : QStringLiteral("Unfortunately, all corpora are off-line.  No data available.");
    connectionmessage(text, ui::MsgType::Error, ui::Close, ui::Close);
    // Settled before the window closes: state 6 has no step, so a late tick cannot bring the
    // message back.
    settle(w, from, ConnectionOutcome::Done);
    w.close();
    // Nothing else ends the program while start-up still hides the window.
    QCoreApplication::quit();
}

// Brings back what Work Offline hid, then picks the corpus and a comparison corpus. The order
// matters: the row left current in the list decides the name, the name decides the filter, and the
// filter decides the comparison corpus.
void showonline(TForm5 &w)
{
    TForm2 &hub = *Form2;
    w.enablediyservertools(true);
    w.DBAdvSmoothComboBox1->setVisible(true);
    w.ConnectionSettingsAdvGlowButton->setVisible(true);
    w.CorpusInfoAdvGlowButton11->setVisible(true);
    w.GoOnlineAdvGlowButton->setVisible(false);
    w.GetCorpusStatisticsAdvGlowButton43->setEnabled(true);
    // The buttons beside the corpus box are the top row's layout's to place: moved by hand, they
    // would stay over the box after a reconnection, when nothing lays the row out again.

    DataSet &list = hub.CorporaAvailableClientDataSet;
    bool found = false;
    try {
        if (!w.thelastdb.isEmpty()) {
            // The first three characters are not part of the schema name, so "xyznews" is looked
            // up as "news".
            const QString schema = w.thelastdb.mid(3);
            // Holds back the attached controls, which would otherwise follow the cursor through
            // each row of the search.
            list.disableControls();
            for (list.first(); !list.eof(); list.next())
                if (field(list, "corpus_schema") == schema) {
                    found = true;
                    break;
                }
            list.enableControls();
        }
    } catch (...) {
        // An error in the middle of the search skips the enabling above, and the controls would
        // stay frozen.
        if (list.controlsDisabled())
            list.enableControls();
    }
    // Nothing remembered, a corpus that is no longer listed and a failed search all fall back to
    // the last row.
    if (!found)
        list.last();
    // The search above moved with its controls held, so the buttons still follow the row the
    // start-up data left current; after a reconnection that is not the corpus in use.
    w.corpusbuttons(list);

    const QString name = field(list, "corpus_display_name");
    TForm5::fillcorpusbox(w.DBAdvSmoothComboBox1, hub.CorporaAvailableCloneClientDataSet);
    // Found by its full name instead of by row number. A name that is not in the box gives -1,
    // which leaves nothing selected.
    w.DBAdvSmoothComboBox1->setCurrentIndex(w.DBAdvSmoothComboBox1->findText(name, Qt::MatchExactly));
    w.CurrentCorpusHTMLStaticText1->setHtml(field(list, "corpus_details"));
    w.CurrentCorpusNameLabel->setText(name);
    w.CurrentCorpusLanguageLabel->setText(QStringLiteral("Language: ") + field(list, "corpus_language"));

    DataSet &others = hub.CorporaAvailableCloneClientDataSet2;
    // Built from the name just chosen, so it has to be set again whenever the main corpus changes.
    others.setFilter(kv::search::comparecorpusfilter(name));
    others.setFiltered(true);
    if (others.recordCount() > 0) {
        // The last row is the default here too, as for the main corpus.
        others.last();
        w.CurrentCompareCorpusHTMLStaticText1->setHtml(field(others, "corpus_details"));
        w.CurrentCompareCorpusNameLabel->setText(field(others, "corpus_display_name"));
        w.CurrentCompareCorpusLanguageLabel->setText(QStringLiteral("Language: ") + field(others, "corpus_language"));
        // Searching against a second corpus makes sense only when the filter leaves one.
        w.SearchCompareCorpusOfficePage->setEnabled(true);
    } else {
        w.SearchCompareCorpusOfficePage->setEnabled(false);
    }
    TForm5::fillcorpusbox(w.DBAdvSmoothComboBox2, others);
    // Without a row there is no field to read, so the box keeps no chosen name.
    if (others.recordCount() > 0)
        w.DBAdvSmoothComboBox2->setCurrentIndex(
            w.DBAdvSmoothComboBox2->findText(field(others, "corpus_display_name"), Qt::MatchExactly));
}

void showoffline(TForm5 &w)
{
    w.RefCorpusClusterMatchSingleCategoryCheckItem9->setEnabled(false);
    w.RefCorpusClusterMatchSingleCategoryCheckItem9->setChecked(false);
    // A missing, a closed and an empty history table all count as no history; the order of the
    // tests keeps a null table from being used.
    const bool nohistory =
        !w.SearchCacheClientDataSet || !w.SearchCacheClientDataSet->isOpen() || w.SearchCacheClientDataSet->isEmpty();
    // With a history at hand the page the user is on stays, and the file argument below is not
    // looked at.
    if (!nohistory)
        return;
    ui::Pager *search = w.SearchWordsorTagsAdvOfficePager1;
    QWidget *shown = search->activePage();
    // Of the search pages, the history and the research tools are kept when offline; from another
    // page the user is taken to the history.
    if (shown != w.HistoryTab && shown != w.ResearchToolsOfficePage) {
        search->setActivePage(w.HistoryTab);
    } else if (shown == w.ResearchToolsOfficePage) {
        ui::Pager *tools = w.ResearchToolsAdvOfficePager1;
        // Found by their captions, so the text here must match the tabs. A DIY page that is not
        // found gives null, and the tools then stay where they are.
        QWidget *diy = tools->pageByCaption(QStringLiteral("DIY Corpus"));
        QWidget *llcalc = tools->pageByCaption(QStringLiteral("LL Calculator"));
        if (tools->activePage() != diy && tools->activePage() != llcalc && diy)
            tools->setActivePage(diy);
    }

    const QStringList &args = w.settingsArguments;
    // The file is opened at the first showing only: firsttimeopening is cleared by showstep
    // afterwards, so going offline later does not open it again.
    if (w.firsttimeopening && !args.isEmpty() && args.first() != QLatin1String("/ip")) {
        // A file that cannot be opened must not stop the start; the window appears without it.
        try {
            const QString &file = args.first();
            if (hasextension(file, QLatin1String(".KvoList"))) {
                w.openhistoryfile(file);
            } else if (hasextension(file, QLatin1String(".KvoDIY"))) {
                w.opendiycorpusfromfile(w.OpenDIYCorpusAdvGlowButton, file);
                search->setActivePage(w.ResearchToolsOfficePage);
                // The corpus just opened is what the user came for.
                if (QWidget *diy = w.ResearchToolsAdvOfficePager1->pageByCaption(QStringLiteral("DIY Corpus")))
                    w.ResearchToolsAdvOfficePager1->setActivePage(diy);
            }
        } catch (...) {
        }
    }
}

void showstep(TForm5 &w, quint8 from)
{
    // At start-up this is where the window first appears; on a later change of state it is already
    // visible.
    if (!w.isVisible())
        w.show();
    if (Form6 && Form6->isVisible())
        Form6->hide();
    if (w.ConnectionStatus == 2)
        showonline(w);
    else
        showoffline(w);
    // Cleared after showoffline has read it.
    w.firsttimeopening = false;
    // The row for Done changes nothing and asks for no tick, so the machine rests until a button
    // or a failed request sets a state and starts the timer.
    settle(w, from, ConnectionOutcome::Done);
}

} // namespace

// Runs one step of the machine. Whatever wants the machine to move sets ConnectionStatus first and
// then enables the timer; the step reads the state when the tick arrives.
void Form5ServerPart::AuthenticationTimer1Timer()
{
    // Off before anything else: the steps handle events while they wait or show a dialog, and a
    // running timer would start a second step inside the first.
    AuthenticationTimer1->setEnabled(false);
    if (applicationisclosing)
        return; // a step that ended because the program closes may have asked for another
    // Made before the step, because the steps use these controls, mostly without testing for null.
    createconnectioncontrols();
    // Copied because the step and the dialog change ConnectionStatus while they run, whereas the
    // table needs the state in which the step began.
    const quint8 from = ConnectionStatus;
    switch (kv::server::connectionstep(from)) {
    case kv::server::ConnectionAction::Dialog:
        dialogstep(form(), from);
        break;
    case kv::server::ConnectionAction::Connect:
        connectstep(form(), from);
        break;
    case kv::server::ConnectionAction::Message:
        messagestep(form(), from);
        break;
    case kv::server::ConnectionAction::Show:
        showstep(form(), from);
        break;
    // States 4 and 6 arrive here. The timer stays off until something enables it again.
    case kv::server::ConnectionAction::None:
        break;
    }
}
