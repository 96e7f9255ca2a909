// The Corpus Info. page in the real window against the loopback server's small corpora, opened
// as a user opens it (the corpus-information button, from the Search page): drawn at its first
// opening, after a corpus change, when the new categories come while it is shown, beside the
// compare corpus when opened from the compare page, and with no bar for an empty category.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "onlinewindow.h"
#include "requestthread.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <memory>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

const QString kFreqs = QStringLiteral("getcorpusfreqs2");
const QString kSample = QStringLiteral("Kvo Sample Corpus");
const QString kFiction = QStringLiteral("Kvo Fiction Sample");
constexpr int kWait = 120000; // a loaded machine is slow, never this slow

struct Category {
    QString name;
    qint64 tokens = 0;
};

QList<Category> categoriesof(DataSet &t)
{
    QList<Category> list;
    if (!t.isOpen())
        return list;
    for (t.first(); !t.eof(); t.next())
        list.append({t.fieldByName(QStringLiteral("cb_category")).asString(),
                     t.fieldByName(QStringLiteral("cb_token_count")).asLargeInt()});
    return list;
}

QStringList namesof(const QList<Category> &list)
{
    QStringList names;
    for (const Category &c : list)
        names << c.name;
    return names;
}

// The size label as a reader checks it: tokens in millions, one decimal.
QString sizetext(const QList<Category> &list)
{
    qint64 total = 0;
    for (const Category &c : list)
        total += c.tokens;
    return QString::asprintf("%.1f million tokens", double(total) / 1e6);
}

QStringList barnames(QChartView *v)
{
    const auto axes = v->chart()->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    QStringList names = axis ? axis->categories() : QStringList();
    std::reverse(names.begin(), names.end()); // listed from the bottom bar up
    return names;
}

QList<double> barvalues(QChartView *v)
{
    QList<double> values;
    const auto series = v->chart()->series();
    auto *bars = series.isEmpty() ? nullptr : qobject_cast<QHorizontalBarSeries *>(series.first());
    if (!bars || bars->barSets().isEmpty())
        return values;
    const QBarSet *set = bars->barSets().first();
    for (int i = set->count() - 1; i >= 0; --i)
        values << set->at(i);
    return values;
}

QValueAxis *valueaxis(QChartView *v)
{
    const auto axes = v->chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

// A choice in a corpus box's list, as the close-up sees it.
void choose(QComboBox *box, const QString &caption)
{
    const int index = box->findText(caption, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(caption));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

bool frequenciesdone()
{
    return Form5 && !Form5->performingthirdlookup && RequestThread::count() == 0;
}

} // namespace

class TestCorpusInfoWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void drawnAtTheFirstOpening();
    void drawnAfterACorpusChange();
    void drawnWhenTheCategoriesComeWhileShown();
    void fromTheComparePage();
    void emptyCategoryHasNoBar();

private:
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    // Back to the Search page, on the given sub-page, as a click on the tabs would.
    void tosearchpage(QWidget *subpage);
    // The corpus-information button pressed, and the page come to rest.
    void opencorpusinfo();
    void changecorpus(const QString &caption);
    // The main chart and its label show these categories, every one with tokens as a bar.
    void showsmain(const QList<Category> &categories);

    std::unique_ptr<OnlineWindowFixture> m_f;
    std::shared_ptr<QSemaphore> m_go; // lets a held server answer go
};

void TestCorpusInfoWindow::initTestCase()
{
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    QCOMPARE(w().CurrentCorpusNameLabel->text(), kSample);
}

void TestCorpusInfoWindow::cleanupTestCase()
{
    m_f.reset();
}

// Each case starts on the words page of the Search tab, with the sample corpus and no drawing
// on its way.
void TestCorpusInfoWindow::init()
{
    KV_CALL(tosearchpage(w().SearchWordsOfficePage));
    if (w().CurrentCorpusNameLabel->text() != kSample)
        KV_CALL(changecorpus(kSample));
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
}

