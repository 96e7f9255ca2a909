/*
 * Runs a multiple search on the server and delivers either concordance lines or frequency and plot
 * tables. With getjustfrequencies 0 the first call returns a formulated command, which fetchlines
 * sends in a second call unless the search history already holds the answer; other values bring
 * their tables in the first call. Answers are checked on the worker thread before main-thread
 * steps replace any table. The base class holds the shared parts: the state read at the start, the
 * last-request values saved for a failure, and the closing steps. Those steps test iscurrent(), so
 * that a superseded thread does not disturb a newer flow.
 */
#include "KovarenClientMultiSearchGetConcDataThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "diyquery.h"
#include "linefields.h"

GetMultiSearchConcDataThread *thegetmultisearchconcdatathread = nullptr;

namespace {

using kv::dataset::DataSet;

// Line feed first, then carriage return, the reverse of the usual CR LF; commandwithlimits puts it
// before each part it appends.
const QString kLFCR = QStringLiteral("\n\r");

// One state alone means the left side; the DIY comparison and the remaining states load into the
// right tables.
bool rightside(TLastSearchMode state)
{
    return state != lsmResearchToolsMultiSearchLeftStep2Request52;
}

bool diyflow(TLastSearchMode state)
{
    return state == lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect;
}

} // namespace

DataSet &CommandLinesThread::linetable(bool right)
{
    return right ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
}

// An empty part adds no separator: command "C" with no start and limit "500" gives "C", the
// separator, "500"; with start "0" the limit becomes the third part.
QString CommandLinesThread::commandwithlimits(const QString &command, const QString &start, const QString &limit)
{
    QString text = command;
    if (!start.isEmpty())
        text += kLFCR + start;
    if (!limit.isEmpty())
        text += kLFCR + limit;
    return text;
}

CommandLinesThread::CommandLinesThread(const char *debuggingname)
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, debuggingname)
{
    followsgeneration = true;
}

// Copies the search state once, on the main thread, so that later code on the worker thread can
// use m_state without reading the form. False means the flow has been superseded and the caller
// must stop.
bool CommandLinesThread::takestate()
{
    synchronize([this] {
        m_stale = !iscurrent();
        if (!m_stale)
            m_state = Form5->lastsearchbutton;
    });
    return !m_stale;
}

void CommandLinesThread::fetchlines(TServerMethods1Client &proxy, bool lan, const QString &db, const QString &start,
                                    const QString &limit, kv::Side side)
{
    if (formulatedcommand.isEmpty()) {
        // Nothing to fetch: the request ends as zero hits, not on whatever record the history
        // cursor happens to hold.
        synchronize([this] {
            if (iscurrent())
                Form5->lastcommandincache = false;
        });
        m_cachehit = false;
        return;
    }
    synchronize([this, &db, side] {
        if (!iscurrent()) {
            m_stale = true;
            return;
        }
        TForm5 &w = *Form5;
        const bool right = side == kv::Side::Right;
        m_side = side;
        // Must be taken before recordmultisearchrequest, so that restorelastrequest can put back
        // what the form held before this request. m_side is kept for the same purpose.
        m_before = LastRequest{
            right ? w.thelastrightcommand : w.thelastleftcommand, right ? w.thelastrightdb : w.thelastleftdb,
            right ? w.thelastrighttype : w.thelastlefttype, right ? w.thelastrightids : w.thelastleftids};
        m_cachehit = w.recordmultisearchrequest(formulatedcommand, db, side);
    });
    // On a cache hit no call is made and textconc stays empty; loadlines reads m_cachehit to leave
    // the tables alone.
    if (m_stale || m_cachehit)
        return;
    auto call = lan ? &TServerMethods1Client::getallconcordancedata2L : &TServerMethods1Client::getallconcordancedata2;
    // The call has ten more output parameters, which are discarded here; of its answer, textconc
    // and sleepnotification are used.
    QByteArray unused[10];
    (proxy.*call)(Kvoversioncode, 1, db, commandwithlimits(formulatedcommand, start, limit), QString(), QString(),
                  QString(), 20, sleepnotification, textconc, unused[0], unused[1], unused[2], unused[3], unused[4],
                  unused[5], unused[6], unused[7], unused[8], unused[9]);
}

