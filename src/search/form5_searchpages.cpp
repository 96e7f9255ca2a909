// The Search tab's sub-pages: the offline guard, and the shared controls that follow the user
// from page to page.

#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Puts widget into the box layout of its new parent at index, unless it is there already.
void placeinlayout(QWidget *widget, QWidget *parent, int index)
{
    // A parent that is null, or whose layout is no box layout, gives null here, and the widget
    // then stays where it is.
    auto *l = parent ? qobject_cast<QBoxLayout *>(parent->layout()) : nullptr;
    if (!widget || !l)
        return;
    if (widget->parentWidget() == parent && l->indexOf(widget) == index)
        return;
    // The widget leaves its old layout before the count below is taken. For a move within one
    // layout, counting it still in its old place would allow an index one too high.
    if (QWidget *old = widget->parentWidget(); old && old->layout())
        old->layout()->removeWidget(widget);
    // The index is capped at the number of items: index 2 in a layout with one item becomes 1, the
    // end. Inserting also gives the widget the layout's parent.
    l->insertWidget(std::min(index, int(l->count())), widget);
    // Qt hides a widget that gets a new parent, so it has to be shown again.
    widget->show();
}

// The research page's holder names the compare corpus in labels while the box stands on the
// compare page; with the box there, the box names it.
void showcompareboxhere(QWidget *holder, bool here)
{
    // Labels inside nested panels are left out. The loop starts at 1, so the first label keeps its
    // state, and a holder with fewer than two labels is unchanged.
    const auto labels = holder->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    for (qsizetype i = 1; i < labels.size(); ++i)
        labels[i]->setVisible(!here);
}

} // namespace

// Answers whether the connection dialog should open. The tag counts the attempts: at 0 and 1 the
// answer is true at once, at 2 the user is asked and the count starts again, so the fourth attempt
// goes straight through like the first.
bool Form5SearchPart::confirmofflinetabchange()
{
    // Two attempts go straight to the connection dialog; the third asks first.
    if (SearchWordsorTagsAdvOfficePager1Tag < 2) {
        ++SearchWordsorTagsAdvOfficePager1Tag;
        return true;
    }
    // Reset before the question, so the round starts again whichever button is chosen.
    SearchWordsorTagsAdvOfficePager1Tag = 0;
    return kv::ui::messageBox(QStringLiteral("Only the Search History, DIY Text Tools and the LL Calculator are "
                                             "available when in offline mode.\r\rDo you want to check your "
                                             "connection now?"),
                              kv::ui::MsgType::Confirmation, kv::ui::Yes | kv::ui::No) == kv::ui::Yes;
}

// Decides before the switch whether the pager may go to page `to`; false keeps the user on the
// present page.
bool Form5SearchPart::SearchWordsorTagsAdvOfficePager1Changing(int, int to)
{
    QWidget *page = SearchWordsorTagsAdvOfficePager1->page(to);
    if (page == SearchCompareCorpusOfficePage && !SearchCompareCorpusOfficePage->isEnabled())
        return false;
    // 255 is the offline state; with any other value the rest of this method is skipped.
    if (ConnectionStatus != 255)
        return true;
    if (page == ResearchToolsOfficePage) {
        // Offline, the research page is turned to its DIY tools before it comes into view.
        if (form().DIYTextToolsOfficePage1)
            ResearchToolsAdvOfficePager1->setActivePage(form().DIYTextToolsOfficePage1);
        return true;
    }
    if (page == HistoryTab)
        return true;
    // Answering No keeps the page without opening the dialog. Otherwise the dialog's result
    // decides, so the switch takes place only if it returns true.
    return confirmofflinetabchange() && showconnectiondialog();
}

