#pragma once

// The one pattern every server request follows. A launcher on the main thread makes the
// thread into its holder, fills the public fields and launches it; the worker opens its
// connection in a synchronised step, makes one call through a proxy of its own, closes the
// connection and hands the results over in synchronised steps, in the order it issues them.
// The worker never touches a widget, a hub table or a window field outside such a step; the
// few window values it needs are copied at launch.

#include "KovarenGlobalTypesUnit1.h"
#include "threads/workerthread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class TForm5;
class WaitState;
class TServerMethods1Client;

namespace kv::dataset {
class DataSet;
}

enum class RequestConnection { SQLConnection1, SQLConnection2, SQLConnection3 };

class RequestThread : public kv::threads::WorkerThread {
    Q_OBJECT

public:
    static constexpr qint32 Kvoversioncode = 3301;

    ~RequestThread() override;

    // Main thread: copies the window values the worker may read, then starts the thread.
    void launch();

    // How many request threads exist (made, running, or not yet freed).
    static int count();

    // Main thread, before launch: the wait its launcher began. The thread ends it once, on the
    // main thread, whichever way it ends: its last step, a server error, an abandon, or no step
    // at all.
    void takewait(WaitState &&wait);

    // Main thread: the loading rule of a table result. The table is closed first; a non-empty
    // packet becomes its data (change log off); an empty one leaves it closed.
    static void loadtableresult(kv::dataset::DataSet &table, const QByteArray &packet);

    // A field of an answer that the program reads; number: read as a number, so every value
    // must read as one.
    struct AnswerField {
        const char *name;
        bool number = false;
    };
    // Any thread: raises, naming table and what could not be read, unless packet reads whole and
    // holds every field of fields with values that read. Called before an answer replaces
    // anything, so that a damaged one leaves what is on screen. An empty packet is no result.
    static void checkanswer(const QByteArray &packet, const QString &table,
                            std::initializer_list<AnswerField> fields = {});
    // The same for a long list of fields, none read as text that must be a number.
    static void checkanswerfields(const QByteArray &packet, const QString &table, const QStringList &fields);

protected:
    RequestThread(RequestConnection connection, bool TForm5::*busyflag, const char *debuggingname);

    // Worker: the server call, plain or L form.
    virtual void callserver(TServerMethods1Client &proxy, bool lan) = 0;
    // Worker: hands the results over, each in a synchronised step.
    virtual void handresults() = 0;
    // Main thread: the last step; clears the busy flag by default. Skipped after a server error.
    virtual void finalstep();
    // Main thread: runs after resetserverconnection when the call raised a server error.
    virtual void afterservererror() {}
    // Main thread: the first step, before the connection is opened.
    virtual void beforeconnecting() {}
    // Main thread: after an error that was not the server's ended the request.
    virtual void afterabandon() {}
    // Main thread: what failed, in the user's words, for a request that runs on its own (a
    // lookup while typing) when an error that was not the server's ends it; empty for the rest.
    virtual QString failuresubject() const { return {}; }
    // Worker, before any step: false ends the thread at once, with no step at all (a request
    // that waited for its turn in vain).
    virtual bool waitforturn() { return true; }

    // Runs step on the main thread and waits for it. An error inside the step (a damaged
    // packet, say) ends the request on the error path: the later steps, which would build on
    // half a result, do not run.
    void synchronize(std::function<void()> step);

    // Main thread: the connection is free again; clears this request's busy flag.
    void clearbusyflag();
    // Main thread: ends the launcher's wait now; results: a display takes the page over. The
    // thread's own end then has nothing left to end.
    void endhandedwait(bool results);
    // Main thread: the launcher's wait goes on in next, a request this one starts.
    void passwait(RequestThread &next);
    // Worker: when the call returned, hands its results over in one synchronised step, run
    // only while both windows still exist.
    void handcalled(bool called, const std::function<void()> &step);

    // The term check makes its call without asking whether the connection reports itself open.
    bool testconnected = true;
    // Threads of the request state machine belong to the flow that launched them: once a
    // launcher or a reset has begun another flow, their steps change no state and no result;
    // only the busy flag is still cleared at the end, as the connection is free again.
    bool followsgeneration = false;
    // Main thread: true while the flow that launched this thread is still the current one.
    bool iscurrent() const;
    // Main thread: true when this thread's own connection reset is the last reset or launch;
    // then its request is still the one on screen, to be put at rest.
    bool resetbythis() const;

    // Window values copied at launch.
    bool islanport() const { return m_islanport; }
    TGetMoreCommand isgetmorecommand() const { return m_isgetmorecommand; }

    bool theconnectionok = false;
    bool calledexceptionhandling = false;

private:
    void execute() final;
    void runrequest();
    // Main thread: an error that is not the server's ends the request here, quietly for the
    // connection but with the busy flag cleared and the Wait page released.
    void abandon(const QString &message);

    RequestConnection m_connection;
    bool TForm5::*m_busyflag;
    const char *m_debuggingname;
    bool m_islanport = false;
    TGetMoreCommand m_isgetmorecommand = gmcNotGetMore;
    quint32 m_generation = 0;
    std::optional<quint32> m_resetgeneration; // the generation this thread's reset began
    std::unique_ptr<WaitState> m_wait;        // the launcher's wait, until this thread ends it
    void noteownreset(quint32 before);
};

// The launcher's half of the pattern: a thread made (not started) into its holder, reused when
// an earlier launcher left one there; then started with the holder emptied again.
template <class T> T &createsuspended(T *&holder)
{
    if (!holder)
        holder = new T;
    return *holder;
}

template <class T> void startfromholder(T *&holder)
{
    T *thread = holder;
    holder = nullptr;
    thread->launch();
}

// A launcher that decides not to run the request frees the unstarted thread.
template <class T> void discardholder(T *&holder)
{
    delete holder;
    holder = nullptr;
}