void TestCorpusInfoWindow::cleanup()
{
    m_f->server().clearBehaviours();
    if (m_go)
        m_go->release(100);
}

void TestCorpusInfoWindow::tosearchpage(QWidget *subpage)
{
    w().allowmaintabchanges = true;
    QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(subpage));
}

void TestCorpusInfoWindow::opencorpusinfo()
{
    QVERIFY(w().CorpusInfoAdvGlowButton11->isVisibleTo(&w()));
    QTest::mouseClick(w().CorpusInfoAdvGlowButton11, Qt::LeftButton);
    QCOMPARE(w().MainOfficePager->activePage(), w().CorpusInfoTab);
    // Whatever asks for the drawing asks for it now; the page is drawn when the request is served.
    KV_TRY_VERIFY(!w().CloudDrawingTimer1->enabled());
}

void TestCorpusInfoWindow::changecorpus(const QString &caption)
{
    KV_CALL(choose(w().DBAdvSmoothComboBox1, caption));
    KV_TRY_VERIFY(frequenciesdone());
    QCOMPARE(w().CurrentCorpusNameLabel->text(), caption);
}

void TestCorpusInfoWindow::showsmain(const QList<Category> &categories)
{
    QList<Category> shown;
    for (const Category &c : categories)
        if (c.tokens >= 1)
            shown << c;
    QChartView *v = w().CategoryAdvGDIPChartView;
    QCOMPARE(barnames(v), namesof(shown));
    QCOMPARE(w().CurrentCorpusTotalSizeLabel->text(), sizetext(categories));
    QVERIFY(!w().CurrentCorpusTotalSizeLabel->text().isEmpty());
}

