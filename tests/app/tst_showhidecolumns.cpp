// The columns dialog: which of a grid's columns it lists and how, what its buttons do to the
// ticks, and which columns the grid shows afterwards; once through the real main window.

#include "checks.h"
#include "failloudly.h"
#include "mainwindowfixture.h"
#include "screenchecks.h"
#include "windowtestmain.h"

#include "KovarenClientShowHideColumnsUnit8.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include "ui/stringgrid.h"
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <initializer_list>
#include <memory>

using kv::ui::DialogScript;

namespace {

const char *const kNoHeader = "<no header item>";
// Compared with the prompt's text through expectMessage, so it has to match the program's wording
// to the letter.
const QString kMustSelect = QStringLiteral("You must select at least one column.");

// Takes char pointers so that kNoHeader can stand between ordinary literals in the data rows.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// A grid with one column per header; kNoHeader leaves that column without a header item.
std::unique_ptr<kv::ui::StringGrid> makegrid(const QStringList &headers, const QList<int> &hidden)
{
    auto grid = std::make_unique<kv::ui::StringGrid>();
    grid->setColumnCount(int(headers.size()));
    grid->setRowCount(3);
    // The sentinel only skips setHeader. An empty string does go through setHeader, so a blank
    // header and a column that was never given one are two separate cases for the dialog.
    for (int column = 0; column < headers.size(); ++column) {
        if (headers.at(column) != QLatin1String(kNoHeader))
            grid->setHeader(column, headers.at(column));
        // Cells name their place, row first: column 2 of row 1 holds "r1c2".
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->setCell(column, row, QStringLiteral("r%1c%2").arg(row).arg(column));
    }
    // Hiding waits until the columns exist, since the indexes refer to the count set above.
    for (const int column : hidden)
        grid->setColumnHidden(column, true);
    return grid;
}

// Collects the indexes in ascending order. QList compares element by element, so expected lists
// must be ascending too: hiding 3 and then 1 still reads as {1, 3}.
QList<int> hiddencolumns(const kv::ui::StringGrid &grid)
{
    QList<int> hidden;
    for (int column = 0; column < grid.columnCount(); ++column)
        if (grid.isColumnHidden(column))
            hidden << column;
    return hidden;
}

// Each item as "caption|tag|x" (ticked) or "caption|tag|-".
QStringList listitems(const TForm8 *dialog)
{
    const kv::ui::SmoothListBox *list = dialog->ShowHideColAdvSmoothListBox1;
    QStringList items;
    for (int i = 0; i < list->itemCount(); ++i)
        items << QStringLiteral("%1|%2|%3")
                     .arg(list->itemCaption(i))
                     .arg(list->itemTag(i))
                     .arg(list->itemChecked(i) ? QLatin1Char('x') : QLatin1Char('-'));
    return items;
}

// Steps a person takes in the shown dialog: "tick CAPTION" / "untick CAPTION" with the space
// bar on that item, "press CAPTION" on a button, "Escape", and "open" to check that the dialog
// is still up. The steps must close it.
void runsteps(TForm8 *dialog, const QStringList &steps)
{
    // The checks here return from this function only, not from the test. Whoever calls it has to
    // ask QTest::currentTestFailed() before going on.
    QListWidget *list = dialog->ShowHideColAdvSmoothListBox1->listWidget();
    for (const QString &step : steps) {
        // Everything after the first space, so captions of several words stay whole: "press Invert
        // selection" gives "Invert selection", and "Escape" gives an empty string.
        const QString what = step.section(u' ', 1);
        if (step.startsWith(QLatin1String("tick ")) || step.startsWith(QLatin1String("untick "))) {
            // "untick " does not start with "tick ", so this one test tells the two apart.
            const bool tick = step.startsWith(QLatin1String("tick "));
            // Exactly one item must carry the caption. Two columns with the same header would make
            // the step ambiguous and fail it.
            const QList<QListWidgetItem *> found = list->findItems(what, Qt::MatchExactly);
            QVERIFY2(found.size() == 1, qPrintable(step));
            // The space bar toggles, so a step that names the state the item already has would do
            // the opposite of what it says. It fails here instead.
            QVERIFY2(found.first()->checkState() == (tick ? Qt::Unchecked : Qt::Checked), qPrintable(step));
            // The key acts on the current item, so this has to come before the key click.
            list->setCurrentItem(found.first());
            QTest::keyClick(list, Qt::Key_Space);
            QVERIFY2(found.first()->checkState() == (tick ? Qt::Checked : Qt::Unchecked), qPrintable(step));
        } else if (step.startsWith(QLatin1String("press "))) {
            QPushButton *button = nullptr;
            // The search goes through nested children as well. If several buttons share the
            // caption, the last one found is clicked.
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == what)
                    button = b;
            QVERIFY2(button && button->isVisible(), qPrintable(step));
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (step == QLatin1String("Escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (step == QLatin1String("open")) {
            QVERIFY2(dialog->isVisible() && dialog->result() != QDialog::Accepted, "the dialog closed");
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    // A dialog that is still up has a result too, Rejected by default, and would pass for a
    // cancelled one.
    QVERIFY2(!dialog->isVisible(), "the steps left the dialog open");
}

// Answers the dialog with the steps and records the list as it was when it came up.
std::function<int(QDialog *)> answerwith(const QStringList &steps, QStringList *listed = nullptr)
{
    // The steps are copied into the function, but listed is kept as a bare pointer: the list it
    // points to must outlive the run of the dialog.
    return [steps, listed](QDialog *d) {
        auto *dialog = qobject_cast<TForm8 *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        // Taken before the first step, so it shows the ticks as derived from the grid and not as
        // changed by the steps.
        if (listed)
            *listed = listitems(dialog);
        dialog->show();
        runsteps(dialog, steps);
        // A failed step ends runsteps early, perhaps with the dialog still open. Rejected is then
        // returned whatever the dialog's own result is.
        return QTest::currentTestFailed() ? int(QDialog::Rejected) : dialog->result();
    };
}

} // namespace

// Each test queues an answer for "Form8" in a DialogScript, calls showhidecolumns, which runs that
// answer on the real dialog, and then verifies the prompts before it looks at the grid. The return
// value of showhidecolumns tells whether the choice was applied: true after an accepted OK, false
// after Cancel or Escape.
class TestShowHideColumns : public QObject {
    Q_OBJECT

private slots:
    void listsTheGridsColumns_data();
    void listsTheGridsColumns();
    void buttonsDecideTheShownColumns_data();
    void buttonsDecideTheShownColumns();
    void resultTableOfTheMainWindow();
    void layoutShowsEverythingUnclipped();

private:
    // No test calls it. As a member it lives as long as the test object and so spans all the test
    // functions.
    UnscriptedPromptsFail m_prompts;
};

// Each expected item carries the column index as its tag, and is ticked when the column is not in
// the hidden list.
void TestShowHideColumns::listsTheGridsColumns_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QStringList>("items");

    QTest::addRow("every column shown") << strings({"Word", "Freq.", "LL"}) << QList<int>{}
                                        << strings({"Word|0|x", "Freq.|1|x", "LL|2|x"});
    QTest::addRow("hidden columns unticked") << strings({"Word", "Freq.", "LL", "Bayes"}) << QList<int>{0, 2}
                                             << strings({"Word|0|-", "Freq.|1|x", "LL|2|-", "Bayes|3|x"});
    // Columns 0, 2, 3 and 5 have blank or no headers and get no item. Word and Freq. stand in list
    // rows 0 and 1 but keep their column indexes 1 and 4 as tags.
    QTest::addRow("empty headers absent, tags count them")
        << strings({"", "Word", " ", kNoHeader, "Freq.", "\t"}) << QList<int>{3} << strings({"Word|1|x", "Freq.|4|x"});
    // Blank headers are left out, but a header with some text keeps its outer spaces in the
    // caption.
    QTest::addRow("caption kept untrimmed")
        << strings({"  Per Thou. ", "LL"}) << QList<int>{1} << strings({"  Per Thou. |0|x", "LL|1|-"});
    QTest::addRow("all headers empty") << strings({"", "  ", kNoHeader}) << QList<int>{1} << QStringList{};
    // The dialog is still expected to come up, with an empty list.
    QTest::addRow("no columns") << QStringList{} << QList<int>{} << QStringList{};
}

void TestShowHideColumns::listsTheGridsColumns()
{
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, hidden);
    QFETCH(QStringList, items);

    const auto grid = makegrid(headers, hidden);
    QStringList listed;
    DialogScript script;
    script.expectDialog(QStringLiteral("Form8"), answerwith({QStringLiteral("press Cancel")}, &listed));
    QVERIFY(!showhidecolumns(nullptr, grid.get()));
    KV_CALL(kvtest::verifyprompts(script));
    // constFirst needs at least one prompt, so this stays behind the check of the prompts.
    QCOMPARE(script.prompts().constFirst().caption, QStringLiteral("Select columns to show"));
    QCOMPARE(listed, items);
    // Cancel must leave the grid as makegrid built it.
    QCOMPARE(hiddencolumns(*grid), hidden);
    QVERIFY(!Form8); // freed after its run
}

// hiddenAfter is the grid's state after the dialog has closed. Where applied is false it equals
// hidden, whatever the steps did to the ticks.
void TestShowHideColumns::buttonsDecideTheShownColumns_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("messages"); // how often "You must select at least one column." comes
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QList<int>>("hiddenAfter");

