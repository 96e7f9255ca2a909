/*
 * Carries one server request from launch to its end, with the network call on the worker thread
 * and the steps around it run on the main thread. The launch copies window values and the current
 * generation number; the worker then opens the connection, makes the call, closes the connection
 * and hands the results over. A server error resets the connection and skips the final step, while
 * other exceptions end in abandon. Comparing generation numbers tells whether the window has since
 * moved on to another flow. The launcher's wait is released last, unless a step has already ended
 * it or passed it on.
 */
#include "requestthread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "KovarenThreadConnectionErrorHandler.h"
#include "waitstate.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "remote/remoteerror.h"
#include "system/guard.h"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

kv::remote::SQLConnection &connectionof(RequestConnection c)
{
    switch (c) {
    case RequestConnection::SQLConnection2:
        return Form2->SQLConnection2;
    case RequestConnection::SQLConnection3:
        return Form2->SQLConnection3;
    case RequestConnection::SQLConnection1:
        break;
    }
    // SQLConnection1 leaves the switch by its break, so this return also serves a value outside
    // the enum.
    return Form2->SQLConnection1;
}

// Must pair the same enum values with the same connections as connectionof, since the request
// opens through one and then calls and closes through the other.
bool ensureopen(RequestConnection c)
{
    switch (c) {
    case RequestConnection::SQLConnection2:
        return ensureconnection2open();
    case RequestConnection::SQLConnection3:
        return ensureconnection3open();
    case RequestConnection::SQLConnection1:
        break;
    }
    return ensureconnection1open();
}

std::atomic<int> threadcount{0};

} // namespace

// The name is kept as a pointer, not copied, so its text must outlive the thread. The busy flag is
// a member pointer, resolved against Form5 only when it is cleared.
RequestThread::RequestThread(RequestConnection connection, bool TForm5::*busyflag, const char *debuggingname)
    : m_connection(connection), m_busyflag(busyflag), m_debuggingname(debuggingname)
{
    ++threadcount;
}

RequestThread::~RequestThread()
{
    --threadcount;
}

void RequestThread::takewait(WaitState &&wait)
{
    m_wait = std::make_unique<WaitState>(std::move(wait));
}

void RequestThread::endhandedwait(bool results)
{
    // Moving the wait out first empties m_wait, so a second call finds null and returns; this is
    // what makes the wait end only once.
    const std::unique_ptr<WaitState> wait = std::move(m_wait);
    // Once the window is gone there is nothing of it to put back.
    if (!wait || !Form5)
        return;
    // A flow begun since has the page now; the rest is this request's own.
    wait->end(results, iscurrent() || resetbythis());
}

void RequestThread::passwait(RequestThread &next)
{
    // Leaves m_wait null here, so this thread's own end no longer releases the wait.
    next.m_wait = std::move(m_wait);
}

int RequestThread::count()
{
    return threadcount.load();
}

void RequestThread::launch()
{
    if (Form5) {
        m_islanport = Form5->islanport;
        m_isgetmorecommand = Form5->isgetmorecommand;
        // Taken before start, so a flow begun while the worker runs shows up as a different
        // number.
        m_generation = Form5->requestgeneration;
    }
    start();
}

void RequestThread::loadtableresult(kv::dataset::DataSet &table, const QByteArray &packet)
{
    if (table.isOpen())
        table.close();
    if (packet.isEmpty())
        return;
    table.setData(packet);
    if (table.isOpen())
        table.setLogChanges(false);
}

namespace {

// The packet as a table named after what it holds; a packet that does not read raises with that name.
void readanswer(kv::dataset::DataSet &table, const QByteArray &packet, const QString &name)
{
    try {
        table.setData(packet);
    } catch (const kv::dataset::DataSetError &e) {
        throw kv::dataset::DataSetError(name + QStringLiteral(": ") + e.message());
    }
}

} // namespace

void RequestThread::checkanswer(const QByteArray &packet, const QString &table,
                                std::initializer_list<AnswerField> fields)
{
    if (packet.isEmpty())
        return;
    // The packet is read into a scratch table, so a failure leaves the tables in use untouched.
    kv::dataset::DataSet answer(table);
    readanswer(answer, packet, table);
    QList<kv::dataset::Field> numbers;
    for (const AnswerField &f : fields) {
        // Looked up for text fields too, as the lookup itself is the check that the field exists.
        // Only number fields that arrive as text need their values tried row by row below.
        const kv::dataset::Field field = answer.fieldByName(QString::fromLatin1(f.name));
        if (f.number && kv::dataset::isTextType(field.type()))
            numbers << field;
    }
    try {
        for (answer.first(); !answer.eof(); answer.next())
            for (const kv::dataset::Field &f : std::as_const(numbers))
                f.asFloat();
    } catch (const kv::dataset::DataSetError &e) {
        throw kv::dataset::DataSetError(table + QStringLiteral(": ") + e.message());
    }
}

void RequestThread::checkanswerfields(const QByteArray &packet, const QString &table, const QStringList &fields)
{
    if (packet.isEmpty())
        return;
    kv::dataset::DataSet answer(table);
    readanswer(answer, packet, table);
    answer.checkFieldNames(fields.join(u';'));
}

