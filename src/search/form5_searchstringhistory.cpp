// The search page's back, forward and home buttons, and the clear button of the label box.

#include "KovarenMainSearchScreenUnit5.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "searchstringhistory.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/pager.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

using kv::ui::AdvEdit;

namespace {

// The box the buttons step through and its list: a history list of the window, or a
// multiple-search box's own list with its Tag as position.
struct SteppedBox {
    // Null means the current page has nothing to step through. Both click handlers return on it
    // before they touch list or position, which are then null as well.
    AdvEdit *box = nullptr;
    QStringList *list = nullptr;
    int *position = nullptr;
    bool historylist = true;
};

// A box whose Tag was never set gives 0, since an invalid QVariant converts to 0.
int boxposition(AdvEdit *box)
{
    return box->property("Tag").toInt();
}

} // namespace

void Form5SearchPart::connectsearchstringhistory()
{
    using kv::system::guard;
    connect(AdvGlowButton7, &QPushButton::clicked, this,
            guard("AdvGlowButton7Click", [this] { AdvGlowButton7Click(); }));
    connect(AdvGlowButton8, &QPushButton::clicked, this,
            guard("AdvGlowButton8Click", [this] { AdvGlowButton8Click(); }));
    connect(AdvGlowButton18, &QPushButton::clicked, this,
            guard("AdvGlowButton18Click", [this] { AdvGlowButton18Click(); }));
    connect(AdvGlowButton5, &QPushButton::clicked, this,
            guard("AdvGlowButton5Click", [this] { AdvGlowButton5Click(); }));
    connect(AdvGlowButton25, &QPushButton::clicked, this,
            guard("AdvGlowButton25Click", [this] { AdvGlowButton25Click(); }));
    // The multiple-search box typed in last, the one the buttons step through, is noted by the
    // boxes' own change handler (MultiSearchAdvEdit1Change).
}

namespace {

// Which box the current page shows, and with it its list.
template <class Part> SteppedBox steppedbox(Part &w, int &multiboxposition)
{
    QWidget *page = w.SearchWordsorTagsAdvOfficePager1->activePage();
    if (page == w.SearchWordsOfficePage) {
        // Two boxes share this page, so the side edited last decides which history the buttons
        // walk.
        if (w.leftsidelastchanged)
            return {w.LeftSideSearchBoxAdvEdit, &w.leftsearchtermlist, &w.leftcurrentsearchterm};
        return {w.RightSideSearchBoxAdvEdit, &w.rightsearchtermlist, &w.rightcurrentsearchterm};
    }
    // The compare box has no list of its own. It shares list and position with the left search
    // box, so a step taken here also moves the left box's place in the history.
    if (page == w.SearchCompareCorpusOfficePage)
        return {w.CompareCorpusAdvEdit2, &w.leftsearchtermlist, &w.leftcurrentsearchterm};
    if (page == w.ResearchToolsOfficePage &&
        w.ResearchToolsAdvOfficePager1->activePage() == w.KeyWordToolsAdvOfficePage2 &&
        w.KeyWordToolsAdvOfficePager->activePage() == w.LabelKeyWordsAdvOfficePager11)
        return {w.AdvEdit1, &w.tagsearchtermlist, &w.tagcurrentsearchterm};
    if (w.ResearchToolsAdvOfficePager1->activePage() == w.MultipleSearchesAdvOfficePager13) {
        AdvEdit *boxes[] = {w.MultiSearchAdvEdit1, w.MultiSearchAdvEdit2, w.MultiSearchAdvEdit3,
                            w.MultiSearchAdvEdit4, w.MultisearchAdvEdit5, w.MultiSearchAdvEdit6};
        // The number counts from 1: a value of 3 picks boxes[2], MultiSearchAdvEdit3. Anything
        // outside 1 to 6 gives an empty SteppedBox, and the click then does nothing.
        const int n = w.AdvGlowButton7Tag;
        if (n < 1 || n > 6 || !boxes[n - 1])
            return {};
        // Tag is a Qt property and has no address to point at, so its value is copied into the
        // caller's variable. The caller has to write it back after the step.
        multiboxposition = boxposition(boxes[n - 1]);
        return {boxes[n - 1], &boxes[n - 1]->lookup, &multiboxposition, false};
    }
    return {};
}

} // namespace

void Form5SearchPart::AdvGlowButton7Click()
{
    // Declared before s and in the same scope because s.position may point at it.
    int multiboxposition = 0;
    const SteppedBox s = steppedbox(*this, multiboxposition);
    if (!s.box)
        return;
    // Going back takes the text now in the box along with the list, unlike going forward, which
    // needs the list and position alone.
    const std::optional<QString> text = s.historylist ? kv::search::historyback(*s.list, *s.position, s.box->text())
                                                      : kv::search::boxhistoryback(*s.list, *s.position, s.box->text());
    // Done even when no text came back, so the Tag always matches the position the step left
    // behind.
    if (!s.historylist)
        s.box->setProperty("Tag", *s.position);
    // An empty optional leaves the box as it is. An empty string inside it would still be set.
    if (text)
        s.box->setText(*text);
}

void Form5SearchPart::AdvGlowButton8Click()
{
    int multiboxposition = 0;
    const SteppedBox s = steppedbox(*this, multiboxposition);
    if (!s.box)
        return;
    const std::optional<QString> text = kv::search::historyforward(*s.list, *s.position, s.historylist);
    if (!s.historylist)
        s.box->setProperty("Tag", *s.position);
    if (text)
        s.box->setText(*text);
}

// Keeps the label in the tag history before wiping the box, so the back button can bring it back.
// A new label becomes the last entry and the current position: with three entries before, the
// position becomes 3. A label already listed is not added again and the position stays.
void Form5SearchPart::AdvGlowButton5Click()
{
    const QString text = AdvEdit1->text();
    if (!tagsearchtermlist.contains(text)) {
        tagsearchtermlist.append(text);
        tagcurrentsearchterm = int(tagsearchtermlist.size()) - 1;
    }
    AdvEdit1->clear();
}

void Form5SearchPart::AdvGlowButton25Click()
{
    AdvEdit2->clear();
}

// Brings the page back to its starting state by running the separate clear handlers in turn.
// AdvGlowButton5Click is one of them, so a label still in its box enters the tag history here too.
void Form5SearchPart::AdvGlowButton18Click()
{
    LeftClearTextGlowButtonClick();
    RightClearTextGlowButtonClick();
    AdvGlowButton5Click();
    CompareCorpusAdvGlowButton17Click();
    MultiSearchClearallClick(AdvGlowButton18);
    // The access codes in use stay; only what is typed for new ones goes.
    AdvGlowButton22Click();
    AdvGlowButton4Click();
    AdvGlowButton16Click();
    SearchWordsorTagsAdvOfficePager1->setActivePage(SearchWordsOfficePage);
    kv::dataset::DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    if (corpora.isOpen() && !corpora.isEmpty()) {
        // The last corpus record becomes the selected one. If the combo box has no entry with
        // exactly that name, findText gives -1 and the combo box is left with no selection.
        corpora.last();
        const int at = DBAdvSmoothComboBox1->findText(
            corpora.fieldByName(QStringLiteral("corpus_display_name")).asString(), Qt::MatchExactly);
        // Holds back the combo box's own change signal until the end of this block. The change is
        // handled once, by the corpuschanged call below, which also runs when there are no
        // corpora.
        const QSignalBlocker block(DBAdvSmoothComboBox1);
        DBAdvSmoothComboBox1->setCurrentIndex(at);
    }
    corpuschanged();
    setfocussafely(LeftSideSearchBoxAdvEdit);
}