void TestCorpusInfoWindow::drawnAtTheFirstOpening()
{
    const QList<Category> sample = categoriesof(hub().CategoriesClientDataSet);
    QCOMPARE(namesof(sample),
             (QStringList{QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")}));
    KV_CALL(opencorpusinfo());
    KV_CALL(showsmain(sample));
    // A small corpus counts in thousands.
    QList<double> thousands;
    for (const Category &c : sample)
        thousands << double(c.tokens) / 1000.0;
    QCOMPARE(barvalues(w().CategoryAdvGDIPChartView), thousands);
    QCOMPARE(valueaxis(w().CategoryAdvGDIPChartView)->titleText(), QStringLiteral("Tokens in 1,000's"));
    QVERIFY(w().CompareCorpusInfoAdvSmoothPanel18->isHidden());
}

void TestCorpusInfoWindow::drawnAfterACorpusChange()
{
    KV_CALL(opencorpusinfo());
    QCOMPARE(barnames(w().CategoryAdvGDIPChartView).size(), 3);
    KV_CALL(tosearchpage(w().SearchWordsOfficePage));
    KV_CALL(changecorpus(kFiction));
    KV_CALL(opencorpusinfo());
    const QList<Category> fiction = categoriesof(hub().CategoriesClientDataSet);
    QCOMPARE(namesof(fiction), QStringList{QStringLiteral("Fiction")});
    KV_CALL(showsmain(fiction));
}

void TestCorpusInfoWindow::drawnWhenTheCategoriesComeWhileShown()
{
    // The server holds its answer until the page has been opened.
    m_go = std::make_shared<QSemaphore>();
    kvtest::MethodBehaviour held;
    held.alter = [go = m_go](QVariantList &) { go->tryAcquire(1, kWait); };
    m_f->server().setBehaviour(kFreqs, held);

    KV_CALL(choose(w().DBAdvSmoothComboBox1, kFiction));
    QVERIFY(w().performingthirdlookup);
    KV_CALL(opencorpusinfo());
    QCOMPARE(w().CurrentCorpusNameLabel->text(), kFiction);
    QCOMPARE(barnames(w().CategoryAdvGDIPChartView).size(), 3); // the categories asked for are still to come
    m_go->release();
    KV_TRY_VERIFY(frequenciesdone() && !w().CloudDrawingTimer1->enabled());
    QCOMPARE(w().MainOfficePager->activePage(), w().CorpusInfoTab);
    const QList<Category> fiction = categoriesof(hub().CategoriesClientDataSet);
    QCOMPARE(namesof(fiction), QStringList{QStringLiteral("Fiction")});
    KV_CALL(showsmain(fiction));
}

void TestCorpusInfoWindow::fromTheComparePage()
{
    KV_CALL(opencorpusinfo());
    QVERIFY(w().CompareCorpusInfoAdvSmoothPanel18->isHidden());

    KV_CALL(tosearchpage(w().SearchCompareCorpusOfficePage));
    KV_CALL(opencorpusinfo());
    QVERIFY(!w().CompareCorpusInfoAdvSmoothPanel18->isHidden());
    QVERIFY(!w().OpenCompareCorpusWebsitelinkButton->isHidden());
    const QList<Category> compare = categoriesof(hub().CategoriesClientDataSet2);
    QVERIFY(!compare.isEmpty());
    QCOMPARE(barnames(w().CompareCategoryAdvGDIPChartView), namesof(compare));
    QCOMPARE(w().CompareCorpusTotalSizeLabel->text(), sizetext(compare));
    KV_CALL(showsmain(categoriesof(hub().CategoriesClientDataSet)));

    // Opened again from the words page, the compare corpus is gone.
    KV_CALL(tosearchpage(w().SearchWordsOfficePage));
    KV_CALL(opencorpusinfo());
    QVERIFY(w().CompareCorpusInfoAdvSmoothPanel18->isHidden());
    QVERIFY(w().OpenCompareCorpusWebsitelinkButton->isHidden());
    QCOMPARE(w().CompareCorpusTotalSizeLabel->text(), QString());
    QVERIFY(w().CompareCategoryAdvGDIPChartView->chart()->series().isEmpty());
}

void TestCorpusInfoWindow::emptyCategoryHasNoBar()
{
    // The server's category table for the corpus chosen, with an empty category between two others.
    DataSet t;
    t.fieldDefs() << FieldDef(QStringLiteral("idcb_text_categories"), FieldType::Int32)
                  << FieldDef(QStringLiteral("cb_category"), FieldType::String, 45)
                  << FieldDef(QStringLiteral("cb_token_count"), FieldType::Int32)
                  << FieldDef(QStringLiteral("cb_overall_proportion"), FieldType::Int32);
    t.createDataSet();
    t.appendRecord({1, QStringLiteral("Press"), 2500000, 74});
    t.appendRecord({2, QStringLiteral("Letters"), 0, 0});
    t.appendRecord({3, QStringLiteral("Fiction"), 900000, 26});
    const QByteArray packet = t.data();
    kvtest::MethodBehaviour withempty;
    withempty.alter = [packet](QVariantList &outputs) {
        if (outputs.size() > 1)
            outputs[1] = packet;
    };
    m_f->server().setBehaviour(kFreqs, withempty);

    KV_CALL(changecorpus(kFiction));
    QCOMPARE(namesof(categoriesof(hub().CategoriesClientDataSet)),
             (QStringList{QStringLiteral("Press"), QStringLiteral("Letters"), QStringLiteral("Fiction")}));
    KV_CALL(opencorpusinfo());
    QChartView *v = w().CategoryAdvGDIPChartView;
    QCOMPARE(barnames(v), (QStringList{QStringLiteral("Press"), QStringLiteral("Fiction")}));
    // 2,500,000 tokens count in millions: 2.5 and 0.9 of them, 3.4 in all.
    QCOMPARE(barvalues(v), (QList<double>{2.5, 0.9}));
    QCOMPARE(w().CurrentCorpusTotalSizeLabel->text(), QStringLiteral("3.4 million tokens"));
    QCOMPARE(valueaxis(v)->titleText(), QStringLiteral("Tokens in 1,000,000's"));
}

KV_WINDOW_TEST_MAIN(TestCorpusInfoWindow)
#include "tst_corpusinfo_window.moc"
