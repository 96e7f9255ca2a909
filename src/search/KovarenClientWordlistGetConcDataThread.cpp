#include "KovarenClientWordlistGetConcDataThread.h"

#include "KovarenClientMultiSearchGetConcDataThread.h"
#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "diyquery.h"
#include "system/guard.h"

GetWordlistConcDataThread *thegetwordlistconcdatathread = nullptr;

namespace {

using kv::dataset::DataSet;

DataSet &linetable(bool right)
{
    return right ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
}

} // namespace

GetWordlistConcDataThread::GetWordlistConcDataThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "GetWordlistConcDataThread")
{
    followsgeneration = true;
}

void GetWordlistConcDataThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    synchronize([this] {
        m_stale = !iscurrent();
        if (!m_stale)
            m_state = Form5->lastsearchbutton;
    });
    if (m_stale)
        return;
    if (getjustfrequencies == 5) {
        auto call = lan ? &TServerMethods1Client::getwordlistplotsl : &TServerMethods1Client::getwordlistplots;
        (proxy.*call)(Kvoversioncode, wordlistid, thedb, concinstructions, catids, freqdata, textdata, plotlimit);
        if (plotlimit > 0)
            thetooldisplay += QStringLiteral(" (") + kv::diy::formatthousands(plotlimit) + QStringLiteral(" sample)");
        return;
    }
    auto call = lan ? &TServerMethods1Client::getwordlistdataL : &TServerMethods1Client::getwordlistdata;
    (proxy.*call)(Kvoversioncode, getjustfrequencies, wordlistid, thedb, concinstructions, catids, formulatedcommand,
                  freqdata);
    if (getjustfrequencies != 0)
        return;
    if (formulatedcommand.isEmpty()) {
        // Nothing to fetch: the request ends as zero hits, not on whatever record the history
        // cursor happens to hold.
        synchronize([this] {
            if (iscurrent())
                Form5->lastcommandincache = false;
        });
        return;
    }
    synchronize([this] { recordlinerequest(); });
    if (m_stale || m_cachehit)
        return;
    auto lines = lan ? &TServerMethods1Client::getallconcordancedata2L : &TServerMethods1Client::getallconcordancedata2;
    QByteArray unused[10];
    (proxy.*lines)(
        Kvoversioncode, 1, thedb,
        GetMultiSearchConcDataThread::commandwithlimits(formulatedcommand, thestartingpointforconcs, thelimitforconcs),
        QString(), QString(), QString(), 20, sleepnotification, textconc, unused[0], unused[1], unused[2], unused[3],
        unused[4], unused[5], unused[6], unused[7], unused[8], unused[9]);
}

void GetWordlistConcDataThread::recordlinerequest()
{
    if (!iscurrent()) {
        m_stale = true;
        return;
    }
    const bool right = m_state == lsmResearchToolsWordlistSearchRightStep2Collect76;
    // Asked under the type the card build saves the record with.
    m_cachehit = Form5->recordmultisearchrequest(formulatedcommand, thedb, right ? kv::Side::Right : kv::Side::Left);
}

void GetWordlistConcDataThread::handresults()
{
    if (!theconnectionok || m_stale || calledexceptionhandling)
        return;
    if (getjustfrequencies == 0) {
        loadlines();
        return;
    }
    synchronize([this] {
        if (!iscurrent())
            return;
        RequestThread::loadtableresult(Form2->KeyWordClientDataSet, freqdata);
        if (getjustfrequencies == 5) {
            RequestThread::loadtableresult(Form2->KeyMWUClientDataSet, textdata);
        } else if (Form2->KeyMWUClientDataSet.isOpen()) {
            Form2->KeyMWUClientDataSet.close();
        }
    });
}

void GetWordlistConcDataThread::loadlines()
{
    const bool right = m_state != lsmResearchToolsWordlistSearchLeftStep2Collect56;
    if (!m_cachehit) {
        synchronize([this, right] {
            if (iscurrent() && !linetable(right).controlsDisabled())
                linetable(right).disableControls();
        });
        for (DataSet *table : GetMultiSearchConcDataThread::sideresulttables(right))
            synchronize([this, table] {
                if (iscurrent() && table->isOpen())
                    table->close();
            });
        synchronize([this, right] {
            if (!iscurrent() || !linetable(right).isOpen())
                return;
            linetable(right).close();
            if (!right)
                Form5->ResultSource = Form5->ResultSource == rsLeftDIY   ? rsNeitherDIY
                                      : Form5->ResultSource == rsBothDIY ? rsRightDIY
                                                                         : Form5->ResultSource;
        });
        synchronize([this, right] {
            if (!iscurrent())
                return;
            // A packet the table cannot take still moves the request on, to show no lines.
            kv::system::guarded("GetWordlistConcDataThread: loading lines", [this, right] {
                TForm5 &w = *Form5;
                if (right)
                    w.ResultSource = w.ResultSource == rsRightDIY  ? rsNeitherDIY
                                     : w.ResultSource == rsBothDIY ? rsLeftDIY
                                                                   : w.ResultSource;
                if (textconc.isEmpty())
                    return;
                DataSet &lines = linetable(right);
                lines.setData(textconc);
                if (lines.isOpen()) {
                    lines.setLogChanges(false);
                    w.preparelinefields(right ? 2 : 1);
                }
            });
        });
    }
    synchronize([this] {
        if (!iscurrent())
            return;
        TForm5 &w = *Form5;
        w.justhadasleepingcorpus = !sleepnotification.isEmpty();
        w.performinglookup = false;
        if (w.lastsearchbutton == lsmResearchToolsWordlistSearchLeftStep2Collect56)
            w.lastsearchbutton = lsmResearchToolsWordlistSearchLeftStep2Collected588;
        else if (w.lastsearchbutton == lsmResearchToolsWordlistSearchRightStep2Collect76)
            w.lastsearchbutton = lsmResearchToolsWordlistSearchRightStep2Collected777;
    });
}

void GetWordlistConcDataThread::finalstep()
{
    // A thread of an older flow leaves the new one alone, its busy flag included.
    if (!iscurrent()) {
        if (resetbythis())
            Form5->finishresearchrequest();
        return;
    }
    TForm5 &w = *Form5;
    if (theconnectionok && !m_stale && getjustfrequencies != 0) {
        w.populateresearchtoolsresultsgrid(thetooltype, thetooldisplay, QString());
        w.finishresearchrequest();
        return;
    }
    if (w.performinglookup)
        w.finishresearchrequest();
}

void GetWordlistConcDataThread::afterservererror()
{
    // The reset leaves some pages as they are: the Wait labels must not stay up.
    if (resetbythis())
        Form5->finishresearchrequest();
}
