// The average collocation request of the DIY batch requests on 50 Brown texts as a DIY corpus,
// in the real main window against the loopback server: the batches sent, the client's time
// with a server that answers at once, the whole time with the server computing its answers
// over the Brown corpus, and the process's memory at each batch (it should stay flat). Beside
// it, as the anchor, the same batches cut and written as packets by a plain loop.
//
// bench_textkeywords [TEXTS]   (default 50; the Brown corpus the tests use must be installed)

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "diybenchcorpus.h"
#include "onlinewindow.h"

#include "KovarenClient_TextKeyWords_Thread.h"
#include "corpus.h"
#include "diybatches.h"

#include "dataset/dataset.h"
#include "ui/pager.h"

#include <QApplication>
#include <QFile>
#include <QMutex>
#include <QPushButton>

#include <cstdio>
#include <map>

namespace {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

// The second number in statm is the count of resident pages, taken here as 4096 bytes each: 25600
// pages give 100 MB. If the file cannot be read the result is 0.
double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024 * 1024) : 0;
}

// The three packets are whole data sets in their transfer form. The counts are kept beside them so
// that they can be printed without unpacking.
struct Request {
    QByteArray pairs, instances, texts;
    int pairCount = 0, instanceCount = 0;
};

// State 3's packets, as the launcher makes them from the DIY tables.
Request requestof(DIYBenchCorpus &c)
{
    Request r;
    // Only the three columns the request needs are copied into a set of their own, so other
    // columns of the DIY table are not sent.
    DataSet pairs;
    pairs.fieldDefs() = {{QStringLiteral("lex_form1"), FieldType::WideString, 90},
                         {QStringLiteral("lex_form2"), FieldType::WideString, 90},
                         {QStringLiteral("pair_id"), FieldType::Int32}};
    pairs.createDataSet();
    pairs.setLogChanges(false);
    for (c.pairs.first(); !c.pairs.eof(); c.pairs.next())
        pairs.appendRecord({c.pairs.fieldByName(QStringLiteral("lex_form1")).asString(),
                            c.pairs.fieldByName(QStringLiteral("lex_form2")).asString(),
                            c.pairs.fieldByName(QStringLiteral("pair_id")).asInteger()});
    DataSet texts;
    texts.fieldDefs() = {
        {QStringLiteral("idcorpustexts"), FieldType::Int32},   {QStringLiteral("filename"), FieldType::String, 200},
        {QStringLiteral("sum_tscore"), FieldType::Float},      {QStringLiteral("sum_mi3score"), FieldType::Float},
        {QStringLiteral("sum_dicescore"), FieldType::Float},   {QStringLiteral("sum_deltap"), FieldType::Float},
        {QStringLiteral("sum_deltaplrrl"), FieldType::Float},  {QStringLiteral("sum_ll"), FieldType::Float},
        {QStringLiteral("count_fullwindow"), FieldType::Int32}};
    texts.createDataSet();
    texts.setLogChanges(false);
    // Only the id and the file name come from the corpus. The six score sums and the window count
    // start at zero.
    for (c.texts.first(); !c.texts.eof(); c.texts.next())
        texts.appendRecord({c.texts.fieldByName(QStringLiteral("idcorpustexts")).asInteger(),
                            c.texts.fieldByName(QStringLiteral("filename")).asString(), 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                            0});
    r.pairs = pairs.data();
    r.texts = texts.data();
    // Unlike the pairs and texts, the instances are sent with the DIY table's own layout;
    // anchorbatches reads them by column position.
    r.instances = c.pairInstances.data();
    r.pairCount = pairs.recordCount();
    r.instanceCount = c.pairInstances.recordCount();
    return r;
}

