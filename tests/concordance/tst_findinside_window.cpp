// "Search Inside..." in the real window against the loopback server: the dialog answered as a
// user would, and the ticks it leaves on the lines, counted by the test from the line fields.

#include "SearchInsidePopupUnit1.h"
#include "checks.h"
#include "linefilters.h"
#include "onlinewindow.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using kv::dataset::DataSet;

namespace {

// Rows whose Window text on both sides holds `what` (lowered A to Z, as the user's text).
QList<int> rowsholding(DataSet &t, const QString &what)
{
    QList<int> rows;
    const int lk = t.fieldByName(QStringLiteral("LeftKWIC")).index();
    const int rk = t.fieldByName(QStringLiteral("RightKWIC")).index();
    for (int r = 0; r < t.recordCount(); ++r) {
        QString text = t.valueAt(r, lk).toString() + QLatin1Char(' ') + t.valueAt(r, rk).toString();
        for (QChar &c : text)
            if (c >= u'A' && c <= u'Z')
                c = c.toLower();
        if ((QLatin1Char(' ') + text + QLatin1Char(' ')).contains(what))
            rows << r;
    }
    return rows;
}

QList<int> tickedrows(DataSet &t)
{
    QList<int> rows;
    const int rating = t.fieldByName(QStringLiteral("user_rating")).index();
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.valueAt(r, rating).toInt() == 1)
            rows << r;
    return rows;
}

// Fills the dialog in and presses one of its buttons; the dialog's own result is the answer.
std::function<int(QDialog *)> answer(const QString &text, int range, int leftright, bool separate, bool markall,
                                     QStringList *seen = nullptr)
{
    return [=](QDialog *dialog) {
        auto *d = qobject_cast<TForm1 *>(dialog);
        if (!d)
            return int(QDialog::Rejected);
        if (seen) {
            *seen = d->textHistory();
            *seen << QString::number(d->radioItemIndex()) << QString::number(d->AdvOfficeRadioGroup1->isEnabled());
        }
        d->TexttoFindAdvComboBox1->setEditText(text);
        d->SearchInsideRangeAdvComboBox1->setCurrentIndex(range);
        d->SearchInsideLeftRightAdvComboBox2->setCurrentIndex(leftright);
        d->SemicolonseparatorCheckBox2->setChecked(separate);
        d->setResult(QDialog::Rejected);
        (markall ? d->SearchInsideFindAllAdvGlowButton1 : d->SearchInsideClearAllAdvGlowButton2)->click();
        return d->result();
    };
}

} // namespace

class TestFindInsideWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void markAndClear();
    void refusals();
    void sideAFiltered();

private:
    std::unique_ptr<OnlineWindowFixture> m_fixture;
    TForm5 &w() { return m_fixture->window(); }
};

void TestFindInsideWindow::initTestCase()
{
    KV_CALL(startsearched(m_fixture, QStringLiteral("water")));
}

