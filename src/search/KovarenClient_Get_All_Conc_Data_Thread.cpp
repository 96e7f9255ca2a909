/*
 * Runs a line request whose getwhat is a set of bits naming the wanted results; one server call
 * brings all packets, and thedataset decides which side's tables take them. The packets are
 * checked together before any table changes, then the lines are replaced or extended and the other
 * tables follow. The table work is split into synchronized steps that each test iscurrent again,
 * since another flow may begin between them. A new search that fails or is overtaken also takes
 * back its record as the side's last request.
 */
#include "KovarenClient_Get_All_Conc_Data_Thread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "linefields.h"
#include "requestmachine.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"

#include <stdexcept>
#include <string>

#include <vector>

GetAllConcDataThread *thegetallconcdatathread = nullptr;

namespace {

using kv::dataset::DataSet;

const QString kLFCR = QStringLiteral("\n\r");

bool rightside(int dataset)
{
    return kv::datasetside(dataset) == kv::Side::Right;
}

DataSet &linetable(int dataset)
{
    return rightside(dataset) ? Form2->RightLinesClientDataSet1 : Form2->LeftLinesClientDataSet1;
}

// Takes one side out of the record of sides holding DIY results: without the left, rsBothDIY
// becomes rsRightDIY; without the right, rsLeftDIY stays as it is.
TResultSource withoutside(TResultSource source, kv::Side side)
{
    if (side == kv::Side::Right)
        return source == rsRightDIY ? rsNeitherDIY : source == rsBothDIY ? rsLeftDIY : source;
    return source == rsLeftDIY ? rsNeitherDIY : source == rsBothDIY ? rsRightDIY : source;
}

} // namespace

GetAllConcDataThread::GetAllConcDataThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "GetAllConcDataThread")
{
    followsgeneration = true;
}

QString GetAllConcDataThread::instructions() const
{
    // Start and limit are added only when set. Command C with start S and limit L gives three
    // lines, C, S and L; without a start, the limit takes the second line.
    QString text = concinstructions;
    if (!thestartingpointforconcs.isEmpty())
        text += kLFCR + thestartingpointforconcs;
    if (!thelimitforconcs.isEmpty())
        text += kLFCR + thelimitforconcs;
    return text;
}

void GetAllConcDataThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    auto call = lan ? &TServerMethods1Client::getallconcordancedata2L : &TServerMethods1Client::getallconcordancedata2;
    (proxy.*call)(Kvoversioncode, getwhat, thedb, instructions(), thenodeandcolids, thecoltype, thefeature,
                  thelimitforothers, sleepnotification, textconc, primings, primingsummaries, mwulist, keytags,
                  semantictags, categorysummary, keyassoc, micollocations, deltapcollocations, clusters);
}

void GetAllConcDataThread::handresults()
{
    if (!theconnectionok)
        return;
    // Raises on a damaged packet while the recorded ids and all the tables are still those of the
    // earlier request.
    readablepackets();
    const bool right = rightside(thedataset);
    // Fetching more lines keeps the ids recorded by the search it extends.
    if (isgetmorecommand() != gmcGetMoreConc)
        synchronize([this, right] {
            if (iscurrent())
                (right ? Form5->thelastrightids : Form5->thelastleftids) = thenodeandcolids;
        });
    // Replacing wins if both bits are set; with neither, the lines stay and only the other tables
    // are handled.
    if (getwhat & 1)
        loadlines();
    else if (getwhat & 128)
        appendlines();
    loadothertables();
}

void GetAllConcDataThread::readablepackets() const
{
    RequestThread::checkanswerfields(textconc, QStringLiteral("The lines"), kv::concordance::linefieldsread());
    for (const QByteArray *packet : {&primings, &primingsummaries, &mwulist, &keytags, &semantictags, &categorysummary,
                                     &keyassoc, &micollocations, &deltapcollocations, &clusters})
        RequestThread::checkanswer(*packet, QStringLiteral("The search's results"));
}