bool RequestThread::resetbythis() const
{
    return Form5 && m_resetgeneration && *m_resetgeneration == Form5->requestgeneration;
}

void RequestThread::noteownreset(quint32 before)
{
    // Records a generation only if it changed during the step: with 7 before and 8 now, 8 is kept,
    // and resetbythis holds until something moves the number on to 9.
    if (Form5 && Form5->requestgeneration != before)
        m_resetgeneration = Form5->requestgeneration;
}

bool RequestThread::iscurrent() const
{
    // A thread that does not follow the generation counts as current for as long as the window
    // exists.
    return Form5 && (!followsgeneration || m_generation == Form5->requestgeneration);
}

void RequestThread::synchronize(std::function<void()> step)
{
    // The error is caught on the main thread, carried over in this pointer and raised again on the
    // worker, where runrequest handles it. Capturing by reference works because the call waits for
    // the step.
    std::exception_ptr failed;
    WorkerThread::synchronize([&failed, &step] {
        try {
            step();
        } catch (...) {
            failed = std::current_exception();
        }
    });
    if (failed)
        std::rethrow_exception(failed);
}

void RequestThread::clearbusyflag()
{
    if (Form5)
        Form5->*m_busyflag = false;
}

void RequestThread::handcalled(bool called, const std::function<void()> &step)
{
    if (!called || calledexceptionhandling)
        return;
    synchronize([&step] {
        // Tested inside the step, because a window may go away between the worker's request and
        // the step's run.
        if (Form5 && Form2)
            step();
    });
}

void RequestThread::finalstep()
{
    // The connection is free again whichever flow this request belonged to.
    clearbusyflag();
}

void RequestThread::execute()
{
    runrequest();
    // The launcher's wait ends here whichever way the request ended, after the request's own
    // last step.
    WorkerThread::synchronize([this] { endhandedwait(false); });
}

void RequestThread::runrequest()
{
    setObjectName(QString::fromLatin1(m_debuggingname));
    calledexceptionhandling = false;
    try {
        if (!waitforturn())
            return;
        std::shared_ptr<kv::remote::DBXConnection> dbx;
        synchronize([this] { beforeconnecting(); });
        synchronize([this, &dbx] {
            // Read before opening, so that a reset made by ensureopen is credited to this thread
            // and not taken for a new flow.
            const quint32 before = Form5 ? Form5->requestgeneration : 0;
            theconnectionok = Form2 && ensureopen(m_connection);
            noteownreset(before);
            if (theconnectionok && (!testconnected || connectionof(m_connection).connected()))
                dbx = connectionof(m_connection).dbxConnection();
        });
        if (theconnectionok && dbx) {
            std::exception_ptr othererror;
            {
                // The inner block destroys the proxy before the connection it uses is closed.
                TServerMethods1Client proxy(dbx);
                try {
                    callserver(proxy, m_islanport);
                } catch (const kv::remote::RemoteError &) {
                    // Set before the reset, so handcalled and the final step are skipped from here
                    // on.
                    calledexceptionhandling = true;
                    synchronize([this] {
                        const quint32 before = Form5 ? Form5->requestgeneration : 0;
                        resetserverconnection(1);
                        noteownreset(before);
                    });
                    synchronize([this] { afterservererror(); });
                } catch (...) {
                    othererror = std::current_exception(); // after the connection is closed
                }
            }
            synchronize([this] {
                // An error while closing is dropped, so it neither replaces the call's own error
                // nor stops the results from being handed over.
                try {
                    if (Form2)
                        connectionof(m_connection).close();
                } catch (...) {
                }
            });
            if (othererror)
                std::rethrow_exception(othererror);
        }
        // Also reached when no connection opened or the server raised an error, so an override
        // must not assume that the call returned.
        handresults();
        if (!calledexceptionhandling) {
            synchronize([this] { finalstep(); });
            // Its next failure is told again.
            kv::system::succeeded(m_debuggingname);
        }
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        // Uses the base class's synchronize, since nothing here would catch an error raised again
        // by this class's own.
        WorkerThread::synchronize([this, message] { abandon(message); });
    } catch (...) {
        WorkerThread::synchronize([this] { abandon(QStringLiteral("unknown error")); });
    }
}

void RequestThread::abandon(const QString &message)
{
    // Only the main requests' end tells the user itself.
    const bool ends = Form5 && iscurrent() && m_busyflag == &TForm5::performinglookup;
    const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error(message.toStdString()));
    const QString failed = Form5 ? failuresubject() : QString();
    if (ends)
        kv::system::reportfailure(m_debuggingname, failure);
    else if (!failed.isEmpty())
        kv::system::reportbackground(m_debuggingname, failed, failure);
    else
        kv::system::reportcaught(m_debuggingname, failure);
    if (!Form5)
        return;
    TForm5 &w = *Form5;
    // Cleared for an outdated request too, before the return that keeps it from changing the
    // request machine.
    w.*m_busyflag = false;
    if (!ends)
        return;
    // The main requests drive the request machine: put it back at rest.
    w.endrequestonerror(message);
    // Reached only by a current request whose flag is performinglookup; others have returned
    // above.
    afterabandon();
}
