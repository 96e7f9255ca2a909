// The DIY clusters on the Brown corpus in the real window, offscreen, with Brown imported through
// the window's folder import and each text's genre as its category: "Get Clusters" with the
// default lengths and with all lengths, "Calculate Clusters" on "the", each click timed to its
// filled page, beside an anchor doing the same counting the plain way (each n-gram's forms
// joined into a string, counted in a hash map); and how soon "Stop Process" ends a run.
//
//   bench_diyclusters [BROWN_TEXT_FOLDER]   (default $KOVAREN_BROWN_TEXT_DIR, else ./brown-text)

#include "benchmain.h"
#include "benchsize.h"
#include "benchtiming.h"
#include "checks.h"
#include "mainwindowfixture.h"

#include "dataset/dataset.h"
#include "ui/buttonbar.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using kv::dataset::DataSet;

namespace {

struct Sentence {
    std::vector<qint32> lex;
    qint32 text = 0;
    std::string category;
};

// The corpus read from the window's tables: sentences of lex ids, and the forms.
struct Plain {
    std::vector<Sentence> sentences;
    std::unordered_map<qint32, std::string> forms;
};

Plain readcorpus(TForm2 &hub)
{
    Plain p;
    DataSet &words = hub.DIYCorpusWordsClientDataSet1;
    for (int r = 0; r < words.recordCount(); ++r)
        p.forms[words.valueAt(r, words.fieldByName(QStringLiteral("lex_id")).index()).toInt()] =
            words.valueAt(r, words.fieldByName(QStringLiteral("lex_form")).index()).toString().toStdString();
    std::map<qint32, std::string> category;
    DataSet &texts = hub.DIYCorpusTextsClientDataSet1;
    for (texts.first(); !texts.eof(); texts.next())
        category[texts.fieldByName(QStringLiteral("idcorpustexts")).asInteger()] =
            texts.fieldByName(QStringLiteral("textcategory")).asString().toStdString();
    DataSet &inst = hub.DIYCorpusWordInstancesClientDataSet1;
    const int lex = inst.fieldByName(QStringLiteral("lex_id")).index(),
              text = inst.fieldByName(QStringLiteral("textid")).index(),
              sent = inst.fieldByName(QStringLiteral("sentenceid")).index();
    std::map<std::pair<qint32, qint32>, std::vector<qint32>> bysentence; // rows in word order already
    for (int r = 0; r < inst.recordCount(); ++r)
        bysentence[{inst.valueAt(r, text).toInt(), inst.valueAt(r, sent).toInt()}].push_back(
            inst.valueAt(r, lex).toInt());
    for (auto &[key, ids] : bysentence)
        p.sentences.push_back({std::move(ids), key.first, category[key.first]});
    return p;
}

// The anchor of "Get Clusters": every n-gram of the lengths, its forms joined, counted by text
// and category in a hash map.
std::size_t anchorcorpus(const Plain &p, int shortest, int minimum)
{
    std::unordered_map<std::string, int> counts;
    for (const Sentence &s : p.sentences)
        for (std::size_t start = 0; start < s.lex.size(); ++start)
            for (std::size_t n = std::size_t(shortest); n <= 8 && start + n <= s.lex.size(); ++n) {
                std::string key = s.category;
                for (std::size_t i = start; i < start + n; ++i)
                    key += ' ' + p.forms.at(s.lex[i]);
                ++counts[key];
            }
    std::size_t kept = 0;
    for (const auto &[key, n] : counts)
        kept += n >= minimum;
    return kept;
}

// The anchor of "Calculate Clusters": the 2- to 5-grams holding each instance, joined and counted
// once per occurrence.
std::size_t anchorword(const Plain &p, qint32 node)
{
    std::unordered_map<std::string, int> counts;
    for (const Sentence &s : p.sentences)
        for (std::size_t at = 0; at < s.lex.size(); ++at) {
            if (s.lex[at] != node)
                continue;
            for (std::size_t n = 2; n <= 5; ++n)
                for (std::size_t start = at + 1 >= n ? at + 1 - n : 0; start <= at && start + n <= s.lex.size();
                     ++start) {
                    // Counted once, from the first instance it holds.
                    if (std::find(s.lex.begin() + std::ptrdiff_t(start), s.lex.begin() + std::ptrdiff_t(at), node) !=
                        s.lex.begin() + std::ptrdiff_t(at))
                        continue;
                    std::string key;
                    for (std::size_t i = start; i < start + n; ++i)
                        key += ' ' + p.forms.at(s.lex[i]);
                    ++counts[key];
                }
        }
    std::size_t kept = 0;
    for (const auto &[key, n] : counts)
        kept += n >= 5;
    return kept;
}

} // namespace

