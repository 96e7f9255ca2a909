/*
 * Fetches the details and metadata of one text and puts them on the Text Info tab. callserver
 * fills two packets on the worker, handresults checks both, and the hub tables and the form are
 * then changed inside synchronize. When a request carries an opening block, showopening takes over
 * and changes card, details and metadata in one go. The busy flag is raised before connecting and
 * lowered again after a server error.
 */
#include "KovarenClient_Get_Info_For_Sentence_Thread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"

#include <stdexcept>

InfoforSentenceThread *theinfoforsentencethread = nullptr;

InfoforSentenceThread::InfoforSentenceThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "InfoforSentenceThread")
{}

void InfoforSentenceThread::beforeconnecting()
{
    if (Form5)
        Form5->performinglookup = true;
}

void InfoforSentenceThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    // Both methods share one signature, so a single member pointer picks the LAN or the ordinary
    // variant and the argument list is written once. The last two arguments receive the answer
    // packets.
    auto call = lan ? &TServerMethods1Client::getinfofromsentenceidL : &TServerMethods1Client::getinfofromsentenceid;
    (proxy.*call)(Kvoversioncode, thedb, thesentenceids, thebondlevel, thetextinfo, textmetadata);
}

void InfoforSentenceThread::handresults()
{
    if (calledexceptionhandling || !theconnectionok)
        return;
    // Both read before the Text Info tab changes.
    RequestThread::checkanswer(thetextinfo, QStringLiteral("The text's details"),
                               {{"cb_text_name"},
                                {"cb_datetime_added"},
                                {"cb_text_length", true},
                                {"cb_sentence_count", true},
                                {"cb_paragraph_count", true},
                                {"cb_sampling"},
                                {"cb_text_url"},
                                {"closest_text_type"},
                                {"cb_header"}});
    RequestThread::checkanswer(textmetadata, QStringLiteral("The text's metadata"),
                               {{"metadata_field"}, {"metadata_value"}});
    // A block means the request came from "Show details": card and tab must then change together,
    // so the stepwise path below is skipped.
    if (!opening.block.isEmpty()) {
        synchronize([this] { showopening(); });
        return;
    }
    // The old metadata goes first: if the new packet is empty, nothing reloads this table, and the
    // previous text's metadata would otherwise stay beside the new details. A failing close is
    // swallowed so that the new results still get shown.
    synchronize([] {
        if (Form2 && Form2->GeneralPurposeClientDataSet.isOpen()) {
            try {
                Form2->GeneralPurposeClientDataSet.close();
            } catch (...) {
            }
        }
    });
    if (!thetextinfo.isEmpty()) {
        synchronize([this] {
            if (!Form2 || !Form5)
                return;
            kv::dataset::DataSet &details = Form2->TextConcClientDataSet1;
            RequestThread::loadtableresult(details, thetextinfo);
            if (details.isOpen() && details.recordCount() > 0)
                Form5->filltextinformationpage(details);
        });
    }
    // The details table serves just as a carrier for filling the page, and GetMoreTextThread loads
    // its sentence blocks into the same table, so it is not left open.
    synchronize([] {
        if (Form2 && Form2->TextConcClientDataSet1.isOpen())
            Form2->TextConcClientDataSet1.close();
    });
    if (!textmetadata.isEmpty()) {
        synchronize([this] {
            if (Form2)
                RequestThread::loadtableresult(Form2->GeneralPurposeClientDataSet, textmetadata);
        });
    }
}

void InfoforSentenceThread::showopening()
{
    if (!Form2 || !Form5)
        return;
    TForm5 &w = *Form5;
    TForm2 &hub = *Form2;
    // A private table takes the details first. Whatever throws from here to the metadata read does
    // so before the card or a hub table has been touched.
    kv::dataset::DataSet details(QStringLiteral("text details"));
    if (!thetextinfo.isEmpty())
        details.setData(thetextinfo);
    if (!details.isOpen() || details.isEmpty())
        throw std::runtime_error("The server sent no details of the text.");
    details.checkFieldNames(QStringLiteral("cb_text_name;cb_text_length;cb_sentence_count;cb_paragraph_count;"
                                           "cb_sampling;cb_text_url;closest_text_type;dimension1;dimension2;"
                                           "dimension3;dimension4;dimension5;dimension6;cb_header"));
    // This table is thrown away at the end of the block; loading it proves that the packet can be
    // read before anything on screen changes.
    if (!textmetadata.isEmpty()) {
        kv::dataset::DataSet metadata(QStringLiteral("text metadata"));
        metadata.setData(textmetadata);
    }

    w.CurrentCardDb = opening.db;
    w.CurrentCardHeader = opening.header;
    w.CurrentCardTextID = opening.textid;
    w.CurrentCardTotalSentences = opening.totalsentences;
    w.CurrentCardSentenceNumber = w.CurrentCardOriginalSentenceNumber = 1;
    // One hub table carries two packets in turn, so the order matters: the card must be built from
    // the sentence block before the details replace it.
    kv::dataset::DataSet &table = hub.TextConcClientDataSet1;
    RequestThread::loadtableresult(table, opening.block);
    w.updatecurrentcardfromtextblock(table);
    RequestThread::loadtableresult(table, thetextinfo);
    w.filltextinformationpage(table);
    table.close();
    RequestThread::loadtableresult(hub.GeneralPurposeClientDataSet, textmetadata);
}

void InfoforSentenceThread::finalstep()
{
    RequestThread::finalstep();
    if (Form5)
        Form5->showtextinformationpage();
}

void InfoforSentenceThread::afterservererror()
{
    if (Form5)
        Form5->performinglookup = false;
}
