// The research tools' option presets in the real window online against the loopback server:
// the cluster lengths' button bar, the two "Default" buttons, "Single Category" and its category
// box with the corpus's categories, word families and wildcards.

#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "onlinewindow.h"
#include "requestthread.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/buttonbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

using kv::dataset::DataSet;

namespace {

// These captions are matched exactly against the corpus box's entries and the window's name label,
// so they must stay identical to what the window shows.
const QString kSample = QStringLiteral("Kvo Sample Corpus");
const QString kFiction = QStringLiteral("Kvo Fiction Sample");

// Keeps the display order, so comparing the result checks order and count as well as the names.
QStringList itemsof(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The category a table's current record names, and the id the corpus's own table gives it.
QString currentcategory(DataSet &t)
{
    // A closed or empty table has no current record to read. The empty string returned then makes
    // a comparison with a category name fail instead.
    return t.isOpen() && !t.isEmpty() ? t.fieldByName(QStringLiteral("cb_category")).asString() : QString();
}

int categoryid(DataSet &categories, const QString &name)
{
    // Walks the rows by number and stops at the first match, so the first of two equal names would
    // win.
    for (int row = 0; row < categories.recordCount(); ++row)
        if (categories.valueAt(row, int(categories.fieldNames().indexOf(QStringLiteral("cb_category")))).toString() ==
            name)
            return categories.valueAt(row, int(categories.fieldNames().indexOf(QStringLiteral("idcb_text_categories"))))
                .toInt();
    // No row carries the name.
    return -1;
}

} // namespace

// All tests share one window, and Qt Test runs the slots in declaration order, so each test starts
// from what the one before left behind. Tests therefore set the state they need, and some put the
// window back at the end.
class TestResearchPresets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Has to stay ahead of the other tests: it checks the untouched window, and elements() already
    // changes these controls.
    void startStates();
    void elements_data();
    void elements();
    void singleCategory();
    void categoryBoxFollowsTheCorpus();
    void familiesUntickWildcards_data();
    void familiesUntickWildcards();

private:
    // Valid only between initTestCase() and cleanupTestCase(), since it dereferences the fixture.
    TForm5 &w() { return m_f->window(); }
    // The order matters: position i holds the box for i + 3 words, and both lengthpattern() and
    // the set-up in elements() index by it.
    QList<QCheckBox *> lengths()
    {
        return {w().CheckItem1, w().CheckItem2, w().CheckItem3, w().CheckItem4, w().CheckItem5, w().CheckItem6};
    }
    // The six lengths as a pattern of 1 (ticked) and 0, "3 Words" first.
    QString lengthpattern()
    {
        QString p;
        for (QCheckBox *c : lengths())
            p += c->isChecked() ? u'1' : u'0';
        return p;
    }

    // A failed check in here returns only from this helper, not from the test that called it,
    // which is why the tests go through KV_CALL.
    void changecorpus(const QString &caption);

    std::unique_ptr<OnlineWindowFixture> m_f;
};

void TestResearchPresets::initTestCase()
{
    // The fixture must exist before the first w(). If a check here fails, Qt Test skips the tests
    // but still runs cleanupTestCase().
    m_f = std::make_unique<OnlineWindowFixture>();
    QVERIFY(OnlineWindowFixture::online());
    QCOMPARE(w().CurrentCorpusNameLabel->text(), kSample);
}

void TestResearchPresets::cleanupTestCase()
{
    m_f.reset();
}