    const QStringList four = strings({"Word", "Freq.", "LL", "Bayes"});
    QTest::addRow("untick one") << four << QList<int>{} << strings({"untick Freq.", "press OK"}) << 0 << true
                                << QList<int>{1};
    QTest::addRow("tick a hidden one") << four << QList<int>{1, 2} << strings({"tick LL", "press OK"}) << 0 << true
                                       << QList<int>{1};
    // LL is in list row 2 and Freq. in row 1, but their tags are 4 and 2. Hiding by list row would
    // give {1, 2} instead of the expected {2, 4}.
    QTest::addRow("the tag names the column, not the row")
        << strings({"Word", "", "Freq.", kNoHeader, "LL"}) << QList<int>{}
        << strings({"untick LL", "untick Freq.", "press OK"}) << 0 << true << QList<int>{2, 4};
    // Columns 1 and 3 have no item that could be ticked, so an accepted OK shows them. LL has an
    // unticked item and stays hidden, which leaves {2}.
    QTest::addRow("OK shows columns without a header") << strings({"Word", "", "LL", " "}) << QList<int>{1, 2, 3}
                                                       << strings({"press OK"}) << 0 << true << QList<int>{2};
    QTest::addRow("Show all") << four << QList<int>{0, 2, 3} << strings({"press Show all", "press OK"}) << 0 << true
                              << QList<int>{};
    // Ticks on 0 and 2 become ticks on 1 and 3, so the hidden set changes from {1, 3} to {0, 2}.
    QTest::addRow("Invert selection") << four << QList<int>{1, 3} << strings({"press Invert selection", "press OK"})
                                      << 0 << true << QList<int>{0, 2};
    QTest::addRow("none ticked: the message, the dialog stays, Cancel")
        << four << QList<int>{1, 2, 3} << strings({"untick Word", "press OK", "open", "press Cancel"}) << 1 << false
        << QList<int>{1, 2, 3};
    // The refused OK must leave the dialog usable: Show all ticks both items again and the second
    // OK goes through.
    QTest::addRow("none ticked, then Show all")
        << strings({"Word", "Freq."}) << QList<int>{}
        << strings({"untick Word", "untick Freq.", "press OK", "open", "press Show all", "press OK"}) << 1 << true
        << QList<int>{};
    QTest::addRow("inverting all ticked leaves none")
        << four << QList<int>{} << strings({"press Invert selection", "press OK", "open", "press Cancel"}) << 1 << false
        << QList<int>{};
    QTest::addRow("Cancel after changes")
        << four << QList<int>{3} << strings({"untick Word", "press Show all", "press Cancel"}) << 0 << false
        << QList<int>{3};
    QTest::addRow("Escape after changes")
        << four << QList<int>{} << strings({"untick LL", "Escape"}) << 0 << false << QList<int>{};
    // With no items Show all has nothing to tick, so both presses of OK are refused, hence two
    // messages. Column 1 stays hidden, because columns without a header are shown only when OK is
    // accepted.
    QTest::addRow("all headers empty: OK only brings the message")
        << strings({"", " ", kNoHeader}) << QList<int>{1}
        << strings({"press OK", "open", "press Show all", "press OK", "open", "press Cancel"}) << 2 << false
        << QList<int>{1};
}