// The anchor: the same batches cut by a plain loop over instances grouped by pair, each
// written as its two packets.
int anchorbatches(const Request &r)
{
    DataSet pairs, instances;
    pairs.setData(r.pairs);
    instances.setData(r.instances);
    // Instances grouped by pair id, each as text id and position. The columns are read as 0, 1 and
    // 2, so this relies on their order in the packet.
    std::map<int, std::vector<std::pair<int, int>>> bypair;
    for (instances.first(); !instances.eof(); instances.next())
        bypair[instances.field(0).asInteger()].push_back(
            {instances.field(1).asInteger(), instances.field(2).asInteger()});
    DataSet bp, bi;
    bp.fieldDefs() = {{QStringLiteral("lex_form1"), FieldType::String, 45},
                      {QStringLiteral("lex_form2"), FieldType::String, 45},
                      {QStringLiteral("pair_id"), FieldType::Int32}};
    bi.fieldDefs() = {{QStringLiteral("pair_id"), FieldType::Int32},
                      {QStringLiteral("textid"), FieldType::Int32},
                      {QStringLiteral("col_position"), FieldType::UInt8}};
    bp.createDataSet();
    bi.createDataSet();
    // Turned off before the first append, so the batch packets hold rows without a change log.
    bp.setLogChanges(false);
    bi.setLogChanges(false);
    int batches = 0, np = 0, ni = 0;
    qint64 bytes = 0;
    pairs.setIndexFieldNames(QStringLiteral("pair_id"));
    // The loop header does not advance the set. The step is made in the body, before the batch
    // test, so that eof() there already tells whether the pair just added was the last.
    for (pairs.first(); !pairs.eof();) {
        const int id = pairs.field(2).asInteger();
        bp.appendRecord({pairs.field(0).asString(), pairs.field(1).asString(), id});
        ++np;
        // All instances of a pair go into the batch that holds the pair; the limit is tested only
        // afterwards, so a pair is never split over two batches. A pair without instances is still
        // sent and counted.
        for (const auto &[text, pos] : bypair[id]) {
            bi.appendRecord({id, text, pos});
            ++ni;
        }
        pairs.next();
        // The same limit function from diybatches.h decides the cut, and the end of the pairs
        // closes the last batch even when it is not full.
        if (kv::search::pairbatchfull(np, ni) || pairs.eof()) {
            bytes += bp.data().size() + bi.data().size();
            bp.emptyDataSet();
            bi.emptyDataSet();
            // The counts describe the two sets just emptied, so they have to be reset together
            // with them.
            np = ni = 0;
            ++batches;
        }
    }
    return bytes > 0 ? batches : 0;
}

} // namespace

