/*
 * Runs one word-list request in the form getjustfrequencies chooses: 5 for plots, 0 for lines,
 * other values for frequencies. callserver takes the launcher's state first, because the side is
 * read from m_state, and for lines it follows the command call with fetchlines on the same proxy.
 * handresults passes 0 to loadlines and the rest to loadfrequencies, and finalstep ends the
 * request through finishrequest.
 */
#include "KovarenClientWordlistGetConcDataThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "diyquery.h"

GetWordlistConcDataThread *thegetwordlistconcdatathread = nullptr;

namespace {

using kv::dataset::DataSet;

} // namespace

GetWordlistConcDataThread::GetWordlistConcDataThread() : CommandLinesThread("GetWordlistConcDataThread") {}

void GetWordlistConcDataThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    if (!takestate())
        return;
    if (getjustfrequencies == 5) {
        auto call = lan ? &TServerMethods1Client::getwordlistplotsl : &TServerMethods1Client::getwordlistplots;
        (proxy.*call)(Kvoversioncode, wordlistid, thedb, concinstructions, catids, freqdata, textdata, plotlimit);
        // Added after the call, which brings the limit; a limit of 0 leaves the tool's title as it
        // was.
        if (plotlimit > 0)
            thetooldisplay += QStringLiteral(" (") + kv::diy::formatthousands(plotlimit) + QStringLiteral(" sample)");
        return;
    }
    auto call = lan ? &TServerMethods1Client::getwordlistdataL : &TServerMethods1Client::getwordlistdata;
    (proxy.*call)(Kvoversioncode, getjustfrequencies, wordlistid, thedb, concinstructions, catids, formulatedcommand,
                  freqdata);
    // Frequencies came with the first call; only lines need the second one.
    if (getjustfrequencies != 0)
        return;
    // Asked under the type the card build saves the record with.
    fetchlines(proxy, lan, thedb, thestartingpointforconcs, thelimitforconcs,
               m_state == lsmResearchToolsWordlistSearchRightStep2Collect76 ? kv::Side::Right : kv::Side::Left);
}

void GetWordlistConcDataThread::handresults()
{
    if (!theconnectionok || m_stale || calledexceptionhandling)
        return;
    if (getjustfrequencies == 0) {
        loadlines();
        return;
    }
    loadfrequencies(getjustfrequencies, thetooltype);
}

void GetWordlistConcDataThread::loadlines()
{
    const bool right = m_state != lsmResearchToolsWordlistSearchLeftStep2Collect56;
    // After a cache hit no table is touched and only the closing step below runs.
    if (!m_cachehit) {
        checklines();
        clearside(right);
        synchronize([this, right] {
            if (!iscurrent() || !linetable(right).isOpen())
                return;
            linetable(right).close();
            // Takes the left side out of the DIY record: rsBothDIY becomes rsRightDIY, rsLeftDIY
            // becomes rsNeitherDIY, and other values stay.
            if (!right)
                Form5->ResultSource = Form5->ResultSource == rsLeftDIY   ? rsNeitherDIY
                                      : Form5->ResultSource == rsBothDIY ? rsRightDIY
                                                                         : Form5->ResultSource;
        });
        synchronize([this, right] {
            if (!iscurrent())
                return;
            TForm5 &w = *Form5;
            if (right)
                w.ResultSource = w.ResultSource == rsRightDIY  ? rsNeitherDIY
                                 : w.ResultSource == rsBothDIY ? rsLeftDIY
                                                               : w.ResultSource;
            // No lines came: the table stays closed from the step before.
            if (textconc.isEmpty())
                return;
            DataSet &lines = linetable(right);
            lines.setData(textconc);
            if (lines.isOpen()) {
                lines.setLogChanges(false);
                w.preparelinefields(right ? 2 : 1);
            }
        });
    }
    // The state moves on only from the two collecting states, so that a value set by another flow
    // is not overwritten.
    endlines([](TForm5 &w) {
        if (w.lastsearchbutton == lsmResearchToolsWordlistSearchLeftStep2Collect56)
            w.lastsearchbutton = lsmResearchToolsWordlistSearchLeftStep2Collected588;
        else if (w.lastsearchbutton == lsmResearchToolsWordlistSearchRightStep2Collect76)
            w.lastsearchbutton = lsmResearchToolsWordlistSearchRightStep2Collected777;
    });
}

void GetWordlistConcDataThread::finalstep()
{
    finishrequest(getjustfrequencies, thetooltype, thetooldisplay);
}
