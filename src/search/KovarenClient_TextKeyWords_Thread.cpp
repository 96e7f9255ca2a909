/*
 * Runs the research tools' server requests, one kind for each value of diyrequesttype, and shows
 * the answers in the results grid. callserver sends the prepared packets, in one call for the
 * simple types and in several for key associates, average collocations and sentence collocations.
 * The answers gather in outkeywords, outkeywords2 and mwus; handresults checks them, loads two hub
 * tables on the main thread, and finalstep fills the grid from there. Long runs poll an atomic
 * copy of the stop button's state, so the worker does not touch the widget.
 */
#include "KovarenClient_TextKeyWords_Thread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "diybatches.h"
#include "researchtoolthreads.h"

#include "dataset/dataset.h"

#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <functional>

using kv::dataset::DataSet;
using kv::dataset::Field;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

TextKeyWordsThread *thetextkeywordsthread = nullptr;

const QString TextKeyWordsThread::incompleteprefix = QStringLiteral("Incomplete results for ");

namespace {

// "Stop Process" as the main thread last saw it: a press disables the button.
std::atomic<bool> stopbuttonenabled{true};

// Mirrors the button's enabled state into stopbuttonenabled. The filter sees the change on the
// main thread, while the worker reads the atomic. The button is the parent and deletes the watcher
// with itself.
class StopButtonWatch : public QObject {
public:
    explicit StopButtonWatch(QPushButton *button) : QObject(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            stopbuttonenabled = static_cast<QWidget *>(watched)->isEnabled();
        // Returning false lets the event go on to the button, which needs it to repaint itself.
        return false;
    }
};

// A private table loaded from a packet, its changes not logged; an empty packet leaves it closed.
void loadprivate(DataSet &table, const QByteArray &packet)
{
    // Callers test isOpen afterwards, because an empty packet is a normal case here and not an
    // error.
    if (packet.isEmpty())
        return;
    table.setData(packet);
    table.setLogChanges(false);
}

// Makes an empty table in memory with the given fields, used to build packets for the server. The
// rows are plain data to send, so no change log is kept for them.
void maketable(DataSet &table, QList<FieldDef> fields)
{
    table.fieldDefs() = std::move(fields);
    table.createDataSet();
    table.setLogChanges(false);
}

// The packet of a table: an empty one for a closed table.
QByteArray packetof(const DataSet &table)
{
    return table.isOpen() ? table.data() : QByteArray();
}

// Runs `each` on every record whose index key is `key`, found by key search on the current index
// (a range would rebuild the table's view for every key).
void forkey(DataSet &table, const Field &keyfield, int key, const std::function<void()> &each)
{
    // The current index must be on the same column as keyfield; otherwise the search and the loop
    // below would look at different values.
    if (!table.findKey({key}))
        return;
    // Equal keys lie next to each other in the index, so the walk ends at the first different key.
    // With keys 3, 7, 7, 9 and key 7, `each` runs twice and the loop stops on 9. `each` must not
    // move this table or change its index.
    for (; !table.eof() && keyfield.asInteger() == key; table.next())
        each();
}

// Appends every row of `from` to `to`, field by field in field order.
void appendbyposition(DataSet &from, DataSet &to)
{
    // Tables of different width are allowed. From three fields into five, the first three are
    // copied and two nulls added; from five into three, the last two are dropped.
    const int fields = std::min(from.fieldCount(), to.fieldCount());
    for (from.first(); !from.eof(); from.next()) {
        QVariantList row;
        row.reserve(to.fieldCount());
        for (int i = 0; i < fields; ++i)
            row << from.field(i).value();
        for (int i = fields; i < to.fieldCount(); ++i)
            row << QVariant();
        to.appendRecord(row);
    }
}

} // namespace

TextKeyWordsThread::TextKeyWordsThread()
    : RequestThread(RequestConnection::SQLConnection1, &TForm5::performinglookup, "TextKeyWordsThread")
{
    followsgeneration = true;
}

