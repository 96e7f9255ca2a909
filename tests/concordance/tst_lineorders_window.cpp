// The ranking boxes of the Lines page in the real window: their items, the order each choice
// gives both line tables, "Match left side", the key word of the alphabetical items, filtered
// sides, and the default order of the Options page.

#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "lineorders.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/field.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <utility>

using kv::dataset::DataSet;

namespace {

// Lines in the delivered layout with distinct token ids, sentences and left keys.
struct Line {
    int id, sent, word;
    const char *l1;
    int filteredout;
};
const QList<Line> kLines = {{40, 2, 3, "c", 0}, {10, 3, 1, "a", 1}, {30, 1, 8, "d", 0}, {20, 1, 2, "b", 1}};

void fill(DataSet &t)
{
    kv::dataset::loadBuiltinPacket(94, t);
    t.setIndexName(QString());
    int rank = 0;
    for (const Line &l : kLines) {
        t.append();
        t.fieldByName(QStringLiteral("cb_rank")).setInteger(++rank);
        t.fieldByName(QStringLiteral("idcb_corpus_words")).setInteger(l.id);
        t.fieldByName(QStringLiteral("node_sent")).setInteger(l.sent);
        t.fieldByName(QStringLiteral("cb_word_number")).setInteger(l.word);
        t.fieldByName(QStringLiteral("ReversedLeftContext")).setString(QString::fromLatin1(l.l1));
        t.fieldByName(QStringLiteral("filteredout")).setInteger(l.filteredout);
        for (int f = 0; f < t.fieldCount(); ++f)
            if (t.field(f).def().required && t.field(f).isNull())
                t.field(f).setInteger(0);
        t.post();
    }
    t.setFilter(QStringLiteral("filteredout=1"));
}

QList<int> ids(DataSet &t)
{
    QList<int> out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(QStringLiteral("idcb_corpus_words")).asInteger();
    t.first();
    return out;
}
QList<qint64> rowids(DataSet &t)
{
    QList<qint64> out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(QStringLiteral("rowid")).asLargeInt();
    t.first();
    return out;
}
const QList<qint64> kOneToFour{1, 2, 3, 4};

// The user closes the box's list on an item.
void choose(QComboBox *box, int item)
{
    box->setCurrentIndex(item);
    emit box->activated(item);
}

} // namespace

class TestLineOrdersWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanupTestCase() { m_fixture.reset(); }
    void init()
    {
        for (DataSet *t : {&left(), &right()}) {
            t->setFiltered(false);
            fill(*t);
        }
        a()->setCurrentIndex(2);
        b()->setCurrentIndex(0);
    }

    void boxes();
    void sameordersasthehub();
    void everyorder_data();
    void everyorder();
    void sidebownorder();
    void filteredside();
    void keywordcycle();
    void graphicclick();
    void choiceinlist_data();
    void choiceinlist();
    void defaultorder();
    void closedtables();

private:
    TForm5 &w() { return m_fixture->window(); }
    DataSet &left() { return m_fixture->hub().LeftLinesClientDataSet1; }
    DataSet &right() { return m_fixture->hub().RightLinesClientDataSet1; }
    QComboBox *a() { return w().RankingMethodAdvSmoothComboBox1; }
    QComboBox *b() { return w().RightSideRankingAdvSmoothComboBox2; }
    std::unique_ptr<MainWindowFixture> m_fixture;
};