void TestFindInsideWindow::markAndClear()
{
    DataSet &left = m_fixture->hub().LeftLinesClientDataSet1;
    kv::ui::DialogScript &script = m_fixture->script();
    QCOMPARE(w().filtermode, lfsUnfilteredNoCheckboxes);
    // "of the", or the first of a few texts that some lines hold and others not.
    QString find;
    QList<int> ofthe;
    for (const QString &candidate :
         {QStringLiteral("of the"), QStringLiteral("in the"), QStringLiteral("the w"), QStringLiteral("of")}) {
        ofthe = rowsholding(left, candidate);
        find = candidate;
        if (!ofthe.isEmpty() && ofthe.size() < left.recordCount())
            break;
    }
    QVERIFY2(!ofthe.isEmpty() && ofthe.size() < left.recordCount(), qPrintable(find));

    // Window, both sides of the node; one side shown, so only side A, its choice fixed.
    QStringList seen;
    script.expectDialog(QStringLiteral("Form1"), answer(find, 0, 2, true, true, &seen));
    w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
    QCOMPARE(seen, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(tickedrows(left), ofthe);
    QCOMPARE(w().leftnumberselected, ofthe.size());
    QCOMPARE(w().filtermode, lfsUnfiltered);
    QCOMPARE(w().findinsideshowing, find);
    QCOMPARE(w().findinsidetexthistory, find);
    QVERIFY(w().sideshowscheckboxes(kv::Side::Left));

    // Every line ticked, then "Clear all matching lines" with "the": only its matches lose
    // their ticks, and the text does not join the list.
    w().markalllines(kv::Side::Left, true);
    const QList<int> the = rowsholding(left, QStringLiteral("the"));
    script.expectDialog(QStringLiteral("Form1"), answer(QStringLiteral("the"), 0, 2, true, false, &seen));
    w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
    QCOMPARE(seen.first(), find); // the list came back
    QList<int> rest;
    for (int r = 0; r < left.recordCount(); ++r)
        if (!the.contains(r))
            rest << r;
    QCOMPARE(tickedrows(left), rest);
    QCOMPARE(w().leftnumberselected, rest.size());
    QCOMPARE(w().findinsidetexthistory, find);
    QCOMPARE(w().filtermode, lfsUnfiltered);

    // "Clear text" empties the list too, and that is kept after a Cancel.
    script.expectDialog(QStringLiteral("Form1"), [](QDialog *dialog) {
        auto *d = qobject_cast<TForm1 *>(dialog);
        d->ClearSearchInsideTextButton->click();
        return int(QDialog::Rejected);
    });
    w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
    QCOMPARE(w().findinsidetexthistory, QString());
    QCOMPARE(w().findinsideshowing, QString());
    QCOMPARE(tickedrows(left), rest);
}

void TestFindInsideWindow::refusals()
{
    DataSet &left = m_fixture->hub().LeftLinesClientDataSet1;
    kv::ui::DialogScript &script = m_fixture->script();
    w().markalllines(kv::Side::Left, false);
    w().filtermode = lfsUnfiltered;

    // Blanks with a wildcard and no separator: the message, and the dialog stays open.
    bool stillopen = false;
    script.expectDialog(QStringLiteral("Form1"), [&stillopen, &script](QDialog *dialog) {
        auto *d = qobject_cast<TForm1 *>(dialog);
        d->TexttoFindAdvComboBox1->setEditText(QStringLiteral("of t*"));
        d->SemicolonseparatorCheckBox2->setChecked(false);
        d->UseWildcardsCheckBox1->setChecked(true);
        script.expectMessage(QStringLiteral("Spaces are not allowed when using wildcards."), kv::ui::Ok);
        d->setResult(-1);
        d->SearchInsideFindAllAdvGlowButton1->click();
        stillopen = d->result() == -1;
        return int(QDialog::Rejected);
    });
    w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
    QVERIFY(stillopen);
    QVERIFY(tickedrows(left).isEmpty());
    QCOMPARE(w().findinsideseparate, false); // the settings are kept whatever the result
    w().findinsideseparate = true;

    // A pattern that is only a wildcard once its punctuation is stripped would clear every line:
    // refused with its message, the dialog stays open and every tick stays.
    w().markalllines(kv::Side::Left, true);
    for (bool markall : {false, true}) {
        stillopen = false;
        script.expectDialog(QStringLiteral("Form1"), [&stillopen, &script, markall](QDialog *dialog) {
            auto *d = qobject_cast<TForm1 *>(dialog);
            d->TexttoFindAdvComboBox1->setEditText(QStringLiteral("(.*)"));
            d->UseWildcardsCheckBox1->setChecked(true);
            script.expectMessage(QStringLiteral("Punctuation is ignored when using wildcards, so this pattern "
                                                "would match every line."),
                                 kv::ui::Ok);
            d->setResult(-1);
            (markall ? d->SearchInsideFindAllAdvGlowButton1 : d->SearchInsideClearAllAdvGlowButton2)->click();
            stillopen = d->result() == -1;
            return int(QDialog::Rejected);
        });
        w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
        QVERIFY(stillopen);
        QCOMPARE(tickedrows(left).size(), left.recordCount());
        QVERIFY(!w().findinsidetexthistory.contains(QStringLiteral("(.*)")));
    }
    w().markalllines(kv::Side::Left, false);

    // An empty text closes the dialog without marking, and leaves no blank entry in the list.
    w().findinsidetexthistory = QStringLiteral("dog");
    script.expectDialog(QStringLiteral("Form1"), answer(QString(), 0, 2, true, true));
    w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
    QCOMPARE(w().findinsidetexthistory, QStringLiteral("dog"));
    QVERIFY(tickedrows(left).isEmpty());

    // Both sides filtered: the command does nothing at all (no dialog is expected).
    w().filtermode = lfsBothfiltered;
    w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
    QCOMPARE(w().filtermode, lfsBothfiltered);
    w().filtermode = lfsUnfiltered;
}

// Side A filtered with two sides: only side B can be searched, and the state stays.
void TestFindInsideWindow::sideAFiltered()
{
    m_fixture->search(QStringLiteral("water OR large"));
    OnlineWindowFixture::waitatrest();
    w().allowmaintabchanges = true;
    QVERIFY(w().linestwosided());
    DataSet &left = m_fixture->hub().LeftLinesClientDataSet1;
    DataSet &right = m_fixture->hub().RightLinesClientDataSet1;
    QVERIFY(right.recordCount() > 0);
    w().filtermode = lfsLeftfiltered;
    w().markalllines(kv::Side::Left, true);
    const QList<int> a = tickedrows(left);

    QStringList seen;
    m_fixture->script().expectDialog(QStringLiteral("Form1"), answer(QStringLiteral("*"), 0, 2, true, true, &seen));
    w().FiltersAdvStickyPopupMenuItemClick(kv::concordance::fmiSearchInside);
    QCOMPARE(seen.mid(seen.size() - 2), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    QCOMPARE(tickedrows(right).size(), right.recordCount()); // "*" finds a word in every line
    QCOMPARE(w().rightnumberselected, right.recordCount());
    QCOMPARE(tickedrows(left), a);
    QCOMPARE(w().filtermode, lfsLeftfiltered);
    w().filtermode = lfsUnfiltered;
}

KV_WINDOW_TEST_MAIN(TestFindInsideWindow)
#include "tst_findinside_window.moc"