void TestShowHideColumns::buttonsDecideTheShownColumns()
{
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, hidden);
    QFETCH(QStringList, steps);
    QFETCH(int, messages);
    QFETCH(bool, applied);
    QFETCH(QList<int>, hiddenAfter);

    const auto grid = makegrid(headers, hidden);
    DialogScript script;
    script.expectDialog(QStringLiteral("Form8"), answerwith(steps));
    // One expectation for each refused OK, queued behind the dialog because the messages come up
    // while it runs.
    for (int i = 0; i < messages; ++i)
        script.expectMessage(kMustSelect, kv::ui::Cancel);
    QCOMPARE(showhidecolumns(nullptr, grid.get()), applied);
    KV_CALL(kvtest::verifyprompts(script));
    // The prompts hold the dialog as well as the messages, so the dialog is skipped here. Cancel
    // must be the only button of the message.
    for (const DialogScript::Prompt &p : script.prompts()) {
        if (p.kind != DialogScript::Kind::Message)
            continue;
        QCOMPARE(p.type, kv::ui::MsgType::Information);
        QCOMPARE(p.buttons, kv::ui::Buttons(kv::ui::Cancel));
    }
    QCOMPARE(hiddencolumns(*grid), hiddenAfter);
    // Checked after applied and cancelled runs alike: a grid left with updates off would no longer
    // repaint.
    QVERIFY(grid->updatesEnabled());
    QVERIFY(!Form8);
}