void TextKeyWordsThread::watchstopbutton(QPushButton *button)
{
    // The QPointer becomes null when its button is destroyed, so a later button gets its own
    // watcher, while repeated calls with the same button do not stack up filters.
    static QPointer<QPushButton> watched;
    if (!button || watched == button)
        return;
    watched = button;
    new StopButtonWatch(button);
}

void TextKeyWordsThread::beforeconnecting()
{
    if (Form5 && Form5->CancelWordlistButton) {
        watchstopbutton(Form5->CancelWordlistButton);
        // The watcher reports changes only, so the state at the start has to be copied here.
        // Without it, a press from an earlier run would still count as a stop request.
        stopbuttonenabled = Form5->CancelWordlistButton->isEnabled();
    }
}

bool TextKeyWordsThread::stoprequested() const
{
    // True once the button was seen disabled, whether by a press or by other code. The flag is
    // global, so it applies to the request in progress and holds until the button is enabled
    // again.
    return !stopbuttonenabled;
}

void TextKeyWordsThread::setprogress(int maximum, int position)
{
    synchronize([maximum, position] {
        if (QProgressBar *bar = Form5 ? Form5->ProgressTabAdvSmoothProgressBar2 : nullptr) {
            // A maximum of 0 would put a Qt progress bar into its busy animation, so an empty
            // table gives 1 instead. The position is cut to the maximum: 12 of 10 shows as 10.
            bar->setMaximum(std::max(1, maximum));
            bar->setValue(std::min(position, bar->maximum()));
        }
    });
}

void TextKeyWordsThread::setprogressposition(int position)
{
    synchronize([position] {
        if (QProgressBar *bar = Form5 ? Form5->ProgressTabAdvSmoothProgressBar2 : nullptr)
            bar->setValue(std::min(position, bar->maximum()));
    });
}

void TextKeyWordsThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    // Set before the call, so handresults and finalstep can tell a request that reached the server
    // step from one that never got a connection. The default branch takes it back.
    m_called = true;
    using C = TServerMethods1Client;
    switch (diyrequesttype) {
    case 0: {
        auto call = lan ? &C::getkeywordsforadatasetL : &C::getkeywordsforadataset;
        outkeywords = (proxy.*call)(Kvoversioncode, thedb, totalwordcount, theitemlist);
        break;
    }
    case 1:
        // Type 1 has two uses: with a node it looks for the words that are key in the same texts
        // as the node, without one it makes a single call over the whole dataset.
        if (nodeforassociates > 0) {
            keyassociates(proxy, lan);
        } else {
            auto call = lan ? &C::getkeykeywordsforadatasetL : &C::getkeykeywordsforadataset;
            outkeywords = (proxy.*call)(Kvoversioncode, thedb, thewordcountlist, theitemlist, theinstanceslist);
        }
        break;
    case 2: {
        auto call = lan ? &C::getwordliststatsforadatasetL : &C::getwordliststatsforadataset;
        outkeywords = (proxy.*call)(Kvoversioncode, thedb, totalwordcount, theitemlist);
        break;
    }
    case 3:
        averagecollocations(proxy, lan);
        break;
    case 4: {
        auto call = lan ? &C::getmatchingclustersforadatasetL : &C::getmatchingclustersforadataset;
        // For this type nodeforassociates carries the node whose clusters are wanted, not a node
        // for key associates.
        outkeywords = (proxy.*call)(Kvoversioncode, thedb, nodeforassociates, totalwordcount, theitemlist);
        break;
    }
    case 8: {
        // The one type that fills outkeywords2: both datasets go in one call, and the reference's
        // figures come back in the second packet.
        auto call = lan ? &C::getwordliststatsfortwodatasetstogetherL : &C::getwordliststatsfortwodatasetstogether;
        (proxy.*call)(Kvoversioncode, thedb, totalwordcount, totalrefwordcount, theitemlist, theitemlist2, outkeywords,
                      outkeywords2);
        break;
    }
    case 11:
        sentencemwus(proxy, lan);
        break;
    default:
        m_called = false; // a type nobody sends: nothing to show
        break;
    }
}

