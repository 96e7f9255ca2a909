// The window's priming-feature counts of a side against the loopback server: after a search
// they are the count of the lines the server sent, and a side filled from the history is counted
// again, not left with the counts of the lines it showed before.

#include "onlinewindow.h"
#include "primingfeatures.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/pager.h"

#include <QMutex>
#include <QPushButton>
#include <QTest>

#include <cmath>

using kv::concordance::PrimingCounts;
using kv::dataset::DataSet;

namespace {

const QString kConc = QStringLiteral("getallconcordancedata2");

// The line packets the server sent, in the order of the calls.
struct SentPackets {
    QMutex lock;
    QList<QByteArray> packets;
};

// The test's own count of a line packet, its fields read by name, row by row.
featurearrayset countpacket(const QByteArray &packet)
{
    DataSet lines;
    lines.setData(packet);
    PrimingCounts counts;
    if (!lines.isOpen())
        return counts.leftallfeatures;
    kv::concordance::LineFeatureValues values{};
    for (lines.first(); !lines.eof(); lines.next()) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const kv::dataset::Field f = lines.fieldByName(QString::fromLatin1(kv::concordance::kLineFeatureFields[i]));
            values[i] = int(std::nearbyint(f.asFloat()));
        }
        kv::concordance::CountLineFeatures(counts, kv::Side::Left, false, values);
    }
    return counts.leftallfeatures;
}

QList<int> counted(const featurearrayset &a)
{
    return QList<int>(a.begin(), a.end());
}

} // namespace

class TestFeatureCountsWindow : public QObject {
    Q_OBJECT

private slots:
    void countsFollowTheLines();
};

void TestFeatureCountsWindow::countsFollowTheLines()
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
    TForm2 &hub = f.hub();

    QList<int> water;
    for (const QString &word : {QStringLiteral("water"), QStringLiteral("sleep")}) {
        {
            const QMutexLocker locker(&sent->lock);
            sent->packets.clear();
        }
        f.search(word);
        OnlineWindowFixture::waitatrest();
        QCOMPARE(w.MainOfficePager->activePage(), w.KWICTab);
        QByteArray packet;
        {
            const QMutexLocker locker(&sent->lock);
            QCOMPARE(sent->packets.size(), 1);
            packet = sent->packets.first();
        }
        const QList<int> own = counted(countpacket(packet));
        QVERIFY(own[0] > 0);
        QCOMPARE(own[0], hub.LeftLinesClientDataSet1.recordCount());
        QCOMPARE(counted(w.leftallfeatures), own);
        QCOMPARE(counted(w.leftfilterfeatures), QList<int>(52, 0));
        if (water.isEmpty())
            water = own;
        else
            QVERIFY(own != water); // so that a side left with stale counts shows
    }

    // "water" sent from the history to side B: no server call, counted from the restored lines.
    DataSet &h = *w.SearchCacheClientDataSet;
    QVERIFY(h.locate(QStringLiteral("SearchDisplay"), {QStringLiteral("water")}));
    f.server().clearCalls();
    w.rightallfeatures.fill(0);
    w.needprimingdockupdateright = false;
    w.rightprimingsetll.fill(99.0);
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
    w.HistorySendtoRightAdvGlowButton->click();
    OnlineWindowFixture::waitatrest();
    QCOMPARE(f.server().callCount(kConc), 0);
    QCOMPARE(hub.RightLinesClientDataSet1.recordCount(), water[0]);
    QCOMPARE(counted(w.rightallfeatures), water);
    QCOMPARE(counted(w.rightfilterfeatures), QList<int>(52, 0));
    // The priming sets were zeroed with the counts, and the dock filled them again from the
    // restored side's priming table.
    DataSet &primings = hub.PrimingsClientDataSet2;
    QVERIFY(primings.recordCount() > 0);
    kv::concordance::primingsetll fromtable{};
    const int feature = primings.fieldByName(QStringLiteral("feature_value")).index();
    const int ll = primings.fieldByName(QStringLiteral("ll")).index();
    for (int row = 0; row < primings.recordCount(); ++row)
        fromtable[std::size_t(primings.valueAt(row, feature).toInt())] = primings.valueAt(row, ll).toDouble();
    QVERIFY(w.rightprimingsetll == fromtable);
}

KV_WINDOW_TEST_MAIN(TestFeatureCountsWindow)
#include "tst_featurecounts_window.moc"