void TestShowHideColumns::resultTableOfTheMainWindow()
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // A result page as the research tools will make it: a caption and a grid whose first
    // column has no header.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *grid = new kv::ui::StringGrid(page);
    grid->setColumnCount(4);
    grid->setRowCount(2);
    // The first label is an empty text, so Word starts at index 1 and the expected tags below run
    // from 1 to 3.
    grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Word"), QStringLiteral("Freq."), QStringLiteral("Texts")});
    layout->addWidget(grid);
    kv::ui::Pager *pager = w.SearchHistoryAdvOfficePager2;
    // addPage returns the index of the new page, which is made the active one at once.
    pager->setActivePageIndex(pager->addPage(page, QStringLiteral("Table 1")));
    QCOMPARE(pager->activePage(), page);

    // Declared outside the block because it is filled while the dialog runs and checked after the
    // script is gone.
    QPoint offset;
    {
        // Each run gets a script of its own, which ends with its block before the next one is set
        // up.
        DialogScript script;
        script.expectDialog(QStringLiteral("Form8"), [&](QDialog *d) {
            // Owned by the window and shown over its middle.
            if (d->parentWidget() != &w)
                return int(QDialog::Rejected);
            // Shown before measuring, so that the position is the one the dialog really took. The
            // show in answerwith then finds it already visible.
            d->show();
            offset = d->frameGeometry().center() - w.frameGeometry().center();
            // answerwith only builds the answer, so it is called with the dialog right away.
            return answerwith({QStringLiteral("untick Freq."), QStringLiteral("press OK")})(d);
        });
        QVERIFY(showhidecolumns(&w, grid));
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(hiddencolumns(*grid), QList<int>{2});
    // The distance is the sum of both offsets without their signs: 25 across and -15 down makes 40
    // and still passes. It is checked out here because the lambda returns an int, and QVERIFY
    // returns without a value.
    QVERIFY2(offset.manhattanLength() <= 40, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

    QStringList listed;
    {
        DialogScript script;
        script.expectDialog(QStringLiteral("Form8"),
                            answerwith({QStringLiteral("press Show all"), QStringLiteral("press OK")}, &listed));
        QVERIFY(showhidecolumns(&w, grid));
        KV_CALL(kvtest::verifyprompts(script));
    }
    // The second dialog reads its ticks from the grid, so Freq., hidden by the first run, comes up
    // unticked.
    QCOMPARE(listed, (strings({"Word|1|x", "Freq.|2|-", "Texts|3|x"})));
    QCOMPARE(hiddencolumns(*grid), QList<int>{});
    QVERIFY(!Form8);
}

void TestShowHideColumns::layoutShowsEverythingUnclipped()
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    // Twelve columns, the first with an empty header and three of them hidden, so that the list is
    // long and has both ticked and unticked items.
    const QStringList headers = strings({"", "Word", "Freq.", "Per Thou.", "Texts", "Ref. Freq.", "Ref. Per Thou.",
                                         "LL", "Bayes Factor", "Effect Size", "Dispersion", "Keyness"});
    const auto grid = makegrid(headers, {3, 5, 6});

    DialogScript script;
    script.expectDialog(QStringLiteral("Form8"), [&](QDialog *d) {
        auto *dialog = qobject_cast<TForm8 *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        // An inner lambda without a return value, as the test macros need. A failed check leaves
        // only this lambda, and the reject below still closes the dialog.
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QCOMPARE(dialog->size(), QSize(291, 338));
            // Equal limits mean that the user can't resize the dialog.
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
            QCOMPARE(kvtest::squeezedcontrol(dialog), QString());
            // Direct children only: their geometry is in the dialog's own coordinates, while that
            // of deeper widgets is relative to their parents.
            for (QWidget *c : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                QVERIFY2(dialog->rect().contains(c->geometry()), qPrintable(c->objectName()));
            // Show all and Invert selection on top, OK and Cancel at the bottom, left and right.
            QVERIFY(dialog->AdvGlowButton1->x() < dialog->AdvGlowButton7->x());
            QVERIFY(dialog->AdvGlowButton4->x() < dialog->AdvGlowButton3->x());
            QVERIFY(dialog->AdvGlowButton7->geometry().bottom() < dialog->ShowHideColAdvSmoothListBox1->y());
            QVERIFY(dialog->ShowHideColAdvSmoothListBox1->geometry().bottom() < dialog->AdvGlowButton4->y());
            QVERIFY(dialog->AdvGlowButton4->isDefault());
            QCOMPARE(dialog->AdvGlowButton7->toolTip(), QStringLiteral("Invert Selection: Select only those entries "
                                                                       "which are not currently selected."));
            const QPixmap shot = dialog->grab();
            // grab measures in device pixels, so the two sizes agree at a display scale of 1.
            QCOMPARE(shot.size(), dialog->size());
            // The picture is written only when the variable names a folder. Otherwise the grab
            // serves just for the size check.
            const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                QVERIFY(shot.save(dir + QStringLiteral("/showhidecolumns.png")));
        }();
        // Rejecting makes showhidecolumns return false, as the test expects below.
        dialog->reject();
        return dialog->result();
    });
    QVERIFY(!showhidecolumns(&owner, grid.get()));
    KV_CALL(kvtest::verifyprompts(script));
}

KV_WINDOW_TEST_MAIN(TestShowHideColumns)
#include "tst_showhidecolumns.moc"