void CommandLinesThread::checklines() const
{
    RequestThread::checkanswerfields(textconc, QStringLiteral("The lines"), kv::concordance::linefieldsread());
}

// Mode 5 needs two tables, the hits and the texts; other modes need one, whose expected fields
// depend on tooltype. The checks come before the synchronised step, so an answer that fails them
// leaves the displayed tables as they were.
void CommandLinesThread::loadfrequencies(quint8 mode, quint8 tooltype)
{
    if (mode == 5) {
        RequestThread::checkanswer(freqdata, QStringLiteral("The plot's hits"),
                                   {{"cb_corpus_text", true}, {"cb_word_number", true}, {"citationfield"}});
        RequestThread::checkanswer(textdata, QStringLiteral("The plot's texts"),
                                   {{"idcb_corpus_texts", true}, {"cb_max_word_number", true}});
    } else if (tooltype == 8) {
        RequestThread::checkanswer(
            freqdata, QStringLiteral("The word list"),
            {{"lex_form"}, {"lex_freq", true}, {"per_million", true}, {"text_range", true}, {"text_range_note"}});
    } else {
        // Shown by position: the pattern, list or word, its frequency and its frequency per million.
        const char *name = tooltype == 4 ? "pattern" : tooltype == 11 ? "display_name" : "lex_form";
        RequestThread::checkanswer(freqdata, QStringLiteral("The frequencies"),
                                   {{name}, {"freq", true}, {"per_million", true}});
    }
    synchronize([this, mode] {
        if (!iscurrent())
            return;
        RequestThread::loadtableresult(Form2->KeyWordClientDataSet, freqdata);
        if (mode == 5) {
            RequestThread::loadtableresult(Form2->KeyMWUClientDataSet, textdata);
        } else if (Form2->KeyMWUClientDataSet.isOpen()) {
            // Texts left from an earlier plot must not stay open beside a plain frequency table.
            Form2->KeyMWUClientDataSet.close();
        }
    });
}

// Disables the line table's controls first, then closes the side's result tables. Each table is
// closed in a synchronised step of its own, so the main thread can do other work in between, and
// iscurrent() is asked again each time since the flow may change there. The controls are still
// disabled on return.
void CommandLinesThread::clearside(bool right)
{
    synchronize([this, right] {
        if (iscurrent() && !linetable(right).controlsDisabled())
            linetable(right).disableControls();
    });
    for (DataSet *table : Form2->sideresulttables(right))
        synchronize([this, table] {
            if (iscurrent() && table->isOpen())
                table->close();
        });
}

// Ends a line request in one step: the sleeping-corpus note, the busy flag and the next state
// change together, so the main thread cannot see the new state with the old flag.
void CommandLinesThread::endlines(const std::function<void(TForm5 &)> &nextstate)
{
    synchronize([this, &nextstate] {
        if (!iscurrent())
            return;
        TForm5 &w = *Form5;
        w.justhadasleepingcorpus = !sleepnotification.isEmpty();
        w.performinglookup = false;
        nextstate(w);
    });
}

void CommandLinesThread::finishrequest(quint8 mode, quint8 tooltype, const QString &tooldisplay)
{
    // A thread of an older flow leaves the new one alone, its busy flag included.
    if (!iscurrent()) {
        if (resetbythis())
            Form5->finishresearchrequest();
        return;
    }
    TForm5 &w = *Form5;
    // Only a frequency or plot request that ran through without a problem report fills the grid;
    // mode 0 has lines instead and goes on below.
    if (theconnectionok && !m_stale && !m_reported && mode != 0) {
        w.populateresearchtoolsresultsgrid(tooltype, tooldisplay, QString());
        w.finishresearchrequest();
        return;
    }
    // After a successful line request endlines has already cleared the flag, so nothing is done
    // here. A flag that is still set means the request ended early and its display has to be
    // tidied up.
    if (w.performinglookup)
        w.finishresearchrequest();
}