void TestLineOrdersWindow::boxes()
{
    const QStringList captions{QStringLiteral("Random Order"),           QStringLiteral("Text Order"),
                               QStringLiteral("Collocations"),           QStringLiteral("Collocations (L)"),
                               QStringLiteral("Collocations (R)"),       QStringLiteral("Links Across Texts"),
                               QStringLiteral("Links Across Texts (L)"), QStringLiteral("Links Across Texts (R)"),
                               QStringLiteral("Links Within Texts"),     QStringLiteral("Dictionary Style"),
                               QStringLiteral("Alphabetical L1"),        QStringLiteral("Alphabetical R1")};
    const QStringList hints{QStringLiteral("Random Order"),
                            QStringLiteral("Text Order"),
                            QStringLiteral("Collocations (Both)"),
                            QStringLiteral("Collocations (Left)"),
                            QStringLiteral("Collocations (Right)"),
                            QStringLiteral("Links Across Texts (Both)"),
                            QStringLiteral("Links Across Texts (Left)"),
                            QStringLiteral("Links Across Texts (Right)"),
                            QStringLiteral("Links Within Texts"),
                            QStringLiteral("Dictionary Style"),
                            QStringLiteral("Alphabetical L1"),
                            QStringLiteral("Alphabetical R1")};
    QCOMPARE(a()->count(), 12);
    QCOMPARE(b()->count(), 13);
    QCOMPARE(b()->itemText(0), QStringLiteral("Match left side"));
    QVERIFY(b()->itemData(0, Qt::ToolTipRole).toString().isEmpty());
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(a()->itemText(i), captions[i]);
        QCOMPARE(a()->itemData(i, Qt::ToolTipRole).toString(), hints[i]);
        QCOMPARE(b()->itemText(i + 1), captions[i]);
        QCOMPARE(b()->itemData(i + 1, Qt::ToolTipRole).toString(), hints[i]);
        const int tag = i >= 10 ? 1 : 0;
        QCOMPARE(a()->itemData(i).toInt(), tag);
        QCOMPARE(b()->itemData(i + 1).toInt(), tag);
    }
    QCOMPARE(a()->currentIndex(), 2);
    QCOMPARE(b()->currentIndex(), 0);
}

// The orders whose sorting the widget-free tests check are the ones the line tables carry.
void TestLineOrdersWindow::sameordersasthehub()
{
    for (DataSet *t : {&left(), &right()}) {
        QCOMPARE(std::as_const(*t).indexDefs().size(), 18);
        for (const kv::concordance::LineOrder &o : kv::concordance::lineorders()) {
            const auto it = std::find_if(std::as_const(*t).indexDefs().begin(), std::as_const(*t).indexDefs().end(),
                                         [&](const auto &d) { return d.name == QLatin1String(o.name); });
            QVERIFY2(it != std::as_const(*t).indexDefs().end(), o.name);
            QCOMPARE(it->fields.toLower(), QString::fromLatin1(o.fields).toLower());
            QCOMPARE(it->descFields.toLower(), QString::fromLatin1(o.descending).toLower());
            QCOMPARE(it->options, unsigned(kv::dataset::ixNone));
        }
    }
}

void TestLineOrdersWindow::everyorder_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("expected"); // only for orders these lines tell apart
    QTest::addRow("Random Order") << 0 << "Random Order" << QList<int>{10, 20, 30, 40};
    QTest::addRow("Text Order") << 1 << "Text Order" << QList<int>{20, 30, 40, 10};
    const char *const ranked[] = {
        "Collocations (Both)",       "Collocations (Left)",        "Collocations (Right)", "Links Across Texts (Both)",
        "Links Across Texts (Left)", "Links Across Texts (Right)", "Links Within Texts",   "Dictionary Style"};
    // Equal ranks leave the order to the token id.
    for (int i = 0; i < 8; ++i)
        QTest::addRow("%s", ranked[i]) << i + 2 << ranked[i] << QList<int>{10, 20, 30, 40};
    QTest::addRow("Alphabetical L1") << 10 << "Alphabetical L1" << QList<int>{10, 20, 40, 30};
    QTest::addRow("Alphabetical R1") << 11 << "Alphabetical R1" << QList<int>{20, 30, 40, 10};
}

