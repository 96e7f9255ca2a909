// The Multiple Searches page's boxes and options, and the Filters page's priming and label
// filter lists.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "multisearchcheck.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dblistbox.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>

using namespace kv::search;

namespace {

// The six boxes in order, so box n is at index n - 1. The handlers below count boxes from 1 and
// subtract 1 for this array.
std::array<kv::ui::AdvEdit *, 6> multisearchedits(const Form5SearchPart &w)
{
    return {w.MultiSearchAdvEdit1, w.MultiSearchAdvEdit2, w.MultiSearchAdvEdit3,
            w.MultiSearchAdvEdit4, w.MultisearchAdvEdit5, w.MultiSearchAdvEdit6};
}

// A click outside the open history pop-up closes it and still acts on the widget it was aimed
// at; the completer alone would take the press just to close the pop-up, and the window then
// drops its release, so the click is given to that widget whole.
class OutsideClickThrough : public QObject {
public:
    // The pop-up is both the watched object and the parent, so the filter is deleted together with
    // it.
    explicit OutsideClickThrough(QWidget *popup) : QObject(popup) { popup->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *popup = static_cast<QWidget *>(watched);
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPointF global = press->globalPosition();
        // A press inside the pop-up is a choice from the list and is left to it. The test goes
        // through global coordinates, which the search for the target below needs as well.
        if (popup->rect().contains(popup->mapFromGlobal(global).toPoint()))
            return false;
        // Hidden before the press is passed on, so that the target's handler runs with the pop-up
        // already closed.
        popup->hide();
        QPointer<QWidget> target = QApplication::widgetAt(global.toPoint());
        // With no usable widget under the pointer the press has done its work by closing the
        // pop-up, and it is still used up.
        if (!target || target == popup || popup->isAncestorOf(target) || !target->isEnabled())
            return true;
        // The target expects positions in its own coordinates, so the global point is mapped once
        // and serves both the press and the release.
        const QPointF local = target->mapFromGlobal(global);
        QMouseEvent down(QEvent::MouseButtonPress, local, global, press->button(), press->buttons(),
                         press->modifiers());
        QApplication::sendEvent(target, &down);
        // Handling the press may delete the widget; the QPointer is then null and no release is
        // sent.
        if (!target)
            return true;
        // A release reports the buttons still held afterwards, so the released one is taken out:
        // left and right held with left released leaves right.
        QMouseEvent up(QEvent::MouseButtonRelease, local, global, press->button(), press->buttons() & ~press->button(),
                       press->modifiers());
        QApplication::sendEvent(target, &up);
        return true;
    }
};

// A box's history: the texts searched from it, offered as the box is typed in.
void addtohistory(kv::ui::AdvEdit *box, const QString &text)
{
    // The completer is made at the first search from a box, so a box never searched from offers
    // nothing. Later calls add to the same list.
    QCompleter *completer = box->completer();
    if (!completer) {
        completer = new QCompleter(new QStringListModel(box), box);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        box->setCompleter(completer);
        // After the completer's own filter, so that this one sees the press first.
        new OutsideClickThrough(completer->popup());
    }
    // The cast relies on the completer being the one made above, with a string list as its model.
    // A box given another kind of completer must not come here.
    auto *model = static_cast<QStringListModel *>(completer->model());
    QStringList texts = model->stringList();
    // This comparison is case-sensitive although the offering is not: "Run" and "run" are kept as
    // two entries, and typing "ru" offers both.
    if (texts.contains(text))
        return;
    texts << text;
    model->setStringList(texts);
}

// Hides the priming-filter warning on any press in a filter list.
class PressWatch : public QObject {
public:
    PressWatch(QObject *parent, std::function<void()> pressed) : QObject(parent), m_pressed(std::move(pressed)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed();
        // The press is only watched and goes on to the list, so the click still reaches the item
        // under it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pressed;
};

} // namespace

// ---- the box check

bool Form5SearchPart::multisearchboxesinvalid(bool diy)
{
    // True means the launch must stop, and the page's message then says why. The DIY page has five
    // boxes and may take one text from a saved word list; the online page has six and is also
    // checked against the wildcard option and the node position.
    TForm5 &w = form();
    if (diy) {
        // Stays 0 when no box is filled from the saved list; otherwise it ends as the number of
        // that box, 1 to 5.
        SavedWordlistLabelTag = 0;
        std::array<QString, 5> texts;
        const kv::ui::AdvEdit *edits[] = {w.DIYMultiSearchAdvEdit1, w.DIYMultiSearchAdvEdit2, w.DIYMultiSearchAdvEdit3,
                                          w.DIYMultiSearchAdvEdit4, w.DIYMultiSearchAdvEdit5};
        // The saved list counts only while its panel can be seen in this window and its label has
        // both a text and a tool tip.
        const bool saved = SavedWordlistforDIYPanel && SavedWordlistforDIYPanel->isVisibleTo(window()) &&
                           !SavedWordlistLabel->text().isEmpty() && !SavedWordlistLabel->toolTip().isEmpty();
        for (int n = 1; n <= 5; ++n) {
            // The holders are numbered from 96: box 1 sits in AdvSmoothPanel96 and box 5 in
            // AdvSmoothPanel100. The panel's parent tells which box the saved list stands in for.
            const QWidget *holder =
                findChild<QWidget *>(QStringLiteral("AdvSmoothPanel%1").arg(95 + n), Qt::FindChildrenRecursively);
            if (saved && holder && SavedWordlistforDIYPanel->parentWidget() == holder) {
                SavedWordlistLabelTag = n;
                // The tool tip, not the label's visible text, is what gets checked in place of the
                // box's own text.
                texts[size_t(n - 1)] = SavedWordlistLabel->toolTip();
            } else {
                texts[size_t(n - 1)] = edits[n - 1] ? edits[n - 1]->text() : QString();
            }
        }
        const BoxCheck c = diymultisearchboxcheck(texts, serversetmaxallowedmultisearchterms);
        if (c.invalid) {
            w.DIYMultiSearchHintLabel->setText(c.message);
            w.DIYMultiSearchHintLabel->show();
        }
        return c.invalid;
    }
    std::array<QString, 6> texts;
    const auto edits = multisearchedits(*this);
    for (size_t i = 0; i < edits.size(); ++i)
        texts[i] = edits[i]->text();
    // The slider's value goes in as the node's box number, counted from 1.
    const BoxCheck c = multisearchboxcheck(texts, serversetmaxallowedmultisearchterms,
                                           MulitpleSearchesUseWildcardsCheckItem9->isChecked(),
                                           MultiSearchNodeSelectorAdvTrackBar1->value());
    if (c.invalid) {
        SomewordsnotmatchingwarningLabel31->setText(c.message);
        SomewordsnotmatchingwarningLabel31->show();
    }
    return c.invalid;
}

// ---- the launch

void Form5SearchPart::MultiSearchAdvGlowButton3Click(QObject *sender)
{
    // Nothing is changed before this check, so after a refusal the boxes, buttons and history are
    // as they were.
    if (multisearchboxesinvalid(false))
        return;
    const auto edits = multisearchedits(*this);
    std::array<QString, 6> texts;
    for (size_t i = 0; i < edits.size(); ++i) {
        // The texts are kept for the symbol check below. They enter the history here, so they are
        // offered later even if the user answers No to the question.
        texts[i] = edits[i]->text();
        if (!texts[i].isEmpty())
            addtohistory(edits[i], texts[i]);
    }
    const std::array<QPushButton *, 3> results{MultiSearchAdvGlowButton3, MultiSearchFreqAdvGlowButton3,
                                               MultiSearchPlotsAdvGlowButton27};
    for (QPushButton *b : results) {
        b->setEnabled(false);
        // Painted at once, because the question below may hold up this method while the buttons
        // should already look disabled.
        b->repaint();
    }
    form().clearlinefilters();
    KeyPressTimer1->setEnabled(false);

    const bool wildcards = MulitpleSearchesUseWildcardsCheckItem9->isChecked();
    // A mask of 0 means there is nothing to ask. Otherwise the wildcard option shapes both the
    // check and the wording of the question.
    if (const unsigned mask = multisearchsymbolmask(texts, wildcards); mask != 0) {
        const int answer = kv::ui::messageBox(multisearchsymbolquestion(mask, wildcards), kv::ui::MsgType::Confirmation,
                                              kv::ui::Yes | kv::ui::No, {}, kv::ui::No);
        // Any answer but Yes ends the launch, so the buttons disabled above must be given back
        // here.
        if (answer != kv::ui::Yes) {
            for (QPushButton *b : results)
                b->setEnabled(true);
            return;
        }
    }
    // startrequestmachine takes no argument, so the request is described beforehand by
    // lastsearchbutton and the layout flags. The right side also sets jumptodualscreennext;
    // frequencies and plots leave both flags alone.
    if (sender == MultiSearchAdvGlowButton3) {
        lastsearchbutton = lsmResearchToolsMultiSearchRightStep1Go81;
        jumptodualscreennext = true;
        needresizeorredraw = true;
    } else if (sender == MultiSearchAdvGlowButtonLeft) {
        lastsearchbutton = lsmResearchToolsMultiSearchLeftStep1Go51;
        needresizeorredraw = true;
    } else if (sender == MultiSearchFreqAdvGlowButton3) {
        lastsearchbutton = lsmResearchToolsMultiSearchFrequencies53;
    } else if (sender == MultiSearchPlotsAdvGlowButton27) {
        lastsearchbutton = lsmResearchToolsMultiSearchPlots;
    } else {
        return;
    }
    startrequestmachine();
}

void Form5SearchPart::WordListConclinesAdvGlowButton4Click(QObject *sender)
{
    // The buttons for one list need a list chosen; without one there is nothing to ask for.
    kv::dataset::DataSet &lists = Form2->WordListsClientDataSet;
    // The two remaining buttons, for all lists and for the whole corpus, work without a chosen
    // list and pass the test below even when the table is closed or empty.
    const bool needslist = sender == WordListConclinesAdvGlowButton4 || sender == WordListConclinesAdvGlowButtonLeft ||
                           sender == WordlistFrequenciesAdvGlowButton3 || sender == WordlistPlotsAdvGlowButton27;
    if (needslist && (!lists.isOpen() || lists.isEmpty()))
        return;
    form().clearlinefilters();
    KeyPressTimer1->setEnabled(false);
    // The same pattern as the multiple-search launch: the sender picks the request, and the flags
    // must be set before the machine starts.
    if (sender == WordListConclinesAdvGlowButton4) {
        lastsearchbutton = lsmResearchToolsWordlistSearchRightStep1Go75;
        jumptodualscreennext = true;
        needresizeorredraw = true;
    } else if (sender == WordListConclinesAdvGlowButtonLeft) {
        lastsearchbutton = lsmResearchToolsWordlistSearchLeftStep1Go55;
        needresizeorredraw = true;
    } else if (sender == GetAllWordlistFreqsAdvGlowButton3) {
        lastsearchbutton = lsmResearchToolsWordlistFrequenciesAllGo59;
    } else if (sender == GetCorpusWordlistAdvGlowButton26) {
        lastsearchbutton = lsmResearchToolsWordlistFrequenciesforCorpusOneGo577;
    } else if (sender == WordlistPlotsAdvGlowButton27) {
        lastsearchbutton = lsmResearchToolsWordlistPlotsGo;
    } else if (sender == WordlistFrequenciesAdvGlowButton3) {
        lastsearchbutton = lsmResearchToolsWordlistFrequenciesOneGo57;
    } else {
        return;
    }
    startrequestmachine();
}

// ---- boxes and options

void Form5SearchPart::MultiSearchAdvEdit1Change(int box)
{
    // An edit makes an offered node position out of date, because it was worked out for the
    // earlier texts.
    OptimizeNodeAdvGlowButton->setEnabled(false);
    AdvGlowButton7Tag = box;
    const auto edits = multisearchedits(*this);
    edits[size_t(box - 1)]->clearErrorMarker();
    bool marked = false;
    // The warning is shared by the boxes, so it stays while one of the first five is still marked.
    // With boxes 2 and 4 marked, an edit in box 2 keeps it and a further edit in box 4 hides it.
    for (size_t i = 0; i < 5; ++i)
        marked = marked || edits[i]->errorMarkerLength() > 0;
    if (!marked)
        SomewordsnotmatchingwarningLabel31->hide();
}

void Form5SearchPart::MultiSearchClearClick(int box)
{
    // Clearing a filled box fires its textChanged, so MultiSearchAdvEdit1Change also removes the
    // marker and updates the warning.
    multisearchedits(*this)[size_t(box - 1)]->clear();
}

void Form5SearchPart::MultiSearchClearallClick(QObject *sender)
{
    for (kv::ui::AdvEdit *e : multisearchedits(*this))
        e->clear();
    MultiSearchCheckItem8->setChecked(false);
    MultiSearchNofiltersRadioItem13->setChecked(true);
    // Back to box 1 as the node. If the slider stood elsewhere, its change signal renews the
    // captions and the bold label.
    MultiSearchNodeSelectorAdvTrackBar1->setValue(1);
    // AdvGlowButton18 is the one sender after which the focus stays where it is.
    if (sender != form().findChild<QObject *>(QStringLiteral("AdvGlowButton18")))
        setfocussafely(MultiSearchAdvEdit1);
}

void Form5SearchPart::MultiSearchNodeSelectorAdvTrackBar1Change()
{
    const int node = MultiSearchNodeSelectorAdvTrackBar1->value();
    // The captions depend on which box is the node, so all five are set anew at each move; the
    // node's own label is the bold one.
    const std::array<QString, 5> captions = multisearchboxlabels(node);
    for (int box = 1; box <= 5; ++box) {
        QLabel *label = MultiSearchBoxLabel[size_t(box - 1)];
        label->setText(captions[size_t(box - 1)]);
        QFont f = label->font();
        f.setBold(box == node);
        label->setFont(f);
    }
}

void Form5SearchPart::OptimizeNodeAdvGlowButtonClick()
{
    OptimizeNodeAdvGlowButton->setEnabled(false);
    SomewordsnotmatchingwarningLabel31->hide();
    // A tag of 0 holds no suggestion. Moving the slider runs its change handler, so the labels
    // follow without a call here.
    if (OptimizeNodeAdvGlowButtonTag > 0)
        MultiSearchNodeSelectorAdvTrackBar1->setValue(OptimizeNodeAdvGlowButtonTag);
}

void Form5SearchPart::MulitpleSearchesUseWildcardsCheckItem9ItemCheckChanged(bool checked)
{
    // The two options exclude each other. Switching wildcards off does not bring word families
    // back.
    if (checked)
        includewordfamiliescheckitem11->setChecked(false);
}

void Form5SearchPart::MultiSearchCheckItem8ItemCheckChanged(QCheckBox *item)
{
    // Each "Ordered list" governs the "No gaps" of its own page.
    QCheckBox *nogaps = item == MultiSearchCheckItem8 ? MultipleSearchNoGapsCheckBox1 : DIYMultiSearchNoGapsCheckBox1;
    if (!nogaps)
        return;
    // "No gaps" has a meaning only in an ordered list. It is unchecked as well as disabled, so
    // that a greyed box does not carry a set option into the search.
    nogaps->setEnabled(item->isChecked());
    if (!item->isChecked())
        nogaps->setChecked(false);
}

void Form5SearchPart::MultiSearchSingleCatfilterRadioItem14ItemCheckChanged(bool checked)
{
    MultiSearchCatsDBAdvSmoothComboBox3->setEnabled(checked);
    // The first category is filled in only when none is chosen, so switching the filter off and on
    // again keeps an earlier choice. An empty box stays without one.
    if (checked && MultiSearchCatsDBAdvSmoothComboBox3->currentIndex() < 0 &&
        MultiSearchCatsDBAdvSmoothComboBox3->count() > 0)
        MultiSearchCatsDBAdvSmoothComboBox3->setCurrentIndex(0);
}

void Form5SearchPart::WordListCategoriesCheckItem8ItemCheckChanged(bool checked)
{
    WordlistCategoriesDBAdvSmoothComboBox3->setEnabled(checked);
    if (checked && WordlistCategoriesDBAdvSmoothComboBox3->currentIndex() < 0 &&
        WordlistCategoriesDBAdvSmoothComboBox3->count() > 0)
        WordlistCategoriesDBAdvSmoothComboBox3->setCurrentIndex(0);
}

void Form5SearchPart::CheckItem12ItemCheckChanged()
{
    // Both conditions must hold: without islanport the limit stays disabled even when its option
    // is checked.
    WordlistLimitAdvSmoothTrackBar->setEnabled(CheckItem12->isChecked() && islanport);
}

void Form5SearchPart::CheckItem13ItemCheckChanged()
{
    SpinEdit1->setEnabled(CheckItem13->isChecked() && islanport);
}

// ---- the filter lists

void Form5SearchPart::MultiSearchPrimingsFilterAdvSmoothListBox1ItemCheckClick(int index, bool checked)
{
    // Keeps at least one item checked in a group, since a group with none would let nothing
    // through. The click has already unchecked the item when this runs, so the check is put back
    // if it was the group's last.
    kv::ui::SmoothListBox &primings = *MultiSearchPrimingsFilterAdvSmoothListBox1;
    // Checking an item cannot empty a group, and a negative index names no item.
    if (checked || index < 0)
        return;
    const int group = primings.itemCategory(index);
    // Another checked item in the same group is enough to let the change stand. If items 3, 4 and
    // 5 form a group and only 4 was checked, unchecking 4 finds no other, shows the warning and
    // checks 4 again.
    for (int i = 0; i < primings.itemCount(); ++i)
        if (i != index && primings.itemCategory(i) == group && primings.itemChecked(i))
            return;
    PrimingfilterwarningLabel31->show();
    primings.setItemChecked(index, true);
}

void Form5SearchPart::MultiSearchPrimingsFilterAdvSmoothListBox1MouseDown()
{
    // The press comes before the check change, so an old warning goes first and a click that
    // breaks the rule again can still show it.
    PrimingfilterwarningLabel31->hide();
}

// ---- the filter lists

void Form5SearchPart::AdvGlowButton4Click()
{
    kv::ui::SmoothListBox &primings = *MultiSearchPrimingsFilterAdvSmoothListBox1;
    for (int i = 0; i < primings.itemCount(); ++i)
        primings.setItemChecked(i, true);
    // With all items checked no group is empty, so the warning has lost its cause.
    PrimingfilterwarningLabel31->hide();
}

void Form5SearchPart::AdvGlowButton13Click()
{
    // Unlike the primings, the labels have no rule of one per group, so this list may also be
    // unchecked completely, as AdvGlowButton16Click does.
    kv::ui::SmoothListBox &labels = *MultiSearchMetadataFilterAdvSmoothListBox1;
    for (int i = 0; i < labels.itemCount(); ++i)
        labels.setItemChecked(i, true);
}

void Form5SearchPart::AdvGlowButton16Click()
{
    kv::ui::SmoothListBox &labels = *MultiSearchMetadataFilterAdvSmoothListBox1;
    for (int i = 0; i < labels.itemCount(); ++i)
        labels.setItemChecked(i, false);
}

void Form5SearchPart::AdvGlowButton19Click()
{
    // Opening the filters page also selects the advanced filters, so that what is set there is not
    // ignored for another filter choice.
    MultiSearchAdvancedfiltersRadioItem15->setChecked(true);
    AdvGlowButton19->setProperty("Tag", 0);
    ResearchToolsAdvOfficePager1->setActivePage(MetaDataFiltersAdvOfficePage1);
}

void Form5SearchPart::AdvGlowButton20Click()
{
    ResearchToolsAdvOfficePager1->setActivePage(MultipleSearchesAdvOfficePager13);
}

// Wires the page once its widgets exist. The handlers are wrapped in guard under their own names,
// and a handler shared by several widgets gets the widget or box number from its lambda.
void Form5SearchPart::connectmultisearchpage()
{
    using kv::system::guard;
    // For handlers without arguments; those that need to know their sender are connected
    // separately below.
    auto onclick = [this](QPushButton *b, const char *where, void (Form5SearchPart::*handler)()) {
        connect(b, &QPushButton::clicked, this, guard(where, [this, handler] { (this->*handler)(); }));
    };
    onclick(AdvGlowButton4, "AdvGlowButton4Click", &Form5SearchPart::AdvGlowButton4Click);
    onclick(AdvGlowButton13, "AdvGlowButton13Click", &Form5SearchPart::AdvGlowButton13Click);
    onclick(AdvGlowButton16, "AdvGlowButton16Click", &Form5SearchPart::AdvGlowButton16Click);
    onclick(AdvGlowButton19, "AdvGlowButton19Click", &Form5SearchPart::AdvGlowButton19Click);
    onclick(AdvGlowButton20, "AdvGlowButton20Click", &Form5SearchPart::AdvGlowButton20Click);
    onclick(OptimizeNodeAdvGlowButton, "OptimizeNodeAdvGlowButtonClick",
            &Form5SearchPart::OptimizeNodeAdvGlowButtonClick);
    // The button is captured by value, because the loop variable is gone by the time of a click.
    // The handler compares this pointer to tell the four launches apart.
    for (QPushButton *b : {MultiSearchAdvGlowButtonLeft, MultiSearchAdvGlowButton3, MultiSearchFreqAdvGlowButton3,
                           MultiSearchPlotsAdvGlowButton27})
        connect(b, &QPushButton::clicked, this,
                guard("MultiSearchAdvGlowButton3Click", [this, b] { MultiSearchAdvGlowButton3Click(b); }));
    for (QPushButton *b :
         {WordListConclinesAdvGlowButtonLeft, WordListConclinesAdvGlowButton4, WordlistFrequenciesAdvGlowButton3,
          WordlistPlotsAdvGlowButton27, GetAllWordlistFreqsAdvGlowButton3, GetCorpusWordlistAdvGlowButton26})
        connect(b, &QPushButton::clicked, this,
                guard("WordListConclinesAdvGlowButton4Click", [this, b] { WordListConclinesAdvGlowButton4Click(b); }));
    const auto edits = multisearchedits(*this);
    // The box number is bound here, counted from 1, as the change and clear handlers expect it.
    for (int box = 1; box <= 6; ++box) {
        connect(edits[size_t(box - 1)], &QLineEdit::textChanged, this,
                guard("MultiSearchAdvEdit1Change", [this, box] { MultiSearchAdvEdit1Change(box); }));
        connect(MultiSearchClear[size_t(box - 1)], &QPushButton::clicked, this,
                guard("MultiSearchClearClick", [this, box] { MultiSearchClearClick(box); }));
    }
    connect(MultiSearchClearall, &QPushButton::clicked, this,
            guard("MultiSearchClearallClick", [this] { MultiSearchClearallClick(MultiSearchClearall); }));
    connect(
        MultiSearchNodeSelectorAdvTrackBar1, &QSlider::valueChanged, this,
        guard("MultiSearchNodeSelectorAdvTrackBar1Change", [this] { MultiSearchNodeSelectorAdvTrackBar1Change(); }));
    connect(MulitpleSearchesUseWildcardsCheckItem9, &QCheckBox::toggled, this,
            guard("MulitpleSearchesUseWildcardsCheckItem9ItemCheckChanged",
                  [this](bool on) { MulitpleSearchesUseWildcardsCheckItem9ItemCheckChanged(on); }));
    // The list may hold a null pointer for a page that has no such box, so each item is tested
    // before it is connected.
    for (QCheckBox *item : {MultiSearchCheckItem8, DIYMultiOrderedListiCheckItem16})
        if (item)
            connect(item, &QCheckBox::toggled, this, guard("MultiSearchCheckItem8ItemCheckChanged", [this, item] {
                        MultiSearchCheckItem8ItemCheckChanged(item);
                    }));
    connect(MultiSearchSingleCatfilterRadioItem14, &QRadioButton::toggled, this,
            guard("MultiSearchSingleCatfilterRadioItem14ItemCheckChanged",
                  [this](bool on) { MultiSearchSingleCatfilterRadioItem14ItemCheckChanged(on); }));
    connect(WordListCategoriesCheckItem8, &QCheckBox::toggled, this,
            guard("WordListCategoriesCheckItem8ItemCheckChanged",
                  [this](bool on) { WordListCategoriesCheckItem8ItemCheckChanged(on); }));
    connect(CheckItem12, &QCheckBox::toggled, this,
            guard("CheckItem12ItemCheckChanged", [this] { CheckItem12ItemCheckChanged(); }));
    connect(CheckItem13, &QCheckBox::toggled, this,
            guard("CheckItem13ItemCheckChanged", [this] { CheckItem13ItemCheckChanged(); }));
    for (kv::ui::SmoothListBox *list :
         {MultiSearchPrimingsFilterAdvSmoothListBox1, PrimingFeatureKeywordAdvSmoothListBox1}) {
        connect(list, &kv::ui::SmoothListBox::itemCheckClicked, this,
                guard("MultiSearchPrimingsFilterAdvSmoothListBox1ItemCheckClick",
                      [this](int i, bool on) { MultiSearchPrimingsFilterAdvSmoothListBox1ItemCheckClick(i, on); }));
        // Mouse presses in an item view arrive at its viewport, so a filter on the list widget
        // itself would miss them. The list owns the watcher.
        list->listWidget()->viewport()->installEventFilter(new PressWatch(list, [this] {
            // This runs inside an event filter and not through a connected signal, so the call is
            // guarded on the spot.
            kv::system::guarded("MultiSearchPrimingsFilterAdvSmoothListBox1MouseDown",
                                [this] { MultiSearchPrimingsFilterAdvSmoothListBox1MouseDown(); });
        }));
    }
}