int bench(int argc, char **argv)
{
    // Line buffering makes each result line appear as it is printed, also when the output goes to
    // a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // An argument that is not a number converts to 0, and then no text is imported.
    const int textcount = argc > 1 ? QByteArray(argv[1]).toInt() : kvbench::sized(50, 4);
    const QString folder = kvtest::Corpus::brownFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "bench_textkeywords: the Brown corpus is not installed (scripts/setup.sh installs it)\n");
        return 1;
    }
    // The DIY corpus: the first Brown texts, imported by the program's own builder.
    DIYBenchCorpus diy;
    {
        // The block releases the loaded Brown texts and the builder before any memory reading is
        // taken; only the tables in diy live on.
        const kvtest::Corpus brown = kvtest::Corpus::loadBrown(folder);
        const auto settings = kv::diy::DIYTokeniserSettings::defaults();
        kv::diy::DIYCorpusBuilder b(diy.tables(), nullptr, true, settings, 0, 7);
        for (int t = 0; t < textcount && t < brown.texts().size(); ++t) {
            const kvtest::CorpusText &text = brown.texts()[t];
            QString body;
            int paragraph = 0;
            for (int s = text.firstSentence; s < text.firstSentence + text.sentenceCount; ++s) {
                const kvtest::CorpusSentence &x = brown.sentences()[s];
                // A change of paragraph number becomes a blank line and other sentences are joined
                // by a space, so the builder receives plain running text with its paragraphs
                // marked.
                body += x.paragraph != paragraph ? QStringLiteral("\n\n") : QStringLiteral(" ");
                paragraph = x.paragraph;
                body += x.string;
            }
            // Category numbers start at 1, the list at 0.
            b.addtext(text.title + QStringLiteral(".txt"), body, brown.categories()[text.category - 1].name);
        }
        // Indexing comes once, after the last text, and the token count is read while the builder
        // still exists.
        b.index();
        b.finish();
        diy.tokens = b.tokencount();
    }
    const Request r = requestof(diy);
    std::printf("DIY corpus: %d Brown texts, %lld tokens, %d pairs, %d pair instances\n", textcount, qint64(diy.tokens),
                r.pairCount, r.instanceCount);

    kvtest::CorpusServer &server = loopbackserver(true);
    OnlineWindowFixture f;
    TForm5 &w = f.window();
    const QString db = QStringLiteral("db:brown");

    QMutex mutex;
    // Filled from the server's callback and read by bench, hence the mutex.
    std::vector<double> memory; // at each batch's arrival
    // Sends the whole request once and returns its time. With instant set, every call is answered
    // with the unchanged texts packet, so the server's computing drops out; otherwise the server
    // works out its answers. Both ways leave one memory reading per call.
    auto run = [&](bool instant) {
        kvtest::MethodBehaviour b;
        if (instant)
            b.answer = QVariantList{r.texts};
        b.alter = [&](QVariantList &) {
            QMutexLocker lock(&mutex);
            memory.push_back(residentMegabytes());
        };
        server.setBehaviour(QStringLiteral("getaveragemwustatsforadataset2"), b);
        // Each run starts an empty list, so a caller that wants the readings must copy them before
        // the next run.
        memory.clear();
        // Set before the thread starts, because the waiting loop below treats a false value as the
        // end of the request.
        w.performinglookup = true;
        w.CancelWordlistButton->setEnabled(true);
        w.allowmaintabchanges = true;
        w.MainOfficePager->setActivePage(w.ProgressTabAdvOfficePage);
        // Created suspended, so all the request's fields are in place before the thread can read
        // them.
        TextKeyWordsThread &t = createsuspended(thetextkeywordsthread);
        t.diyrequesttype = 3;
        t.thetooltype = 14;
        t.thedb = db;
        t.thetooldisplay = QStringLiteral("Average MI and LL scores");
        t.theitemlist = r.pairs;
        t.theinstanceslist = r.instances;
        t.thewordcountlist = r.texts;
        return timed([&] {
            startfromholder(thetextkeywordsthread);
            // Waits until the window has cleared its flag and no request thread is left; either
            // alone could come first. Events are handled meanwhile, so the window keeps working on
            // this thread.
            while (w.performinglookup || RequestThread::count() > 0)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        });
    };

    // The plain loop runs twice, once for its time and once for its count. The time includes
    // unpacking the packets.
    const double anchorms = timed([&] { anchorbatches(r); });
    const int batches = anchorbatches(r);
    const double clientms = run(true);
    // Copied now, since the second run clears the list.
    const std::vector<double> instantmemory = memory;
    const double totalms = run(false);
    // Held to the end of the function, as the readings are used in the lines that follow. The
    // count printed first is that of the second run, to be compared with the plain loop's.
    QMutexLocker lock(&mutex);
    std::printf("batches sent: %zu (the plain loop cuts %d)\n", memory.size(), batches);
    std::printf("%-44s %10.0f ms\n", "client, server answering at once", clientms);
    std::printf("%-44s %10.0f ms\n", "anchor: the same batches cut by a plain loop", anchorms);
    std::printf("%-44s %10.0f ms\n", "total, the server computing over Brown", totalms);
    // The middle is the element at half the size, so of 5 readings the third. An empty list prints
    // nothing.
    auto band = [](const std::vector<double> &m) {
        if (m.empty())
            return;
        std::printf("  memory at batch 1: %.0f MB, at the middle batch: %.0f MB, at the last: %.0f MB\n", m.front(),
                    m[m.size() / 2], m.back());
    };
    band(instantmemory);
    band(memory);
    // Only the client's own time is judged; the total depends on the server's computing and is
    // just printed.
    const bool within = clientms < 2000;
    std::printf("client time under 2 s: %s\n", within ? "yes" : "NO");
    return kvbench::verdict(within);
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
