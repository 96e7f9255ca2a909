// The Graphs page's Mark buttons in the real window against the loopback server: the ticked
// lines are the ones the unticked features leave, counted from the line packet the server sent.

#include "onlinewindow.h"
#include "primingfeatures.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/checklist.h"
#include "ui/pager.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QMutex>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

using kv::dataset::DataSet;

namespace {

const QString kConc = QStringLiteral("getallconcordancedata2");

struct SentPackets {
    QMutex lock;
    QList<QByteArray> packets;
};

// The feature counts of a packet's lines: entry 0 the lines, k those with feature k; `ends`
// counts the lines with a word in the first or last third or fifth of its sentence.
featurearrayset featurelines(const QByteArray &packet, int *ends = nullptr)
{
    DataSet lines;
    lines.setData(packet);
    kv::concordance::PrimingCounts counts;
    kv::concordance::LineFeatureValues values{};
    for (lines.first(); !lines.eof(); lines.next()) {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = int(std::nearbyint(
                lines.fieldByName(QString::fromLatin1(kv::concordance::kLineFeatureFields[i])).asFloat()));
        kv::concordance::CountLineFeatures(counts, kv::Side::Left, false, values);
        static constexpr int kEnds[] = {17, 18, 19, 20};
        if (ends)
            *ends += int(std::any_of(std::begin(kEnds), std::end(kEnds), [&values](int k) {
                return kv::concordance::TestPrimingFeatureForNode(k, values);
            }));
    }
    return counts.leftallfeatures;
}

QListWidgetItem *featureitem(TForm5 &w, int tag)
{
    for (QListWidgetItem *item : std::as_const(w.primingcheckboxlist))
        if (kv::ui::CheckList::itemTag(item) == tag)
            return item;
    return nullptr;
}

int ticked(DataSet &t)
{
    int n = 0;
    for (int r = 0; r < t.recordCount(); ++r)
        n += t.valueAt(r, t.fieldByName(QStringLiteral("user_rating")).index()).toInt() == 1;
    return n;
}

} // namespace

class TestFeatureFilterWindow : public QObject {
    Q_OBJECT

private slots:
    void markButtons();
};

void TestFeatureFilterWindow::markButtons()
{
    auto sent = std::make_shared<SentPackets>();
    OnlineWindowFixture f([sent](kvtest::CorpusServer &server) {
        kvtest::MethodBehaviour keep;
        keep.alter = [sent](QVariantList &outputs) {
            const QMutexLocker locker(&sent->lock);
            sent->packets << outputs.value(1).toByteArray();
        };
        server.setBehaviour(kConc, keep);
        server.setBehaviour(kConc + QLatin1Char('L'), keep);
    });
    QVERIFY(OnlineWindowFixture::online());
    TForm5 &w = f.window();
    DataSet &left = f.hub().LeftLinesClientDataSet1;
    w.resize(1400, 900);
    f.search(QStringLiteral("water"));
    OnlineWindowFixture::waitatrest();
    w.allowmaintabchanges = true;
    QByteArray packet;
    {
        const QMutexLocker locker(&sent->lock);
        QCOMPARE(sent->packets.size(), 1);
        packet = sent->packets.first();
    }
    int ends = 0;
    const featurearrayset counted = featurelines(packet, &ends);
    // A feature some lines have and others not, "Noun" when it does, so that the marks show
    // which lines went.
    const int total = counted[0], titles = counted[1];
    int k = 0;
    for (int candidate : {21, 24, 8, 9, 17, 18, 19, 20, 15, 16, 28, 29, 31})
        if (counted[candidate] > 0 && counted[candidate] < total) {
            k = candidate;
            break;
        }
    QVERIFY(k > 0);
    const int nouns = counted[k];

    // Every feature ticked: the message, and nothing else changes.
    QVERIFY(w.MainOfficePager->setActivePage(w.GraphsTab));
    QVERIFY(w.MarkConcordanceLinesLeft->isVisible() && w.MarkConcordanceLinesLeft->isEnabled());
    f.script().expectMessage(QStringLiteral("You have not deselected any features to be filtered."), kv::ui::Ok);
    w.MarkConcordanceLinesLeft->click();
    QCOMPARE(w.MainOfficePager->activePage(), w.GraphsTab);
    QCOMPARE(w.filtermode, lfsUnfilteredNoCheckboxes);
    QCOMPARE(ticked(left), 0);

    // The feature unticked: the lines without it are ticked, on the Lines page.
    QListWidgetItem *noun = featureitem(w, 1 << 8 | k);
    QVERIFY(noun);
    noun->setCheckState(Qt::Unchecked);
    w.MarkConcordanceLinesLeft->click();
    QCOMPARE(w.MainOfficePager->activePage(), w.KWICTab);
    QCOMPARE(w.filtermode, lfsUnfiltered);
    QCOMPARE(ticked(left), total - nouns);
    QCOMPARE(w.leftnumberselected, total - nouns);
    KV_TRY_COMPARE(w.LeftLineCountLabel->text(), QStringLiteral("%1/%2").arg(total - nouns).arg(total));

    // Marking replaces the earlier ticks; side B, closed, is skipped.
    noun->setCheckState(Qt::Checked);
    w.MainOfficePager->setActivePage(w.GraphsTab);
    QListWidgetItem *title = featureitem(w, 1 << 8 | 1);
    QVERIFY(title);
    title->setCheckState(Qt::Unchecked);
    w.MarkConcordanceLinesAdvGlowButton11Click(w.MarkConcordanceLinesAdvGlowButton11);
    QCOMPARE(ticked(left), total - titles);
    QVERIFY(!f.hub().RightLinesClientDataSet1.isOpen());
    QCOMPARE(w.rightnumberselected, 0);
    QCOMPARE(w.filtermode, lfsUnfiltered);

    // Side B filtered and side A without boxes: marking A brings its boxes back.
    w.filtermode = lfsRightfilteredLeftNoCheckboxes;
    title->setCheckState(Qt::Checked);
    noun->setCheckState(Qt::Unchecked);
    w.MarkConcordanceLinesAdvGlowButton11Click(w.MarkConcordanceLinesLeft);
    QCOMPARE(w.filtermode, lfsRightfiltered);
    QVERIFY(w.sideshowscheckboxes(kv::Side::Left));
    QCOMPARE(ticked(left), total - nouns);
    noun->setCheckState(Qt::Checked);

    // "Not First or Last third" unticked: the lines with a word at either end of its sentence.
    QListWidgetItem *middle = featureitem(w, 6 << 8 | 0);
    QVERIFY(middle);
    middle->setCheckState(Qt::Unchecked);
    w.MarkConcordanceLinesAdvGlowButton11Click(w.MarkConcordanceLinesLeft);
    QCOMPARE(ticked(left), ends);
    middle->setCheckState(Qt::Checked);
}

KV_WINDOW_TEST_MAIN(TestFeatureFilterWindow)
#include "tst_featurefilter_window.moc"