int bench(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KOVAREN_BROWN_TEXT_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("brown-text");
    const qsizetype count = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size();
    if (!kvbench::enoughbrowntexts(count)) {
        std::printf("Brown: no 500 texts in %s (run bench/brown_to_text.py)\n", qPrintable(folder));
        return 0;
    }
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.resize(1400, 900);
    w.show();
    w.DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    w.DIYCategoryEdit1->setText(QStringLiteral("DIY"));
    {
        kv::ui::DialogScript script;
        script.expectDialog(QStringLiteral("FolderDialog1"), choosefolder(QDir(folder).absolutePath()))
            .expectDialog(QStringLiteral("PickDialog1"), [](QDialog *d) {
                d->findChild<QListWidget *>(QStringLiteral("PickDialog1List"))->setCurrentRow(1);
                return int(QDialog::Accepted);
            });
        w.DIYCreateWordlistfromFolderAdvGlowButton->click();
    }
    DataSet &texts = f.hub().DIYCorpusTextsClientDataSet1;
    if (texts.recordCount() != count) {
        std::printf("Brown: the import through the window failed\n");
        return 1;
    }
    for (texts.first(); !texts.eof(); texts.next()) {
        const QString genre = texts.fieldByName(QStringLiteral("filename")).asString().left(2);
        texts.edit();
        texts.fieldByName(QStringLiteral("textcategory")).setString(genre);
        texts.post();
    }
    texts.first();
    const Plain plain = readcorpus(f.hub());
    std::printf("Brown: %d tokens, %zu sentences, 15 categories\n", w.DIYWordlistSummaryLabelTag,
                plain.sentences.size());

    auto rows = [&w] {
        kv::ui::StringGrid *grid = w.SearchHistoryAdvOfficePager2->activePage()->findChild<kv::ui::StringGrid *>();
        grid->repaint();
        return grid->rowCount();
    };
    bool pass = true;
    // "Get Clusters": the first click reads the token stream.
    for (const auto &[element, shortest, limit, name] :
         {std::tuple{3, 5, 5000.0, "default lengths (5-8)"}, std::tuple{0, 3, 8000.0, "all lengths (3-8)"}}) {
        w.AdvPolyList22->element(element)->click();
        int shown = 0;
        const double first = timed([&] {
            w.DIYAllClustersAdvGlowButton->click();
            shown = rows();
        });
        const double again = timed([&] {
            w.DIYAllClustersAdvGlowButton->click();
            shown = rows();
        });
        std::size_t kept = 0;
        const double anchor = timed([&] { kept = anchorcorpus(plain, shortest, 5); });
        pass = pass && first < limit && again < limit;
        std::printf("  Get Clusters, %s, kept separate: %d rows; first %.0f ms, again %.0f ms, limit %.0f ms; "
                    "anchor (joined forms in a hash map, all lengths from %d, %zu clusters) %.0f ms\n",
                    name, shown, first, again, limit, shortest, kept, anchor);
    }

    DataSet &list = f.hub().DIYWordsCloneClientDataSet1;
    list.locate(QStringLiteral("lex_form"), {QStringLiteral("the")});
    const qint32 the = list.fieldByName(QStringLiteral("lex_id")).asInteger();
    int shown = 0;
    const double word = timed([&] {
        w.DIYCalculateClustersAdvGlowButton->click();
        shown = rows();
    });
    std::size_t kept = 0;
    const double wordanchor = timed([&] { kept = anchorword(plain, the); });
    pass = pass && word < 2000;
    std::printf("  Calculate Clusters on \"the\": %d rows; %.0f ms, limit 2000 ms; anchor (joined forms in a hash "
                "map, %zu clusters) %.0f ms\n",
                shown, word, kept, wordanchor);

    // "Stop Process" pressed while each run is under way (once it has run a while): the time until
    // the run has ended.
    for (const auto &[b, after] :
         {std::pair{w.DIYAllClustersAdvGlowButton, 40}, std::pair{w.DIYCalculateClustersAdvGlowButton, 40}}) {
        w.AdvPolyList22->element(0)->click();
        QElapsedTimer sinceclick, sincestop;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!sincestop.isValid() && w.diyrunning && sinceclick.elapsed() >= after) {
                sincestop.start();
                w.CancelWordlistButton->click();
            }
        });
        kvtest::ScriptsEndUnchecked unchecked; // a run over before the press says nothing
        kv::ui::DialogScript script;
        script.expectMessage(QStringLiteral("Operation cancelled."), kv::ui::Ok);
        poll.start();
        sinceclick.start();
        b->click();
        poll.stop();
        const double answered = sincestop.isValid() ? double(sincestop.nsecsElapsed()) / 1e6 : -1;
        pass = pass && answered < 500;
        if (sincestop.isValid())
            std::printf("  Stop Process in %s, pressed after %d ms: ended %.1f ms after the press, limit 500 ms\n",
                        qPrintable(b->text()), after, answered);
        else
            std::printf("  Stop Process in %s: the run ended within %d ms, before the press\n", qPrintable(b->text()),
                        after);
    }
    std::printf("%s\n", pass ? "ok" : "SLOW");
    return 0;
}

int main(int argc, char **argv)
{
    return kvbench::runwindow(argc, argv, bench);
}