void TestResearchPresets::startStates()
{
    // 3 and 4 words are off, 5 to 8 words are on.
    QCOMPARE(lengthpattern(), QStringLiteral("001111"));
    QCOMPARE(w().CheckItem1->text(), QStringLiteral("3 Words"));
    QCOMPARE(w().CheckItem6->text(), QStringLiteral("8 Words"));
    QVERIFY(w().RadioItem7->isChecked());
    QVERIFY(w().RadioItem9->isChecked());
    QVERIFY(w().CheckItem7->isChecked());
    // The values in elements_data() must lie inside these ranges. QSlider clamps anything outside,
    // and the check of the starting state in elements() would then fail.
    QCOMPARE(w().ClusterCountAdvSmoothTrackBar1->minimum(), 500);
    QCOMPARE(w().ClusterCountAdvSmoothTrackBar1->maximum(), 1000);
    QCOMPARE(w().ClusterCountAdvSmoothTrackBar1->value(), 500);
    QCOMPARE(w().KeyWordsAdvSmoothTrackBar1->minimum(), 200);
    QCOMPARE(w().KeyWordsAdvSmoothTrackBar1->maximum(), 1000);
    // The label and the category box are enabled only with RadioItem12, which is not ticked at the
    // start.
    QVERIFY(!w().TextItem2->isEnabled());
    QVERIFY(!w().ClustersCategoryFilterDBAdvSmoothComboBox3->isEnabled());
    // The category box lists the corpus's categories, none of them chosen yet.
    QCOMPARE(itemsof(w().ClustersCategoryFilterDBAdvSmoothComboBox3),
             (QStringList{QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")}));
    QCOMPARE(w().ClustersCategoryFilterDBAdvSmoothComboBox3->currentIndex(), -1);
    QVERIFY(w().MulitpleSearchesUseWildcardsCheckItem9->isChecked());
    QCOMPARE(w().MulitpleSearchesUseWildcardsCheckItem9->text(), QStringLiteral("Use  *  wildcards"));
    // elements_data() picks buttons by their position in this list, so "4+" is element 2 there. A
    // changed order has to be carried over to those rows.
    QStringList elements;
    for (int i = 0; i < w().AdvPolyList10->elementCount(); ++i)
        elements.append(w().AdvPolyList10->elementText(i));
    QCOMPARE(elements, (QStringList{QStringLiteral("Select all"), QStringLiteral("Clear all"), QStringLiteral("4+"),
                                    QStringLiteral("5+"), QStringLiteral("6+"), QStringLiteral("7+")}));
}

// Each row names a bar, the button to click, and the state before and after. The state strings
// must match character for character what state() in elements() builds.
void TestResearchPresets::elements_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("before"); // lengths, else the settings: radio item, track bar, punctuation
    QTest::addColumn<QString>("after");
    QTest::newRow("Select all") << "AdvPolyList10" << 0 << "010000"
                                << "111111";
    QTest::newRow("Clear all") << "AdvPolyList10" << 1 << "111111"
                               << "000000";
    // Starts with only 3 words ticked, the one length this button must clear, so the row shows
    // that it replaces the selection instead of adding to it.
    QTest::newRow("4+") << "AdvPolyList10" << 2 << "100000"
                        << "011111";
    QTest::newRow("5+ after Select all") << "AdvPolyList10" << 3 << "111111"
                                         << "001111";
    QTest::newRow("6+") << "AdvPolyList10" << 4 << "000000"
                        << "000111";
    // 3 and 4 words have to go while 7 and 8 words, already ticked, have to stay.
    QTest::newRow("7+") << "AdvPolyList10" << 5 << "110011"
                        << "000011";
    QTest::newRow("cluster Default") << "AdvPolyList11" << 0 << "RadioItem16 900"
                                     << "RadioItem7 500";
    QTest::newRow("cluster Default from Single Category") << "AdvPolyList11" << 0 << "RadioItem12 700"
                                                          << "RadioItem7 500";
    // Reads as RadioItem11 ticked, track bar at 800 and CheckItem7 clear; the click must change
    // all three.
    QTest::newRow("label keywords Default") << "AdvPolyList12" << 0 << "RadioItem11 800 0"
                                            << "RadioItem9 200 1";
    // The check box is already ticked here, so a button that merely toggled it would fail this
    // row.
    QTest::newRow("label keywords Default, punctuation kept") << "AdvPolyList12" << 0 << "RadioItem10 200 1"
                                                              << "RadioItem9 200 1";
}

void TestResearchPresets::elements()
{
    QFETCH(QString, bar);
    QFETCH(int, element);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const bool clusters = bar == u"AdvPolyList10";
    const bool keywords = bar == u"AdvPolyList12";
    // For the cluster lengths' bar the track bar goes unused, and the cluster radio items serve
    // only the count at the end.
    QSlider *track = keywords ? w().KeyWordsAdvSmoothTrackBar1 : w().ClusterCountAdvSmoothTrackBar1;
    const QList<QRadioButton *> radios =
        keywords ? QList<QRadioButton *>{w().RadioItem9, w().RadioItem10, w().RadioItem11}
                 : QList<QRadioButton *>{w().RadioItem7, w().RadioItem8, w().RadioItem16, w().RadioItem12};
    // Writes the present state in the format of the data rows. The return type is deduced, so both
    // returns must be a QString.
    auto state = [&] {
        if (clusters)
            return lengthpattern();
        // Names are joined without a separator, so two ticked items would give a string that
        // matches no row.
        QString ticked;
        for (QRadioButton *r : radios)
            if (r->isChecked())
                ticked += r->objectName();
        QString s = ticked + u' ' + QString::number(track->value());
        if (keywords)
            s += w().CheckItem7->isChecked() ? QStringLiteral(" 1") : QStringLiteral(" 0");
        return s;
    };
    if (clusters) {
        for (int i = 0; i < 6; ++i)
            lengths()[i]->setChecked(before[i] == u'1');
    } else {
        const QStringList parts = before.split(u' ');
        w().findChild<QRadioButton *>(parts[0])->setChecked(true);
        track->setValue(parts[1].toInt());
        if (keywords)
            w().CheckItem7->setChecked(parts[2] == u"1");
    }
    // Proves the set-up took effect; otherwise a row could pass without the click having done
    // anything.
    QCOMPARE(state(), before);
    auto *b = w().findChild<kv::ui::ButtonBar *>(bar);
    QVERIFY(b);
    b->element(element)->click();
    QCOMPARE(state(), after);
    // Each radio group keeps one item ticked.
    int ticked = 0;
    for (QRadioButton *r : radios)
        ticked += r->isChecked() ? 1 : 0;
    QCOMPARE(ticked, 1);
}

void TestResearchPresets::changecorpus(const QString &caption)
{
    QComboBox *corpora = w().DBAdvSmoothComboBox1;
    const int index = corpora->findText(caption, Qt::MatchExactly);
    QVERIFY2(index >= 0, qPrintable(caption));
    corpora->setCurrentIndex(index);
    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so it is emitted by hand.
    emit corpora->activated(index);
    // The change runs through requests on other threads. Checking the label earlier could still
    // find the old corpus.
    KV_TRY_VERIFY(!w().performingthirdlookup && RequestThread::count() == 0);
    QCOMPARE(w().CurrentCorpusNameLabel->text(), caption);
}

void TestResearchPresets::singleCategory()
{
    QComboBox *box = w().ClustersCategoryFilterDBAdvSmoothComboBox3;
    DataSet &chosen = m_f->hub().ClonedCategoriesClientDataSet1;
    DataSet &categories = m_f->hub().CategoriesClientDataSet;
    QCOMPARE(box->count(), 3);
    // Clears any choice, so the first category found below must come from ticking RadioItem12.
    box->setCurrentIndex(-1);
    w().RadioItem12->setChecked(true);
    QVERIFY(box->isEnabled());
    QVERIFY(w().TextItem2->isEnabled());
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(currentcategory(chosen), QStringLiteral("Academic"));
    // The choice is the category table's current record, the one the cluster request names.
    box->setCurrentIndex(2);
    QCOMPARE(currentcategory(chosen), QStringLiteral("News"));
    QCOMPARE(chosen.fieldByName(QStringLiteral("idcb_text_categories")).asInteger(),
             categoryid(categories, QStringLiteral("News")));
    // A choice made is kept, through unticking and ticking again.
    w().RadioItem7->setChecked(true);
    QVERIFY(!box->isEnabled());
    QVERIFY(!w().TextItem2->isEnabled());
    QCOMPARE(box->currentIndex(), 2);
    w().RadioItem12->setChecked(true);
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(currentcategory(chosen), QStringLiteral("News"));
    // The next test expects RadioItem12 to be off: with it ticked, a category missing from the new
    // corpus would not leave the box at -1.
    w().RadioItem7->setChecked(true);
}

void TestResearchPresets::categoryBoxFollowsTheCorpus()
{
    QComboBox *box = w().ClustersCategoryFilterDBAdvSmoothComboBox3;
    DataSet &chosen = m_f->hub().ClonedCategoriesClientDataSet1;
    box->setCurrentIndex(1);
    QCOMPARE(box->currentText(), QStringLiteral("Fiction"));
    // The fiction sample has its one category; the sample's fiction stays chosen through both changes.
    KV_CALL(changecorpus(kFiction));
    QCOMPARE(itemsof(box), QStringList{QStringLiteral("Fiction")});
    // The position moves from 1 to 0 and later back to 1, so the choice has to be carried over by
    // name, not by index.
    QCOMPARE(box->currentText(), QStringLiteral("Fiction"));
    QCOMPARE(currentcategory(chosen), QStringLiteral("Fiction"));
    KV_CALL(changecorpus(kSample));
    QCOMPARE(itemsof(box),
             (QStringList{QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")}));
    QCOMPARE(box->currentText(), QStringLiteral("Fiction"));
    QCOMPARE(currentcategory(chosen), QStringLiteral("Fiction"));
    // A category the new corpus lacks is no longer chosen.
    box->setCurrentIndex(2);
    KV_CALL(changecorpus(kFiction));
    QCOMPARE(box->currentIndex(), -1);
    // Unless "Single Category" is ticked, which always names one.
    KV_CALL(changecorpus(kSample));
    box->setCurrentIndex(2);
    w().RadioItem12->setChecked(true);
    KV_CALL(changecorpus(kFiction));
    // The same start as before, "News" chosen, now ends on the only category left instead of on
    // none.
    QCOMPARE(box->currentText(), QStringLiteral("Fiction"));
    QCOMPARE(currentcategory(chosen), QStringLiteral("Fiction"));
    // Leaves the window with RadioItem12 off and on the sample corpus again.
    w().RadioItem7->setChecked(true);
    KV_CALL(changecorpus(kSample));
}

void TestResearchPresets::familiesUntickWildcards_data()
{
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<bool>("families"); // the new state of "Include word families"
    QTest::addColumn<bool>("wildcardsafter");
    QTest::newRow("families ticked: wildcards cleared") << true << true << false;
    QTest::newRow("wildcards off: nothing else changes") << false << true << false;
    QTest::newRow("families unticked: wildcards stay") << true << false << true;
}

void TestResearchPresets::familiesUntickWildcards()
{
    QFETCH(bool, wildcards);
    QFETCH(bool, families);
    QFETCH(bool, wildcardsafter);
    QCheckBox *w9 = w().MulitpleSearchesUseWildcardsCheckItem9;
    QCheckBox *f11 = w().includewordfamiliescheckitem11;
    // Starts from the opposite state, because setChecked() signals nothing when the state stays
    // the same. It comes before the wildcards are set, since ticking families clears them: in the
    // last row the box would otherwise be cleared before the step under test.
    f11->setChecked(!families);
    w9->setChecked(wildcards);
    f11->setChecked(families);
    QCOMPARE(w9->isChecked(), wildcardsafter);
    QCOMPARE(f11->isChecked(), families);
}

// The Q_OBJECT class is declared in a source file, so its moc output has to be included here after
// it.
KV_WINDOW_TEST_MAIN(TestResearchPresets)
#include "tst_researchpresets.moc"