// A choice in side A's box re-sorts and renumbers side A, and side B on "Match left side".
void TestLineOrdersWindow::everyorder()
{
    QFETCH(int, item);
    QFETCH(QString, order);
    QFETCH(QList<int>, expected);
    choose(a(), item);
    for (DataSet *t : {&left(), &right()}) {
        QCOMPARE(t->indexName(), order);
        QCOMPARE(ids(*t), expected);
        QCOMPARE(rowids(*t), kOneToFour);
        QVERIFY(!t->controlsDisabled());
    }
    QCOMPARE(w().LeftLinesModel->rowCount(), 4);
    QCOMPARE(
        w().LeftLinesModel->index(0, left().fieldByName(QStringLiteral("idcb_corpus_words")).index()).data().toInt(),
        expected.first());
}

// Side B on an order of its own keeps it when side A changes, and follows side A again on
// "Match left side"; side B's choices leave side A alone.
void TestLineOrdersWindow::sidebownorder()
{
    choose(b(), 2); // Text Order
    QCOMPARE(right().indexName(), QStringLiteral("Text Order"));
    QCOMPARE(rowids(right()), kOneToFour);
    QCOMPARE(left().indexName(), QString());

    choose(a(), 0);
    QCOMPARE(left().indexName(), QStringLiteral("Random Order"));
    QCOMPARE(right().indexName(), QStringLiteral("Text Order"));
    QCOMPARE(ids(right()), (QList<int>{20, 30, 40, 10}));

    choose(b(), 0);
    QCOMPARE(right().indexName(), QStringLiteral("Random Order"));
    QCOMPARE(ids(right()), (QList<int>{10, 20, 30, 40}));
    QCOMPARE(rowids(right()), kOneToFour);

    // The program re-applying side B's order (new lines arrived) also follows side A.
    right().setIndexName(QString());
    w().RightSideRankingAdvSmoothComboBox2CloseUp();
    QCOMPARE(right().indexName(), QStringLiteral("Random Order"));
}

// The user's choice numbers every line of a filtered side and filters it again; the program's
// re-application numbers only the lines the filter shows.
void TestLineOrdersWindow::filteredside()
{
    choose(a(), 0); // 10 20 30 40 numbered 1..4
    left().setFiltered(true);
    right().setFiltered(true);

    choose(a(), 1); // Text Order over all lines: 20 30 40 10
    for (DataSet *t : {&left(), &right()}) {
        QVERIFY(t->filtered());
        QCOMPARE(ids(*t), (QList<int>{20, 10}));
        QCOMPARE(rowids(*t), (QList<qint64>{1, 4})); // the gaps show
        QVERIFY(!t->controlsDisabled());
    }
    QCOMPARE(w().LeftLinesModel->rowCount(), 2);

    a()->setCurrentIndex(0);
    w().RankingMethodAdvSmoothComboBox1CloseUp(); // the window as Sender
    QVERIFY(left().filtered());
    QCOMPARE(ids(left()), (QList<int>{10, 20}));
    QCOMPARE(rowids(left()), (QList<qint64>{1, 2}));
    left().setFiltered(false);
    QCOMPARE(ids(left()), (QList<int>{10, 20, 30, 40}));
    QCOMPARE(rowids(left()), (QList<qint64>{1, 2, 2, 3})); // 30 and 40 keep their Text Order numbers

    choose(b(), 1); // side B's own choice numbers all of side B
    QVERIFY(right().filtered());
    QCOMPARE(rowids(right()), (QList<qint64>{1, 2}));
    right().setFiltered(false);
    QCOMPARE(rowids(right()), kOneToFour);
}