// Runs after the switch and fetches the shared controls (corpus box, font panel) to the page now
// shown. There is one of each, so the page left behind loses them until it is opened again. The
// checks on the present parent keep a repeated visit from moving anything.
void Form5SearchPart::SearchWordsorTagsAdvOfficePager1Change()
{
    TForm5 &w = form();
    QWidget *page = SearchWordsorTagsAdvOfficePager1->activePage();
    if (page == SearchCompareCorpusOfficePage) {
        if (DBAdvSmoothComboBox2->parentWidget() != CompareCorpusRightAdvSmoothPanel1) {
            // The holder's labels come back because the corpus box is about to leave it.
            if (CorpusSelectionHolderPanel)
                showcompareboxhere(CorpusSelectionHolderPanel, false);
            // The box goes in first, so that index 2 for the panel counts it.
            placeinlayout(DBAdvSmoothComboBox2, CompareCorpusRightAdvSmoothPanel1, 1);
            placeinlayout(AdvSmoothPanel75, CompareCorpusRightAdvSmoothPanel1, 2);
        }
    } else if (page == ResearchToolsOfficePage) {
        // Found by object name; if there is no such widget the font panel stays where it is.
        QWidget *calculatorbar = findChild<QWidget *>(QStringLiteral("LLCalcTopAdvSmoothPanel"));
        if (calculatorbar && FontControlPanel->parentWidget() != calculatorbar) {
            // The calculator's top bar holds rows: the font panel leads its first row.
            auto *rows = qobject_cast<QBoxLayout *>(calculatorbar->layout());
            // The first item may hold a widget instead of a layout; the result is then null and
            // nothing is moved.
            auto *first = rows && rows->count() > 0 ? qobject_cast<QBoxLayout *>(rows->itemAt(0)->layout()) : nullptr;
            if (first) {
                // This must precede setParent(): afterwards parentWidget() is the new parent, and
                // the old layout could no longer be reached this way.
                if (QWidget *old = FontControlPanel->parentWidget(); old && old->layout())
                    old->layout()->removeWidget(FontControlPanel);
                FontControlPanel->setParent(calculatorbar);
                first->insertWidget(0, FontControlPanel);
                FontControlPanel->show();
                if (w.LLCalcFormatReminderLabel1) {
                    if (QWidget *old = w.LLCalcFormatReminderLabel1->parentWidget(); old && old->layout())
                        old->layout()->removeWidget(w.LLCalcFormatReminderLabel1);
                    w.LLCalcFormatReminderLabel1->setParent(calculatorbar);
                    first->insertWidget(1, w.LLCalcFormatReminderLabel1);
                }
            }
        }
        // The tools page's own change handler runs only if the corpus box had to be fetched, not
        // at each visit.
        if (CorpusSelectionHolderPanel && DBAdvSmoothComboBox2->parentWidget() != CorpusSelectionHolderPanel) {
            placeinlayout(DBAdvSmoothComboBox2, CorpusSelectionHolderPanel, 1);
            DBAdvSmoothComboBox2->move(DBAdvSmoothComboBox2->x(), 10);
            showcompareboxhere(CorpusSelectionHolderPanel, true);
            ResearchToolsAdvOfficePager1Change();
        }
    } else if (page == HistoryTab) {
        if (w.SearchHistoryAdvOfficePager2->activePage() == w.MainSearchHistoryAdvOfficePage) {
            if (FontControlPanel->parentWidget() != HistoryTabTopAdvSmoothPanel1) {
                w.moveFontControlPanel(HistoryTabTopAdvSmoothPanel1);
                if (auto *bar = qobject_cast<QBoxLayout *>(HistoryTabTopAdvSmoothPanel1->layout())) {
                    // The button is taken out first, so that its old place does not shift the font
                    // panel's index. Should the font panel not be in this bar, indexOf() gives -1
                    // and the button goes to 0.
                    bar->removeWidget(w.LoadHistoryAdvGlowButton);
                    bar->insertWidget(bar->indexOf(FontControlPanel) + 1, w.LoadHistoryAdvGlowButton);
                }
            }
            w.HistorySendtoRightAdvGlowButton->setEnabled(w.leftallfeatures[0] + w.leftfilterfeatures[0] > 0);
        } else {
            // The other history pages place their controls in their own handler.
            w.SearchHistoryAdvOfficePager2Change();
        }
    }
}

void Form5SearchPart::connectsearchpages()
{
    SearchWordsorTagsAdvOfficePager1->setChangingHandler([this](int from, int to) {
        // Starts as false, so a check that raises before giving its answer refuses the page
        // change.
        bool allow = false;
        kv::system::guarded("SearchWordsorTagsAdvOfficePager1Changing",
                            [&] { allow = SearchWordsorTagsAdvOfficePager1Changing(from, to); });
        return allow;
    });
    connect(SearchWordsorTagsAdvOfficePager1, &kv::ui::Pager::changed, this,
            kv::system::guard("SearchWordsorTagsAdvOfficePager1Change",
                              [this] { SearchWordsorTagsAdvOfficePager1Change(); }));
}
