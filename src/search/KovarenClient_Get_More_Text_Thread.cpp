/*
 * Fetches a block of sentences from a text and updates the expanded card from it. For an ordinary
 * sentence, handresults loads the block into a hub table, updates the card and closes the table.
 * For sentence -1 the block is kept in opening instead, and finalstep hands it to
 * InfoforSentenceThread, which shows it together with the text's details. The busy flag therefore
 * outlives this request in the second case.
 */
#include "KovarenClient_Get_More_Text_Thread.h"

#include "KovarenClient_Get_Info_For_Sentence_Thread.h"
#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"

#include <utility>

GetMoreTextThread *thegetmoretextthread = nullptr;

GetMoreTextThread::GetMoreTextThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "GetMoreTextThread")
{}

void GetMoreTextThread::beforeconnecting()
{
    if (Form5)
        Form5->performinglookup = true;
}

void GetMoreTextThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    // The server lets only the home network read on through a text.
    if (lan)
        thetextblock = proxy.getmoresourcetextL(Kvoversioncode, thedb, thetextid, thesentenceid);
}

void GetMoreTextThread::handresults()
{
    // This also covers requests from outside the home network: callserver makes no call there, so
    // the block is empty and the card stays as it is.
    if (calledexceptionhandling || thetextblock.isEmpty())
        return;
    if (thesentenceid == -1) {
        // The card waits for the text's details; only the block is read here.
        synchronize([this] {
            kv::dataset::DataSet block(QStringLiteral("text opening"));
            block.setData(thetextblock);
            block.checkFieldNames(QStringLiteral("idcb_corpus_sentences;cb_sentence_string;cb_sentence_number"));
            // With no rows m_cardupdated stays unset, and finalstep then lowers the busy flag
            // without asking for details.
            if (block.isEmpty())
                return;
            block.first();
            opening.sentenceid = kv::dataset::fieldInteger(block, "idcb_corpus_sentences");
            // The raw packet is kept, not the table, because showopening loads it again once the
            // details have arrived.
            opening.block = thetextblock;
            m_cardupdated = true;
        });
        return;
    }
    synchronize([this] {
        if (Form2)
            RequestThread::loadtableresult(Form2->TextConcClientDataSet1, thetextblock);
    });
    synchronize([this] {
        if (!Form2 || !Form5)
            return;
        kv::dataset::DataSet &block = Form2->TextConcClientDataSet1;
        if (block.isOpen() && block.recordCount() > 0) {
            Form5->updatecurrentcardfromtextblock(block);
            m_cardupdated = true;
        }
    });
    synchronize([] {
        if (Form2 && Form2->TextConcClientDataSet1.isOpen())
            Form2->TextConcClientDataSet1.close();
    });
}

void GetMoreTextThread::finalstep()
{
    if (!Form5)
        return;
    TForm5 &w = *Form5;
    // Without a card from the server the details would be those of another text.
    if (thesentenceid != -1 || !m_cardupdated) {
        // RequestThread::finalstep is not called in this override, so the flag raised in
        // beforeconnecting is lowered here by hand.
        w.performinglookup = false;
        return;
    }
    // The busy flag stays set until the details have come.
    if (!theinfoforsentencethread)
        theinfoforsentencethread = new InfoforSentenceThread;
    // The holder may still point to an object from an earlier request, so each input is set anew,
    // and before the start, since the request reads them from its own steps.
    InfoforSentenceThread &info = *theinfoforsentencethread;
    info.thedb = thedb;
    info.thesentenceids = QString::number(opening.sentenceid);
    info.thebondlevel = -1;
    // The block moves to the details request without a copy; sentenceid was read from opening
    // beforehand.
    info.opening = std::move(opening);
    passwait(info);
    startfromholder(theinfoforsentencethread);
}

void GetMoreTextThread::afterservererror()
{
    if (Form5)
        Form5->performinglookup = false;
}