void CommandLinesThread::afterservererror()
{
    restorelastrequest();
    // The reset leaves some pages as they are: the Wait labels must not stay up.
    if (resetbythis())
        Form5->finishresearchrequest();
}

void CommandLinesThread::afterabandon()
{
    restorelastrequest();
}

void CommandLinesThread::restorelastrequest()
{
    // Without a snapshot nothing was recorded, so there is nothing to undo. The values go back
    // only if the flow is still this thread's or was reset by it; otherwise they may belong to a
    // newer request.
    if (!m_before || !Form5 || !(iscurrent() || resetbythis()))
        return;
    TForm5 &w = *Form5;
    const bool right = m_side == kv::Side::Right;
    (right ? w.thelastrightcommand : w.thelastleftcommand) = m_before->command;
    (right ? w.thelastrightdb : w.thelastleftdb) = m_before->db;
    (right ? w.thelastrighttype : w.thelastlefttype) = m_before->type;
    (right ? w.thelastrightids : w.thelastleftids) = m_before->ids;
    w.lastcommandincache = false;
}

GetMultiSearchConcDataThread::GetMultiSearchConcDataThread() : CommandLinesThread("GetMultiSearchConcDataThread") {}

// The first call goes to the plot method for mode 5 and to the concordance method otherwise. A
// problem report ends the request after it, and only mode 0 goes on to fetch lines with the
// formulatedcommand that call returned.
void GetMultiSearchConcDataThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    if (!takestate())
        return;
    // The line limit is not sent here: it goes with the command of the line request.
    if (getjustfrequencies == 5) {
        auto call = lan ? &TServerMethods1Client::getmultisearchplotsL : &TServerMethods1Client::getmultisearchplots;
        (proxy.*call)(Kvoversioncode, nodeiswordno, thedb, concinstructions, thenodes, thecol1s, thecol2s, thecol3s,
                      thecol4s, theexclusions, catids, textmetaids, sectionmetaids, authormetaids, sectionauthormetaids,
                      neighbourhoodids, primingfilterids, quotationoptions, usewildcards, isorderedlist, nogapsallowed,
                      getfamilies, overrideoptimization, freqdata, textdata, theproblemlists, thewildcardproblemlists,
                      reorderthenode, plotlimit);
        // The grid's title then says that the plot is a sample; a limit of 0 leaves the title
        // unchanged.
        if (plotlimit > 0)
            thetooldisplay += QStringLiteral(" (") + kv::diy::formatthousands(plotlimit) + QStringLiteral(" sample)");
    } else {
        auto call = lan ? &TServerMethods1Client::getmultisearchconcordancedata2L
                        : &TServerMethods1Client::getmultisearchconcordancedata2;
        (proxy.*call)(Kvoversioncode, getjustfrequencies, nodeiswordno, thedb, concinstructions, thenodes, thecol1s,
                      thecol2s, thecol3s, thecol4s, theexclusions, catids, textmetaids, sectionmetaids, authormetaids,
                      sectionauthormetaids, neighbourhoodids, primingfilterids, quotationoptions, usewildcards,
                      isorderedlist, nogapsallowed, getfamilies, overrideoptimization, formulatedcommand, freqdata,
                      theproblemlists, thewildcardproblemlists, reorderthenode);
    }

    if (const auto report = kv::search::multisearchreport(theproblemlists, thewildcardproblemlists, reorderthenode,
                                                          nodeiswordno, diyflow(m_state))) {
        // handresults then loads nothing and finishrequest does not fill the grid, so the report
        // is not followed by empty results.
        m_reported = true;
        synchronize([this, &report] {
            if (!iscurrent())
                return;
            Form5->showmultisearchreport(*report, diyflow(m_state));
            Form5->finishresearchrequest();
        });
        return;
    }
    if (getjustfrequencies != 0)
        return;
    fetchlines(proxy, lan, thedb, thestartingpointforconcs, thelimitforconcs,
               rightside(m_state) ? kv::Side::Right : kv::Side::Left);
}