// Works in two calls. The first sends just the node and its instances and returns the texts where
// it is key; the second sends the other words of those texts and returns their key keywords. If
// the node is 7 and text 3 holds the words 7, 12 and 15, the second call carries 12 and 15 for
// text 3.
void TextKeyWordsThread::keyassociates(TServerMethods1Client &proxy, bool lan)
{
    using C = TServerMethods1Client;
    DataSet lexicon, instances, requestlexicon, requestinstances, texts;
    loadprivate(lexicon, theitemlist);
    loadprivate(instances, theinstanceslist);
    maketable(requestlexicon,
              {{QStringLiteral("lex_id"), FieldType::Int32}, {QStringLiteral("lex_form"), FieldType::String, 45}});
    maketable(requestinstances, {{QStringLiteral("lex_id"), FieldType::Int32},
                                 {QStringLiteral("textid"), FieldType::Int32},
                                 {QStringLiteral("lex_freq"), FieldType::Int32}});
    // The node alone first: the texts in which it is key.
    if (lexicon.isOpen()) {
        lexicon.addIndex(QStringLiteral("bylexid"), QStringLiteral("lex_id"));
        lexicon.setIndexName(QStringLiteral("bylexid"));
        const Field form = lexicon.fieldByName(QStringLiteral("lex_form"));
        forkey(lexicon, lexicon.fieldByName(QStringLiteral("lex_id")), nodeforassociates, [&] {
            requestlexicon.appendRecord({nodeforassociates, form.asString()});
        });
    }
    if (instances.isOpen()) {
        instances.addIndex(QStringLiteral("bylexid"), QStringLiteral("lex_id"));
        instances.setIndexName(QStringLiteral("bylexid"));
        const Field text = instances.fieldByName(QStringLiteral("textid"));
        const Field freq = instances.fieldByName(QStringLiteral("lex_freq"));
        forkey(instances, instances.fieldByName(QStringLiteral("lex_id")), nodeforassociates, [&] {
            requestinstances.appendRecord({nodeforassociates, text.asInteger(), freq.asInteger()});
        });
    }
    auto textlist = lan ? &C::gettextlistwherewordiskeyinadatasetL : &C::gettextlistwherewordiskeyinadataset;
    outkeywords =
        (proxy.*textlist)(Kvoversioncode, thedb, thewordcountlist, requestlexicon.data(), requestinstances.data());
    // The node is key in no text, so there is nothing to ask next. The empty packet makes
    // handresults close the result tables.
    if (outkeywords.isEmpty())
        return;

    // Then every other word of those texts.
    loadprivate(texts, outkeywords);
    if (!texts.isOpen())
        return;
    // The two request tables are used again, so the node's own rows must go before the second list
    // is built.
    requestlexicon.emptyDataSet();
    requestinstances.emptyDataSet();
    // This index serves the duplicate check below, which searches requestlexicon by lex_id while
    // rows are being added to it.
    requestlexicon.addIndex(QStringLiteral("bylexid"), QStringLiteral("lex_id"));
    requestlexicon.setIndexName(QStringLiteral("bylexid"));
    if (instances.isOpen() && lexicon.isOpen()) {
        // The first pass needed the instances by word; this one needs them by text, so the current
        // index is switched.
        instances.addIndex(QStringLiteral("bytextid"), QStringLiteral("textid"));
        instances.setIndexName(QStringLiteral("bytextid"));
        const Field lexid = instances.fieldByName(QStringLiteral("lex_id"));
        const Field text = instances.fieldByName(QStringLiteral("textid"));
        const Field freq = instances.fieldByName(QStringLiteral("lex_freq"));
        const Field form = lexicon.fieldByName(QStringLiteral("lex_form"));
        const Field answertext = texts.fieldByName(QStringLiteral("textid"));
        for (texts.first(); !texts.eof(); texts.next())
            forkey(instances, text, answertext.asInteger(), [&] {
                const int id = lexid.asInteger();
                // The node would be key in each of these texts by the way they were chosen, so it
                // is left out of its own associates.
                if (id == nodeforassociates)
                    return;
                requestinstances.appendRecord({id, text.asInteger(), freq.asInteger()});
                // A word found in several texts gets one instance row per text but a single
                // lexicon row. The second search also moves lexicon to the word's record, which is
                // where form is then read from; swapping the two searches would be harmless,
                // dropping the second would send the wrong form.
                if (!requestlexicon.findKey({id}) && lexicon.findKey({id}))
                    requestlexicon.appendRecord({id, form.asString()});
            });
    }
    auto keykeywords = lan ? &C::getkeykeywordsforadatasetL : &C::getkeykeywordsforadataset;
    outkeywords =
        (proxy.*keykeywords)(Kvoversioncode, thedb, thewordcountlist, requestlexicon.data(), requestinstances.data());
}

