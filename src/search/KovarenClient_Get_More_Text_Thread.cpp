#include "KovarenClient_Get_More_Text_Thread.h"

#include "KovarenClient_Get_Info_For_Sentence_Thread.h"
#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"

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
    if (calledexceptionhandling || thetextblock.isEmpty())
        return;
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
        w.performinglookup = false;
        return;
    }
    // The busy flag stays set until the details have come.
    if (!theinfoforsentencethread)
        theinfoforsentencethread = new InfoforSentenceThread;
    InfoforSentenceThread &info = *theinfoforsentencethread;
    info.thedb = thedb;
    info.thesentenceids = QString::number(w.CurrentCardSentenceID);
    info.thebondlevel = -1;
    passwait(info);
    startfromholder(theinfoforsentencethread);
}

void GetMoreTextThread::afterservererror()
{
    if (Form5)
        Form5->performinglookup = false;
}