// Four moves of the key word bring "Alphabetical L1" back; every move applies the side's
// chosen order, which the moved item need not be.
void TestLineOrdersWindow::keywordcycle()
{
    choose(a(), 10);
    QStringList seen;
    for (int k = 0; k < 4; ++k) {
        w().RankingMethodAdvSmoothComboBox1GraphicRightClick(10);
        seen << a()->itemText(10);
        QCOMPARE(a()->itemData(10, Qt::ToolTipRole).toString(), seen.last());
        QCOMPARE(left().indexName(), seen.last());
        QCOMPARE(right().indexName(), seen.last()); // side B matches side A
        QCOMPARE(rowids(left()), kOneToFour);
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("Alphabetical L2"), QStringLiteral("Alphabetical L3"),
                                QStringLiteral("Alphabetical L4"), QStringLiteral("Alphabetical L1")}));
    QCOMPARE(a()->itemData(10).toInt(), 1);

    choose(a(), 1);
    w().RankingMethodAdvSmoothComboBox1GraphicRightClick(11);
    QCOMPARE(a()->itemText(11), QStringLiteral("Alphabetical R2"));
    QCOMPARE(left().indexName(), QStringLiteral("Text Order"));
    w().RankingMethodAdvSmoothComboBox1GraphicRightClick(9); // not an alphabetical item
    QCOMPARE(a()->itemText(9), QStringLiteral("Dictionary Style"));

    // Side B's alphabetical items are its own, one further on.
    choose(b(), 12);
    w().RightSideRankingAdvSmoothComboBox2GraphicRightClick(12);
    QCOMPARE(b()->itemText(12), QStringLiteral("Alphabetical R2"));
    QCOMPARE(right().indexName(), QStringLiteral("Alphabetical R2"));
    QCOMPARE(a()->itemText(11), QStringLiteral("Alphabetical R2")); // unchanged by side B
    w().RightSideRankingAdvSmoothComboBox2GraphicRightClick(10);    // "Dictionary Style" there
    QCOMPARE(b()->itemText(10), QStringLiteral("Dictionary Style"));

    // Back to the first words for the other tests.
    for (int k = 0; k < 3; ++k) {
        w().RankingMethodAdvSmoothComboBox1GraphicRightClick(11);
        w().RightSideRankingAdvSmoothComboBox2GraphicRightClick(12);
    }
    QCOMPARE(a()->itemText(11), QStringLiteral("Alphabetical R1"));
    QCOMPARE(b()->itemText(12), QStringLiteral("Alphabetical R1"));
}

// A click on the graphic in the open list moves the key word without choosing the item.
void TestLineOrdersWindow::graphicclick()
{
    choose(a(), 1);
    a()->showPopup();
    QAbstractItemView *view = a()->view();
    KV_TRY_VERIFY(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(10, 0));
    QVERIFY(!item.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(item.right() - 8, item.center().y()));
    QCOMPARE(a()->itemText(10), QStringLiteral("Alphabetical L2"));
    QCOMPARE(a()->currentIndex(), 1);
    QVERIFY(view->isVisible());
    QCOMPARE(left().indexName(), QStringLiteral("Text Order"));
    // A click on the caption chooses the item as usual.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(item.left() + 8, item.center().y()));
    KV_TRY_VERIFY(!view->isVisible());
    QCOMPARE(a()->currentIndex(), 10);
    QCOMPARE(left().indexName(), QStringLiteral("Alphabetical L2"));
    for (int k = 0; k < 3; ++k)
        w().RankingMethodAdvSmoothComboBox1GraphicRightClick(10);
    QCOMPARE(a()->itemText(10), QStringLiteral("Alphabetical L1"));
    a()->clearFocus(); // a focused box opens its list on every change of item
}

// A choice made in the list, by mouse or by keys, closes it and applies the order once; an item
// changed with the arrow keys on the closed box opens the list.
void TestLineOrdersWindow::choiceinlist_data()
{
    QTest::addColumn<bool>("rightside");
    QTest::addColumn<bool>("bykeys");
    QTest::addColumn<QString>("order"); // of the side's table after the choice
    QTest::addRow("side A, mouse") << false << false << "Collocations (Right)";
    QTest::addRow("side A, keys") << false << true << "Collocations (Right)";
    QTest::addRow("side B, mouse") << true << false << "Text Order";
    QTest::addRow("side B, keys") << true << true << "Text Order";
}