// Sends word pairs and their positions in batches and lets the server build up one running result.
// Each pair goes into the same batch as all its instances, and the answer to one call is an
// argument of the next, so the calls cannot be reordered or run side by side.
void TextKeyWordsThread::averagecollocations(TServerMethods1Client &proxy, bool lan)
{
    using C = TServerMethods1Client;
    auto call = lan ? &C::getaveragemwustatsforadataset2L : &C::getaveragemwustatsforadataset2;
    DataSet pairs, instances, batchpairs, batchinstances;
    loadprivate(pairs, theitemlist);
    loadprivate(instances, theinstanceslist);
    maketable(batchpairs, {{QStringLiteral("lex_form1"), FieldType::String, 45},
                           {QStringLiteral("lex_form2"), FieldType::String, 45},
                           {QStringLiteral("pair_id"), FieldType::Int32}});
    maketable(batchinstances, {{QStringLiteral("pair_id"), FieldType::Int32},
                               {QStringLiteral("textid"), FieldType::Int32},
                               {QStringLiteral("col_position"), FieldType::UInt8}});
    // Before the first batch the running packet is the word count list; from the second call on it
    // is the previous answer, and firstloop tells the server which of the two it gets.
    QByteArray running = thewordcountlist;
    if (pairs.isOpen() && instances.isOpen()) {
        // The index on the instances lets forkey find a pair's rows; the one on the pairs fixes
        // the order in which they are sent.
        for (DataSet *t : {&pairs, &instances}) {
            t->addIndex(QStringLiteral("bypairid"), QStringLiteral("pair_id"));
            t->setIndexName(QStringLiteral("bypairid"));
        }
        // Progress counts instances, not pairs, since pairs can differ widely in how many they
        // have. The counter starts at 1, so after ten instances it stands at 11, and
        // setprogressposition cuts it at the end.
        setprogress(instances.recordCount(), 1);
        const Field form1 = pairs.fieldByName(QStringLiteral("lex_form1"));
        const Field form2 = pairs.fieldByName(QStringLiteral("lex_form2"));
        const Field pairid = pairs.fieldByName(QStringLiteral("pair_id"));
        const Field text = instances.fieldByName(QStringLiteral("textid"));
        const Field position = instances.fieldByName(QStringLiteral("col_position"));
        const Field instancepair = instances.fieldByName(QStringLiteral("pair_id"));
        int counter = 1;
        int batchpaircount = 0, batchinstancecount = 0;
        bool firstloop = true;
        for (pairs.first(); !pairs.eof();) {
            const int id = pairid.asInteger();
            batchpairs.appendRecord({form1.asString(), form2.asString(), id});
            ++batchpaircount;
            forkey(instances, instancepair, id, [&] {
                batchinstances.appendRecord({id, text.asInteger(), position.asInteger()});
                ++batchinstancecount;
                ++counter;
            });
            // The step comes before the test so that eof is already known for the pair just added.
            // With three pairs that do not fill a batch, the third step reaches the end and all
            // three are sent together.
            pairs.next();
            if (kv::search::pairbatchfull(batchpaircount, batchinstancecount) || pairs.eof()) {
                setprogressposition(counter);
                // The running result goes back with the next batch.
                running =
                    (proxy.*call)(Kvoversioncode, thedb, firstloop, running, batchpairs.data(), batchinstances.data());
                // Both tables are emptied together with their counts; rows left behind would be
                // sent, and counted by the server, a second time.
                batchpairs.emptyDataSet();
                batchinstances.emptyDataSet();
                batchpaircount = batchinstancecount = 0;
                firstloop = false;
            }
            // Tested after each pair, so a long gathering phase can be left early. A call already
            // under way is not interrupted.
            if (stoprequested())
                break; // what was gathered since the last batch is not sent
        }
    }
    outkeywords = running;
    // The main thread looks at the button itself. Still enabled means nobody stopped the run, and
    // it is disabled now because there is nothing left to stop. Otherwise the heading gets the
    // incomplete prefix, once, however often this is reached with the same text.
    synchronize([this] {
        QPushButton *stop = Form5 ? Form5->CancelWordlistButton : nullptr;
        if (stop && stop->isEnabled())
            stop->setEnabled(false); // the run is complete
        else if (!thetooldisplay.contains(incompleteprefix))
            thetooldisplay.prepend(incompleteprefix);
    });
}

