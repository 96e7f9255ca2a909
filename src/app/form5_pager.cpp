// The results pager: the page-change lock and what every change of page does.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"

#include "ui/dock.h"
#include "ui/pager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

// A change of results page is first permitted or refused by one flag, whatever the two page
// numbers are, and then followed by the work the new page needs. MainOfficePagerChange splits the
// pages with isresultspage: pages without results quieten the dock and leave early, the others go
// on to a branch of their own. A single font panel serves many pages, so branches carry it to
// their own top bar. Which buttons and ranking items are usable is worked out afresh on arrival
// from filtermode, ResultSource and hidedualmode.
bool TForm5::MainOfficePagerChanging(int, int)
{
    return allowmaintabchanges;
}

// The numbers are positions in the page table of buildLayout, so adding or moving a page there
// means changing them here too.
bool TForm5::isresultspage(int pageIndex)
{
    // Search 0, Wait 8, Options 9 and Progress 11 are the pages that show no results.
    return pageIndex != 0 && pageIndex != 8 && pageIndex != 9 && pageIndex != 11;
}

// Moving the panel takes it away from its former bar. A null bar, or the one it is already on,
// changes nothing.
void TForm5::moveFontControlPanel(QWidget *topBar)
{
    if (!topBar || FontControlPanel->parentWidget() == topBar)
        return;
    // Inserting at index 0 puts the panel ahead of the bar's own controls; a bar without a
    // horizontal layout simply becomes its parent.
    if (auto *l = qobject_cast<QHBoxLayout *>(topBar->layout()))
        l->insertWidget(0, FontControlPanel);
    else
        FontControlPanel->setParent(topBar);
    // Qt hides a widget when its parent changes, so it must be shown again.
    FontControlPanel->show();
}