// Works in two steps: the first holds off the display and closes the old table, the second loads
// the packet. An empty packet leaves the table closed, but the side still loses its DIY mark.
void GetAllConcDataThread::loadlines()
{
    synchronize([this] {
        if (!iscurrent())
            return;
        DataSet &lines = linetable(thedataset);
        if (lines.isOpen()) {
            // The card builder resumes the display once the new lines are sorted.
            if (!lines.controlsDisabled())
                lines.disableControls();
            lines.close();
        }
    });
    synchronize([this] {
        if (!iscurrent())
            return;
        Form5->ResultSource = withoutside(Form5->ResultSource, kv::datasetside(thedataset));
        DataSet &lines = linetable(thedataset);
        if (textconc.isEmpty())
            return;
        lines.setData(textconc);
        if (lines.isOpen()) {
            lines.setIndexName(QString());
            lines.setLogChanges(false);
            Form5->preparelinefields(thedataset);
        }
    });
}

// Further lines pass through TextConcClientDataSet1 as a staging table: it is closed, loaded, and
// copied row by row onto the side's lines, which stay. Closing comes before the test for an empty
// packet, so rows of an earlier extension do not linger there.
void GetAllConcDataThread::appendlines()
{
    synchronize([this] {
        if (iscurrent() && Form2->TextConcClientDataSet1.isOpen())
            Form2->TextConcClientDataSet1.close();
    });
    if (textconc.isEmpty())
        return;
    synchronize([this] {
        if (iscurrent())
            RequestThread::loadtableresult(Form2->TextConcClientDataSet1, textconc);
    });
    synchronize([this] {
        if (iscurrent())
            appendfurtherlines(linetable(thedataset), Form2->TextConcClientDataSet1);
    });
    synchronize([this] {
        if (iscurrent())
            Form5->preparelinefields(thedataset);
    });
}

void GetAllConcDataThread::appendfurtherlines(DataSet &lines, DataSet &more)
{
    if (!lines.isOpen() || !more.isOpen())
        return;
    if (!lines.controlsDisabled())
        lines.disableControls();
    // With an active index, each posted row would move to its sorted place instead of following
    // the existing lines.
    lines.setIndexName(QString());
    // Only the fields the two tables share are copied. A line the table cannot take is
    // dropped whole and ends the append; the lines before it stay and are still prepared,
    // so the request goes on to its results page.
    for (more.first(); !more.eof(); more.next()) {
        lines.append();
        try {
            lines.copyFieldsFrom(more);
            lines.post();
        } catch (const std::exception &e) {
            lines.cancel();
            const std::string what = e.what();
            // The message is copied and thrown again inside guarded, so that the failure is
            // handled there while this append simply ends with the break.
            kv::system::guarded("GetAllConcDataThread: appending lines", [&what] { throw std::runtime_error(what); });
            break;
        }
    }
    lines.first();
}