void GetMultiSearchConcDataThread::handresults()
{
    if (!theconnectionok || m_stale || m_reported || calledexceptionhandling)
        return;
    if (getjustfrequencies == 0)
        loadlines();
    else
        loadfrequencies(getjustfrequencies, thetooltype);
}

// On a cache hit the tables are left alone and only the state moves on. Otherwise the order
// matters: the answer is checked before the old tables are closed, so one that fails the check
// does not cost the user the lines already shown.
void GetMultiSearchConcDataThread::loadlines()
{
    const bool right = rightside(m_state);
    if (!m_cachehit) {
        checklines();
        clearside(right);
        synchronize([this, right] {
            if (iscurrent() && linetable(right).isOpen())
                linetable(right).close();
        });
        synchronize([this, right] {
            if (!iscurrent())
                return;
            TForm5 &w = *Form5;
            DataSet &lines = linetable(right);
            // The index is dropped before new data arrives, so the previous lines' sort order is
            // not applied to it.
            lines.setIndexName(QString());
            // The right side now gets corpus lines, so only its own DIY mark is removed: rsBothDIY
            // becomes rsLeftDIY, rsRightDIY becomes rsNeitherDIY, and other values stay. The left
            // side is the mirror image below.
            if (right)
                w.ResultSource = w.ResultSource == rsRightDIY  ? rsNeitherDIY
                                 : w.ResultSource == rsBothDIY ? rsLeftDIY
                                                               : w.ResultSource;
            // Zero hits, which includes the case where fetchlines had no command to send: the line
            // table stays closed, and endlines still moves the state on.
            if (textconc.isEmpty()) {
                if (lines.isOpen())
                    lines.close();
                return;
            }
            if (!right)
                w.ResultSource = w.ResultSource == rsLeftDIY   ? rsNeitherDIY
                                 : w.ResultSource == rsBothDIY ? rsRightDIY
                                                               : w.ResultSource;
            lines.setData(textconc);
            if (lines.isOpen()) {
                // Switched off before preparelinefields, so that what it does to the loaded lines
                // is not logged as changes.
                lines.setLogChanges(false);
                w.preparelinefields(right ? 2 : 1);
            }
        });
    }
    // Each of the three request states moves to its own follow-up, for example
    // lsmResearchToolsMultiSearchRightStep2Request82 to
    // lsmHistoryTabMultiSearchSendToRightStep1Go83. A different state is kept, but the busy flag
    // has been cleared by then.
    endlines([](TForm5 &w) {
        switch (w.lastsearchbutton) {
        case lsmResearchToolsMultiSearchLeftStep2Request52:
            w.lastsearchbutton = lsmHistoryTabMultiSearchSendtoLeftStep1Go54;
            break;
        case lsmResearchToolsMultiSearchRightStep2Request82:
            w.lastsearchbutton = lsmHistoryTabMultiSearchSendToRightStep1Go83;
            break;
        case lsmDIYMultiSearchCompareWithOnlineCorpusStep2Collect:
            w.lastsearchbutton = lsmDIYMultiSearchCompareWithOnlineCorpusStep3Collected;
            break;
        default:
            break;
        }
    });
}

void GetMultiSearchConcDataThread::finalstep()
{
    // The mode decides the ending: lines were already finished by endlines, while frequencies and
    // plots still need the grid filled.
    finishrequest(getjustfrequencies, thetooltype, thetooldisplay);
}