// Sends the sentences in batches and joins the answers into mwus, while outkeywords holds the
// score ranges fetched first. The two packets end up in separate hub tables.
void TextKeyWordsThread::sentencemwus(TServerMethods1Client &proxy, bool lan)
{
    using C = TServerMethods1Client;
    auto ranges = lan ? &C::getcollocationscorerangesL : &C::getcollocationscoreranges;
    auto call = lan ? &C::getmwuforasentenceL : &C::getmwuforasentence;
    outkeywords = (proxy.*ranges)(Kvoversioncode, thedb);

    DataSet words, merged, scratch;
    loadprivate(words, theitemlist);
    if (!words.isOpen())
        return;
    // The batcher is fed word by word, so the words must come in sentence order and, within a
    // sentence, in word order.
    words.addIndex(QStringLiteral("bysentandword"), QStringLiteral("sentencenum;wordnum"));
    words.setIndexName(QStringLiteral("bysentandword"));
    const int total = words.recordCount();
    setprogress(total, 1);
    const Field sentence = words.fieldByName(QStringLiteral("sentencenum"));
    const Field form = words.fieldByName(QStringLiteral("lex_form"));

    auto send = [&](const kv::search::SentenceBatch &batch) {
        const QByteArray answer =
            (proxy.*call)(Kvoversioncode, thedb, batch.sentencenum, batch.isfollowon, batch.moretofollow, batch.text());
        if (answer.isEmpty())
            return; // nothing found in this batch
        // The first answer that is not empty becomes the merged table and so fixes its fields.
        // Later answers are appended by position, which relies on the server sending the same
        // field order each time.
        if (!merged.isOpen()) {
            loadprivate(merged, answer);
            return;
        }
        // scratch is used for each later answer, and loadprivate leaves a table untouched when the
        // packet is empty, so it is closed before the next load.
        scratch.close();
        loadprivate(scratch, answer);
        if (scratch.isOpen())
            appendbyposition(scratch, merged);
    };

    kv::search::SentenceBatcher batcher;
    bool stopped = false;
    for (words.first(); !words.eof() && !stopped; words.next()) {
        // Most of the gathering happens inside the batcher: add hands out a batch when one is
        // ready to send and otherwise nothing. Progress and the stop button are looked at just
        // after a send.
        if (std::optional<kv::search::SentenceBatch> batch = batcher.add(sentence.asInteger(), form.asString())) {
            send(*batch);
            setprogressposition(words.recNo());
            stopped = stoprequested();
        }
    }
    // A stopped run still sends the batch in hand.
    if (std::optional<kv::search::SentenceBatch> last = batcher.finish())
        send(*last);
    setprogressposition(total);
    // If no batch found anything, merged was never opened and mwus becomes an empty packet.
    mwus = packetof(merged);
}