void TForm5::MainOfficePagerChange()
{
    if (AdvGlowButton10Tag == 1)
        AdvGlowButton10->update();

    QWidget *page = MainOfficePager->activePage();
    const int index = MainOfficePager->activePageIndex();
    if (!isresultspage(index)) {
        AdvSmoothDock1->setAnimationEnabled(false);
        updateprimingdock(kv::Side::Left, true);
        updateprimingdock(kv::Side::Right, true);
        if (page == PleaseWaitTab)
            return;
        if (page == SearchTab) {
            HistoryTabBackButton->hide();
            // The two first elements are added, so either one is enough: 0 and 2 enable the
            // buttons, 0 and 0 disable them. The word list button also follows the state of its
            // left counterpart.
            const int c = leftallfeatures[0] + leftfilterfeatures[0];
            DIYMultiSendtoRightAdvGlowButton->setEnabled(c > 0);
            MultiSearchAdvGlowButton3->setEnabled(c > 0);
            WordListConclinesAdvGlowButton4->setEnabled(c > 0 && WordListConclinesAdvGlowButtonLeft->isEnabled());
        }
        return;
    }

    AdvSmoothDock1->setAnimationEnabled(true);
    updateprimingdock(kv::Side::Left, false);
    updateprimingdock(kv::Side::Right, false);
    if (page == GraphsTab) {
        moveFontControlPanel(GraphTabTopPanel);
        const bool leftOpen = Form2->LeftLinesClientDataSet1.isOpen();
        const bool rightOpen = Form2->RightLinesClientDataSet1.isOpen();
        // The panel's own visible setting, whether or not its page is on screen.
        const bool rightShown = !KWICViewRightPanel->isHidden();
        // Each side can be marked while that side itself is unfiltered. With lfsLeftfiltered the
        // left button is off, while the right one may still be on.
        MarkConcordanceLinesLeft->setEnabled(leftOpen &&
                                             (filtermode == lfsUnfilteredNoCheckboxes || filtermode == lfsUnfiltered ||
                                              filtermode == lfsRightfiltered ||
                                              filtermode == lfsRightfilteredLeftNoCheckboxes) &&
                                             ResultSource != rsLeftDIY && ResultSource != rsBothDIY);
        MarkConcordanceLinesRight->setEnabled(!hidedualmode && rightOpen &&
                                              (filtermode == lfsUnfilteredNoCheckboxes || filtermode == lfsUnfiltered ||
                                               filtermode == lfsLeftfiltered ||
                                               filtermode == lfsLeftFilteredRightNoCheckboxes) &&
                                              rightShown && ResultSource != rsRightDIY && ResultSource != rsBothDIY);
        // Marking here needs both sides unfiltered and neither of them DIY, so one filtered side
        // is enough to disable it.
        MarkConcordanceLinesAdvGlowButton11->setEnabled(
            !hidedualmode && rightOpen && (filtermode == lfsUnfilteredNoCheckboxes || filtermode == lfsUnfiltered) &&
            rightShown && ResultSource == rsNeitherDIY);
        // The flag has to be set before relayout is called, or that call would run without it.
        needresizeorredraw = true;
        // The shown group is drawn again: the features table is rebuilt from the current lines.
        relayout();
    } else if (page == KWICTab) {
        // A side shown while the page was hidden gets its half once the page has its size.
        QMetaObject::invokeMethod(this, kv::system::guard("fitlinessides", [this] { fitlinessides(); }),
                                  Qt::QueuedConnection);
        // The selection is looked for in the first grid only, but column 2 is refitted in both so
        // that they stay alike. A view without a model has no selection model, hence the first
        // test.
        if (DBAdvGrid1->selectionModel() && DBAdvGrid1->selectionModel()->hasSelection()) {
            DBAdvGrid1->resizeColumnToContents(2);
            DBAdvGrid2->resizeColumnToContents(2);
        }
        if (RightSideRankingAdvSmoothComboBox2->count() > 1) {
            // An item can be greyed out only through a QStandardItemModel, the default model of
            // QComboBox. With another model, or no item at that index, nothing happens.
            auto enableItem = [](QComboBox *box, int i, bool on) {
                if (auto *m = qobject_cast<QStandardItemModel *>(box->model()))
                    if (QStandardItem *item = m->item(i))
                        item->setEnabled(on);
            };
            // The left items need a source with no DIY side, while the right ones only rule out a
            // DIY right side. With rsLeftDIY, items 8 and 9 on the left go off and 9 and 10 on the
            // right stay on.
            const bool leftOk = ResultSource == rsNeitherDIY;
            enableItem(RankingMethodAdvSmoothComboBox1, 8, leftOk);
            enableItem(RankingMethodAdvSmoothComboBox1, 9, leftOk);
            const bool rightOk = ResultSource != rsRightDIY && ResultSource != rsBothDIY;
            enableItem(RightSideRankingAdvSmoothComboBox2, 9, rightOk);
            enableItem(RightSideRankingAdvSmoothComboBox2, 10, rightOk);
        }
        moveFontControlPanel(KWICTabToolbar);
        // Focus is left alone if a grid in use already has it. The second grid does not count when
        // dual mode is hidden, so focus then returns to the first.
        if (!DBAdvGrid1->hasFocus() && !(DBAdvGrid2->hasFocus() && !hidedualmode) && isVisible())
            DBAdvGrid1->setFocus();
    } else if (page == FrequenciesTab) {
        moveFontControlPanel(FrequencyTabTopPanel);
        drawvisibleclouds();
    } else if (page == CollocationsTab) {
        moveFontControlPanel(CollocationsTopPanel);
        drawvisibleclouds();
    } else if (page == TagsTab) {
        moveFontControlPanel(LabelsTabTopPanel);
        drawvisibleclouds();
    } else if (page == AssociatesTab) {
        moveFontControlPanel(AssociatesTabTopPanel);
        needresizeorredraw = true;
        relayout();
    } else if (page == CorpusInfoTab) {
        moveFontControlPanel(CorpusInfoTopPanel);
        // Unlike Graphs and Associates, this page asks for a layout without raising
        // needresizeorredraw.
        relayout();
    } else if (page == TextInfoTab) {
        moveFontControlPanel(TextInfoTopPanel);
    }
}

// The outer pager returns early for pages without results and does not move the font panel there,
// so this inner pager places it by itself.
void TForm5::SearchHistoryAdvOfficePager2Change()
{
    QWidget *page = SearchHistoryAdvOfficePager2->activePage();
    if (page == MainSearchHistoryAdvOfficePage) {
        if (FontControlPanel->parentWidget() != HistoryTabTopAdvSmoothPanel1)
            moveFontControlPanel(HistoryTabTopAdvSmoothPanel1);
        return;
    }
    // If the font panel sat directly on the page, it could turn up as the first child below and be
    // moved into itself.
    if (!page || FontControlPanel->parentWidget() == page)
        return;
    // A result-table page carries its caption panel as its first child.
    const auto children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Children are listed in creation order, which raise() and lower() alter, so the caption panel
    // has to be created first and stay first.
    if (!children.isEmpty())
        moveFontControlPanel(children.first());
}