// A new search goes through every group: wanted ones are closed and loaded, the rest only closed,
// so that no result of the former search stands beside the new lines. With getwhat 37 (1 + 4 +
// 32), the groups of 4 and 32 are loaded and those of 2, 8, 16, 64 and 256 end up closed; an
// extension with the same bits leaves those five untouched.
void GetAllConcDataThread::loadothertables()
{
    const bool right = rightside(thedataset);
    struct Result {
        DataSet *table;
        const QByteArray *packet;
    };
    auto tables = [right](int bit, const GetAllConcDataThread &t) -> std::vector<Result> {
        TForm2 &h = *Form2;
        switch (bit) {
        case 2:
            return {{right ? &h.PrimingsClientDataSet2 : &h.PrimingsClientDataSet1, &t.primings},
                    {right ? &h.PrimingSummaryClientDataSet2 : &h.PrimingSummaryClientDataSet1, &t.primingsummaries}};
        case 4:
            return {{right ? &h.MWUListClientDataSet2 : &h.MWUListClientDataSet1, &t.mwulist},
                    {right ? &h.MiCollocationsClientDataSet2 : &h.MiCollocationsClientDataSet1, &t.micollocations},
                    {right ? &h.DeltapCollocationsClientDataSet2 : &h.DeltapCollocationsClientDataSet1,
                     &t.deltapcollocations}};
        case 8:
            return {{right ? &h.KeyTagClientDataSet2 : &h.KeyTagClientDataSet1, &t.keytags}};
        case 16:
            return {{right ? &h.SemanticTagsClientDataSet2 : &h.SemanticTagsClientDataSet1, &t.semantictags}};
        case 32:
            return {{right ? &h.CategorySummaryClientDataSet2 : &h.CategorySummaryClientDataSet1, &t.categorysummary}};
        case 64:
            return {{right ? &h.KeyAssocClientDataSet2 : &h.KeyAssocClientDataSet1, &t.keyassoc}};
        // Serves 256, the one bit in the loop below without a case of its own.
        default:
            return {{right ? &h.ClustersClientDataSet2 : &h.ClustersClientDataSet1, &t.clusters}};
        }
    };
    const bool newsearch = isgetmorecommand() == gmcNotGetMore;
    for (int bit : {4, 2, 8, 16, 32, 64, 256}) {
        const bool wanted = getwhat & bit;
        if (!wanted && !newsearch)
            continue; // an extension leaves the tables it did not ask for alone
        synchronize([this, bit, &tables, wanted] {
            if (!iscurrent())
                return;
            for (const Result &r : tables(bit, *this)) {
                if (r.table->isOpen())
                    r.table->close();
                if (wanted)
                    RequestThread::loadtableresult(*r.table, *r.packet);
            }
        });
    }
    if ((getwhat & 32) && !categorysummary.isEmpty())
        synchronize([this, right] {
            if (!iscurrent())
                return;
            qint32 &confirmed = right ? Form5->theconfirmedrightfrequency : Form5->theconfirmedleftfrequency;
            // Set before the search for a row, so that a closed summary, a missing field or no
            // marked row leaves -1 and not the previous search's frequency.
            confirmed = -1;
            DataSet &summary = right ? Form2->CategorySummaryClientDataSet2 : Form2->CategorySummaryClientDataSet1;
            if (!summary.isOpen())
                return;
            const kv::dataset::Field issearchterm = summary.findField(QStringLiteral("issearchterm"));
            const kv::dataset::Field freq = summary.findField(QStringLiteral("cb_freq"));
            if (!issearchterm.isValid() || !freq.isValid())
                return;
            // The two fields read whichever row the cursor is on; the first row with issearchterm
            // 1 decides, and later ones are not read.
            for (summary.first(); !summary.eof(); summary.next())
                if (issearchterm.asInteger() == 1) {
                    confirmed = freq.asInteger();
                    break;
                }
        });
}

// Keeps the side's record from naming a search whose lines did not arrive. Extensions return
// early, because the search they extend is still loaded.
void GetAllConcDataThread::forgetunloadedrequest()
{
    if (!Form5 || isgetmorecommand() != gmcNotGetMore)
        return;
    TForm5 &w = *Form5;
    const bool right = rightside(thedataset);
    QString &db = right ? w.thelastrightdb : w.thelastleftdb;
    QString &command = right ? w.thelastrightcommand : w.thelastleftcommand;
    QString &type = right ? w.thelastrighttype : w.thelastlefttype;
    // All three values must match this request; otherwise a newer search has written the record,
    // and it must stay.
    if (db == thedb && command == concinstructions && type == thecoltype) {
        db.clear();
        command.clear();
        type.clear();
    }
}

void GetAllConcDataThread::afterservererror()
{
    forgetunloadedrequest();
}

void GetAllConcDataThread::afterabandon()
{
    forgetunloadedrequest();
}

void GetAllConcDataThread::finalstep()
{
    // An overtaken request does not move the search state on: it takes back its own record, if
    // still there, and leaves the rest to the base class.
    if (!iscurrent()) {
        forgetunloadedrequest();
        RequestThread::finalstep();
        return;
    }
    TForm5 &w = *Form5;
    // Assigned on every current finish, so an answer without a notice also turns the mark off.
    w.justhadasleepingcorpus = !sleepnotification.isEmpty();
    w.performinglookup = false;
    // The next state is worked out from the present one and the arrival of lines, not set to a
    // fixed value.
    w.lastsearchbutton =
        kv::search::nextrequest(w.lastsearchbutton, {.event = kv::search::RequestEvent::LinesArrived}).next;
}