// Checks the packets against the fields expected for each type, before handresults changes a hub
// table. An exception here leaves the tables as they were.
void TextKeyWordsThread::checkresults() const
{
    switch (diyrequesttype) {
    case 0:
    // Types 0 and 2 share one check because both answers are keyword comparisons; type 8 makes the
    // same check twice, for the dataset and its reference.
    case 2:
        checkkeywordcomparison(outkeywords, QStringLiteral("The key words"));
        break;
    case 8:
        checkkeywordcomparison(outkeywords, QStringLiteral("The word list statistics"));
        checkkeywordcomparison(outkeywords2, QStringLiteral("The reference's word list statistics"));
        break;
    case 1:
        RequestThread::checkanswer(outkeywords, QStringLiteral("The key keywords"),
                                   {{"Keyword"}, {"Text_Count", true}, {"Proportion", true}});
        break;
    case 3:
        RequestThread::checkanswer(outkeywords, QStringLiteral("The texts' collocation scores"),
                                   {{"idcorpustexts", true},
                                    {"filename"},
                                    {"count_fullwindow", true},
                                    {"sum_tscore", true},
                                    {"sum_mi3score", true},
                                    {"sum_dicescore", true},
                                    {"sum_deltap", true},
                                    {"sum_deltaplrrl", true},
                                    {"sum_ll", true}});
        break;
    case 11:
        RequestThread::checkanswer(outkeywords, QStringLiteral("The collocation score ranges"),
                                   {{"cb_slice", true},
                                    {"tscore", true},
                                    {"mi3score", true},
                                    {"dicescore", true},
                                    {"deltap", true},
                                    {"deltaplr", true},
                                    {"ll", true}});
        RequestThread::checkanswer(mwus, QStringLiteral("The sentences' collocations"));
        break;
    default: // shown field by field, as they come
        RequestThread::checkanswer(outkeywords, QStringLiteral("The results"));
        RequestThread::checkanswer(mwus, QStringLiteral("The collocations"));
        break;
    }
}

void TextKeyWordsThread::handresults()
{
    // Without a call the packets are empty because nothing was asked, not because nothing was
    // found, so the tables of the previous run must not be closed.
    if (!m_called || calledexceptionhandling)
        return;
    checkresults();
    synchronize([this] {
        if (!Form2)
            return;
        DataSet &words = Form2->KeyWordClientDataSet;
        DataSet &units = Form2->KeyMWUClientDataSet;
        // The main packet decides: if it is empty both tables are closed, even when a second
        // packet has come.
        if (outkeywords.isEmpty()) {
            for (DataSet *t : {&words, &units})
                if (t->isOpen())
                    t->close();
            return;
        }
        RequestThread::loadtableresult(words, outkeywords);
        // Types with a single result leave this table closed, so the units of an earlier run
        // cannot appear beside the new words.
        if (units.isOpen())
            units.close();
        // The second table holds sentence collocations for type 11 and the reference's word list
        // statistics for type 8.
        if (diyrequesttype == 11)
            RequestThread::loadtableresult(units, mwus);
        else if (diyrequesttype == 8)
            RequestThread::loadtableresult(units, outkeywords2);
    });
}

void TextKeyWordsThread::finalstep()
{
    RequestThread::finalstep();
    // Without a call (the connection could not be opened) the wait's end leaves its page.
    if (!Form5 || !m_called)
        return;
    endhandedwait(true);
    // Runs last, since the grid is to be filled after handresults has loaded the tables. The
    // display text may by now carry the incomplete prefix added in averagecollocations.
    Form5->populateresearchtoolsresultsgrid(thetooltype, thetooldisplay, thetooldisplay2);
}