void TestLineOrdersWindow::choiceinlist()
{
    QFETCH(bool, rightside);
    QFETCH(bool, bykeys);
    QFETCH(QString, order);
    QComboBox *box = rightside ? b() : a();
    for (QComboBox *c : {a(), b()}) // as an earlier row may have left them
        c->hidePopup();
    QApplication::setActiveWindow(&w());
    box->setFocus();
    KV_TRY_VERIFY(box->hasFocus());
    QSignalSpy chosen(box, &QComboBox::activated);
    box->showPopup();
    QAbstractItemView *view = box->view();
    KV_TRY_VERIFY(view->isVisible());
    const int item = box->currentIndex() + 2;
    if (bykeys) {
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    } else {
        const QRect r = view->visualRect(view->model()->index(item, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
    }
    QCOMPARE(box->currentIndex(), item);
    QCOMPARE(chosen.size(), 1);
    QVERIFY(!view->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!view->isVisible());
    QCOMPARE((rightside ? right() : left()).indexName(), order);

    // The arrow keys on the closed box change the item and open the list.
    QApplication::setActiveWindow(&w());
    box->setFocus();
    KV_TRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), item + 1);
    QVERIFY(view->isVisible());
    box->hidePopup();
    KV_TRY_VERIFY(!view->isVisible());
    box->clearFocus();
}

void TestLineOrdersWindow::defaultorder()
{
    QPushButton *set = w().RankingmethodButtonItem7;
    QLabel *current = w().DefaultRankingTextItem8;
    QCOMPARE(current->text(), QStringLiteral("Collocations"));
    choose(a(), 2);
    QCOMPARE(set->text(), QStringLiteral("Change to Collocations"));
    QVERIFY(!set->isEnabled());
    choose(a(), 1);
    QCOMPARE(set->text(), QStringLiteral("Change to Text Order"));
    QVERIFY(set->isEnabled());
    set->click();
    QCOMPARE(current->text(), QStringLiteral("Text Order"));
    QVERIFY(!set->isEnabled());
    choose(a(), 2);
    QVERIFY(set->isEnabled());
    set->click();
    QCOMPARE(current->text(), QStringLiteral("Collocations"));

    // A stored default selects its item, with the key word of an alphabetical one.
    w().selectrankingmethod(QStringLiteral("Alphabetical R3"));
    QCOMPARE(a()->currentIndex(), 11);
    QCOMPARE(a()->itemText(11), QStringLiteral("Alphabetical R3"));
    QCOMPARE(a()->itemData(11, Qt::ToolTipRole).toString(), QStringLiteral("Alphabetical R3"));
    w().RankingMethodAdvSmoothComboBox1GraphicRightClick(11);
    QCOMPARE(a()->itemText(11), QStringLiteral("Alphabetical R4"));
    w().RankingMethodAdvSmoothComboBox1GraphicRightClick(11);
    QCOMPARE(a()->itemText(11), QStringLiteral("Alphabetical R1"));
    w().selectrankingmethod(QStringLiteral("no such order"));
    QCOMPARE(a()->currentIndex(), 2);
}

// Closed tables are given their order for the lines to come; nothing is numbered.
void TestLineOrdersWindow::closedtables()
{
    left().close();
    right().close();
    choose(a(), 1);
    QCOMPARE(left().indexName(), QStringLiteral("Text Order"));
    QCOMPARE(right().indexName(), QStringLiteral("Text Order"));
    choose(b(), 3);
    QCOMPARE(right().indexName(), QStringLiteral("Collocations (Both)"));
    QVERIFY(!left().isOpen());
    QVERIFY(!right().isOpen());
    // Settings applying side A's order give no Sender: the order is not set, side B still follows.
    b()->setCurrentIndex(0);
    a()->setCurrentIndex(0);
    w().RankingMethodAdvSmoothComboBox1CloseUp(nullptr);
    QCOMPARE(left().indexName(), QStringLiteral("Text Order"));
    QCOMPARE(right().indexName(), QStringLiteral("Random Order"));
}

KV_WINDOW_TEST_MAIN(TestLineOrdersWindow)
#include "tst_lineorders_window.moc"
