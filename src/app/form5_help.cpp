// "More information": the help pop-up of the page on show, and its links.

#include "KovarenClientIcons.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "helptexts.h"
#include "tiprules.h"

#include "system/weblinks.h"
#include "ui/htmlpopup.h"
#include "ui/pager.h"
#include "ui/polypager.h"

#include <QPushButton>

namespace {

// Opened by the pop-up's "About" link.
const char kHelpPage[] = "https://www.kovaren.org/help/";

// An index of -1 or one past the end gives an empty text, so callers can pass on "nothing chosen"
// without a test.
QString notes(const QList<kv::shell::HelpItem> &list, int index)
{
    return index >= 0 && index < list.size() ? list[index].notes : QString();
}

} // namespace

// Returns an empty text when the page has no help of its own; the caller then shows a title in its
// place.
QString Form5Shell::helptextforpage() const
{
    const TForm5 &w = form();
    if (!Form7)
        return {};
    const QWidget *page = MainOfficePager->activePage();
    if (page == SearchTab) {
        const QWidget *sub = w.SearchWordsorTagsAdvOfficePager1->activePage();
        // Each number is a position in the search tab's help list; a sub-page not named here gets
        // item 2.
        const int item = sub == w.SearchWordsOfficePage           ? 0
                         : sub == w.SearchCompareCorpusOfficePage ? 1
                         : sub == w.ResearchToolsOfficePage       ? 3
                         : sub == w.HistoryTab                    ? 4
                                                                  : 2;
        return notes(Form7->LifeRingSearchTabAdvSmoothListBox3, item);
    }
    // The order has to match the help list, because the position found here is used as its index.
    const QWidget *const resultpages[] = {KWICTab, FrequenciesTab, CollocationsTab, TagsTab, AssociatesTab};
    for (int i = 0; i < 5; ++i)
        if (page == resultpages[i])
            return notes(Form7->MainTabPagerAdvSmoothListBox, i);
    if (page == OptionsTab) {
        const int index = w.AdvPolyPager2->activeIndex();
        // Tags count from 1 and the list from 0: tag 3 reads item 2. With no active item, -1 gives
        // an empty text.
        return notes(Form7->LifeRingOptionsAdvSmoothListBox2, index >= 0 ? w.AdvPolyPager2->itemTag(index) - 1 : -1);
    }
    if (page == GraphsTab) {
        // The group on show lists its pages of features; the page chosen there has its help.
        const int group = w.AdvPolyPager1->activeIndex();
        const auto *pages = group >= 0 ? w.AdvPolyPager1->page(group)->findChild<kv::ui::PolyPager *>() : nullptr;
        if (pages && pages->activeIndex() >= 0)
            return notes(Form7->LifeRingPrimingTabAdvSmoothListBox1, pages->itemTag(pages->activeIndex()) - 1);
    }
    return {};
}

void Form5Shell::AdvGlowButton1Click()
{
    // A click while the mouse is over the open pop-up leaves it as it is.
    if (HTMLPopup1->isVisible() && HTMLPopup1->underMouse())
        return;
    const QPoint topright = AdvGlowButton1->mapToGlobal(QPoint(AdvGlowButton1->width() - 1, 0));
    HTMLPopup1->setHtml(QString());
    const QString text = helptextforpage();
    const QString title =
        text.isEmpty() ? kv::shell::pagehinttitle(MainOfficePager->activePage()->objectName()) : QString();
    HTMLPopup1->setHtml(kv::shell::helpprefix() + (text.isEmpty() ? title : kv::shell::tidyhelptext(text)));
    const QRect window = frameGeometry();
    // The height runs from the button's top to 20 pixels above the window's bottom: with the
    // bottom at 900 and the button at 100 that is 780.
    HTMLPopup1->showAt(topright, window.bottom() - topright.y() - 20);
}

void Form5Shell::HTMLPopup1AnchorClick(const QString &anchor)
{
    if (anchor.isEmpty())
        return;
    // Other anchors are passed on unchanged as the address to open.
    openweblink(anchor == u"About" ? QString::fromLatin1(kHelpPage) : anchor);
}
