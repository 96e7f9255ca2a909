// Typing-time suggestions: the debounce timer and its lookups, the keys the window sees first,
// the suggestion lists and their clicks, and the other-corpora lists.

#include "KovarenClientAutoCompleteThread.h"
#include "KovarenClientAutoTagThread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "suggestionlistbinding.h"
#include "suggestiontext.h"

#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dblistbox.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

using kv::dataset::DataSet;
using kv::search::charactercount;
using kv::search::stripfrequencysuffix;

namespace {

const QString kBlank = QStringLiteral(" ");

// Sees every key pressed in the main window before its widget does.
class WindowKeys : public QObject {
public:
    explicit WindowKeys(Form5SearchPart &w) : QObject(&w), m_w(w) {}

protected:
    // Installed on the application object, so it is offered events for every object. A key press
    // may also be delivered to objects that are not widgets, and the cast drops those. The window
    // test drops keys typed in other top-level windows, so dialogs keep their own keys. Returning
    // true swallows the key before the widget gets it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target || target->window() != &m_w)
            return false;
        bool consumed = false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // consumed starts as false, so a handler that fails to finish leaves the key to go on to
        // its widget.
        kv::system::guarded("FormKeyDown", [&] { consumed = m_w.FormKeyDown(target, key); });
        return consumed;
    }

private:
    Form5SearchPart &m_w;
};

// The row of the label with this id, or -1 (0 is no label).
int labelrow(DataSet &labels, int labelid)
{
    // The column is looked up by name once, before the loop. A table without it gives -1 rather
    // than a read from a bad index. Rows count from 0, and the first match wins if an id occurs
    // twice.
    const auto field = int(labels.fieldNames().indexOf(QStringLiteral("idcb_metadata")));
    if (labelid == 0 || field < 0)
        return -1;
    for (int row = 0; row < labels.recordCount(); ++row)
        if (labels.valueAt(row, field).toInt() == labelid)
            return row;
    return -1;
}

} // namespace

// Reads the current record, so the cursor of the corpora table is what chooses the corpus for
// lookups. Code that moves that cursor changes the database the next lookup goes to. A closed or
// empty table gives an empty schema.
QString Form5SearchPart::maincorpusschema()
{
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    return corpora.isOpen() && !corpora.isEmpty() ? currentFieldText(corpora, QStringLiteral("corpus_schema"))
                                                  : QString();
}

// Runs for a timer tick and also for an explicit request from F3 or the suggestions button. The
// active page decides the source: a search box on the two word pages, the selected line on the
// breakdown page, and the label box on any other page. Sender is only compared, never called.
void Form5SearchPart::KeyPressTimer1Timer(QObject *Sender)
{
    // One tick per pause: the timer stays off until something restarts it.
    KeyPressTimer1->setEnabled(false);
    // Passing DBAdvSmoothListBox2 as Sender is the signal for the longer list of 50; a tick passes
    // the timer itself and gets 5.
    const int limit = Sender && Sender == DBAdvSmoothListBox2 ? 50 : 5;
    QWidget *page = SearchWordsorTagsAdvOfficePager1->activePage();
    const QString corpus = maincorpusschema();

    // Starts a word lookup. Callers must first have found both performing flags false, since the
    // flag set here is not cleared in this function and holds back further lookups meanwhile. The
    // thread is created suspended so that its fields are filled before it runs. The key and
    // language filter are remembered so that an unchanged request can be recognised.
    auto launch = [&](const QString &key, const QString &partword, const QString &whole, int dataset,
                      int positioninword, int cursor) {
        performingsecondarylookup = true;
        AutoCompleteThread &t = createsuspended(theautocompletethread);
        t.thedb = QStringLiteral("db:") + corpus;
        t.partword = partword;
        t.thewholestring = whole;
        t.thedataset = dataset;
        t.whichlanguages = languagefilter;
        t.thelimit = limit;
        t.partwordcursorposition = positioninword;
        t.wholestringcursorposition = cursor;
        thelastlanguagefilterlookup = languagefilter;
        thelastautocompletelookup = key;
        startfromholder(theautocompletethread);
    };

    if (page == SearchWordsOfficePage || page == SearchCompareCorpusOfficePage) {
        kv::ui::AdvEdit *box = LeftSideSearchBoxAdvEdit;
        // The prefix keeps the keys of the three boxes apart, so the same text typed in another
        // box still counts as a new request.
        QString prefix = QStringLiteral("L:");
        int dataset = 1;
        if (page == SearchCompareCorpusOfficePage) {
            // The dataset number stays 1 as for the left box; the lists of both boxes are bound to
            // the same AutoCompleteClientDataSet.
            box = CompareCorpusAdvEdit2;
            prefix = QStringLiteral("C:");
        } else if (!leftsidelastchanged) {
            box = RightSideSearchBoxAdvEdit;
            prefix = QStringLiteral("R:");
            dataset = 2;
        }
        const QString text = box->text();
        const int p = box->cursorPosition();
        if (kv::search::toolongforsuggestions(text)) {
            // Too long to complete: the left box offers its breakdown instead.
            if (box == LeftSideSearchBoxAdvEdit) {
                offersearchhelperbutton(BreakDownStringButton);
                Form2->AutoCompleteClientDataSet.close();
                Form2->AutoMWUClientDataSet.close();
            }
            return;
        }
        hidesearchhelperbuttons();
        const kv::search::WordAtCursor w = kv::search::wordatcursor(text, p);
        static const QStringList skipped{QStringLiteral(".."), QStringLiteral("|"), QStringLiteral("_"),
                                         QStringLiteral("*")};
        // Only a word that is exactly one of the skipped marks is refused here. A request that
        // finds another lookup running is dropped, not queued.
        if (w.word.isEmpty() || skipped.contains(w.word) || performinglookup || performingsecondarylookup)
            return;
        // The thread and the key get a character count of the text before the cursor, not the raw
        // string position p.
        const int cursor = charactercount(QStringView(text).left(p));
        const QString key = kv::search::wordlookupkey(prefix, cursor, corpus, text, w.positioninword, w.word);
        // The language filter is compared separately because it is not passed into the key: the
        // same text under another filter must be looked up again.
        if (key == thelastautocompletelookup && thelastlanguagefilterlookup == languagefilter)
            return;
        launch(key, w.word, text, dataset, w.positioninword, cursor);
        return;
    }

    if (page == SentenceBreakdownTab) {
        if (!DBAdvSmoothListBox6)
            return;
        const QListWidgetItem *item = DBAdvSmoothListBox6->listWidget()->currentItem();
        const int index = item ? DBAdvSmoothListBox6->indexOfItem(item) : -1;
        // A list can keep a current item after it has been deselected, so the selection is tested
        // too.
        if (index < 0 || !item->isSelected())
            return;
        const QString caption = DBAdvSmoothListBox6->itemCaption(index);
        // There is no text cursor in a list, so the lookup acts as if it stood at the end of the
        // caption.
        const int cursor = charactercount(caption);
        const kv::search::WordAtCursor w = kv::search::wordatcursor(caption, int(caption.size()));
        if (performinglookup || performingsecondarylookup)
            return;
        // The word and its position follow from the caption alone, so the caption and corpus are
        // enough to identify the request.
        const QString key = QStringLiteral("SB:") + corpus + u':' + caption;
        if (key == thelastautocompletelookup && thelastlanguagefilterlookup == languagefilter)
            return;
        launch(key, w.word, caption, 4, w.positioninword, cursor);
        return;
    }

    startlabellookup();
}

// Returns true only for an F3 that was acted on, which keeps the key from the box. F3 anywhere
// else passes through without touching the timer.
bool Form5SearchPart::FormKeyDown(QWidget *target, int key)
{
    QWidget *focus = QApplication::focusWidget();
    const bool inabox = focus && (focus == CompareCorpusAdvEdit2 || focus == LeftSideSearchBoxAdvEdit ||
                                  focus == RightSideSearchBoxAdvEdit);
    if (key == Qt::Key_F3) {
        if (!inabox || target != focus)
            return false;
        // The key does not contain the limit, so after a lookup of 5 the same text would be taken
        // for a repeat and the request for 50 ignored. Clearing it forces the lookup. The new key
        // then stops a later tick on unchanged text from replacing the 50 with 5.
        thelastautocompletelookup.clear();
        KeyPressTimer1Timer(DBAdvSmoothListBox2);
        return true;
    }
    // Typing goes on: the lookup waits for the next pause.
    if (KeyPressTimer1->enabled())
        KeyPressTimer1->restart();
    return false;
}

void Form5SearchPart::MoreSuggestionsAdvGlowButton23Click()
{
    QWidget *focus = QApplication::focusWidget();
    // The focused box must keep the focus while the button is clicked; if the button took it, this
    // test would fail and nothing would happen.
    if (focus != CompareCorpusAdvEdit2 && focus != LeftSideSearchBoxAdvEdit && focus != RightSideSearchBoxAdvEdit)
        return;
    thelastautocompletelookup.clear();
    KeyPressTimer1Timer(DBAdvSmoothListBox2);
}

void Form5SearchPart::suggestionlistclick(kv::ui::SmoothListBox *list, int index)
{
    if (index < 0)
        return;
    const QString text = stripfrequencysuffix(list->itemCaption(index));
    // Clicks on these three lists insert at a selection if the box has one. Clicks on the others
    // always replace the whole text.
    const bool words = list == DBAdvSmoothListBox2 || list == DBAdvSmoothListBox10 || list == DBAdvSmoothListBox4;
    kv::ui::AdvEdit *box = LeftSideSearchBoxAdvEdit;
    if (list == DBAdvSmoothListBox10 || list == DBAdvSmoothListBox11)
        box = CompareCorpusAdvEdit2;
    else if (list == DBAdvSmoothListBox4 || list == DBAdvSmoothListBox5)
        box = RightSideSearchBoxAdvEdit;
    if (words) {
        if (box->hasSelectedText()) {
            box->insert(text);
        } else {
            box->setText(text);
            box->end(false);
        }
        setfocussafely(box);
        return;
    }
    box->setText(text);
    // A phrase put in the left box leaves focus and cursor alone; the other boxes get the focus
    // with the cursor at the end.
    if (box != LeftSideSearchBoxAdvEdit) {
        box->end(false);
        setfocussafely(box);
    }
}

void Form5SearchPart::othercorporalistdblclick(kv::ui::SmoothListBox *list, int index)
{
    if (index < 0)
        return;
    // The count stands in the caption's last brackets: a name may hold brackets of its own.
    const QString caption = list->itemCaption(index);
    // For example, "News (UK) (12)" is cut at the last " (" and gives "News (UK)". A caption
    // without brackets is used whole.
    const qsizetype bracket = caption.lastIndexOf(QStringLiteral(" ("));
    const QString name = bracket >= 0 ? caption.left(bracket) : caption;
    DataSet &clone = Form2->CorporaAvailableCloneClientDataSet;
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    // The name is found in the clone, and its schema then finds the record in the main table. Both
    // searches must succeed before the list, combo box or search boxes change.
    if (!clone.isOpen() || !clone.locate(QStringLiteral("corpus_display_name"), {name}))
        return;
    const QString schema = currentFieldText(clone, QStringLiteral("corpus_schema"));
    if (!corpora.isOpen() || !corpora.locate(QStringLiteral("corpus_schema"), {schema}))
        return;
    const int item = DBAdvSmoothComboBox1->findText(currentFieldText(corpora, QStringLiteral("corpus_display_name")));
    if (item >= 0)
        DBAdvSmoothComboBox1->setCurrentIndex(item);
    list->hide();
    // Must follow the locate above, which has put the main table on the new corpus, where
    // maincorpusschema reads it.
    corpuschanged();
    if (list == DBAdvSmoothListBox1) {
        setfocussafely(LeftSideSearchBoxAdvEdit);
    } else {
        CompareWordsLeftPanelText->setText(kBlank);
        setfocussafely(CompareCorpusAdvEdit2);
    }
}

// Meant to run once: a second call would connect each click handler again and install a second key
// filter.
void Form5SearchPart::bindsuggestionlists()
{
    using B = SuggestionListBinding;
    TForm2 &hub = *Form2;
    const QString mwu = QStringLiteral("themwu"), freq = QStringLiteral("cb_freq");
    auto nofreq = [](B::Caption c) {
        // The caption maker is captured by value because the returned function outlives this call.
        return [c](DataSet &t, int row) { return kv::search::nofrequencycaption(c(t, row)); };
    };
    new B(DBAdvSmoothListBox2, &hub.AutoCompleteClientDataSet, B::withfrequency(mwu, freq));
    new B(DBAdvSmoothListBox3, &hub.AutoMWUClientDataSet, nofreq(B::withfrequency(mwu, freq)));
    new B(DBAdvSmoothListBox4, &hub.AutoCompleteClientDataSet2, B::withfrequency(mwu, freq));
    new B(DBAdvSmoothListBox5, &hub.SimilarMeaningClientDataSet, B::withfrequency(mwu, freq));
    new B(DBAdvSmoothListBox10, &hub.AutoCompleteClientDataSet, B::withfrequency(mwu, freq, 2));
    new B(DBAdvSmoothListBox11, &hub.AutoMWUClientDataSet, nofreq(B::withfrequency(mwu, freq)));
    auto icon = [](DataSet &t, int row) {
        QPixmap p;
        const int at = int(t.fieldNames().indexOf(QStringLiteral("display_icon")));
        // A missing column or unreadable image data leaves the pixmap null, and the row simply has
        // no icon.
        if (at >= 0)
            p.loadFromData(t.valueAt(row, at).toByteArray());
        return QIcon(p);
    };
    for (kv::ui::SmoothListBox *list : {DBAdvSmoothListBox1, DBAdvSmoothListBox12})
        new B(list, &hub.CorporaAvailableCloneClientDataSet,
              B::withfrequency(QStringLiteral("corpus_display_name"), QStringLiteral("ds1")), icon);

    using kv::system::guard;
    for (kv::ui::SmoothListBox *list : {DBAdvSmoothListBox2, DBAdvSmoothListBox3, DBAdvSmoothListBox4,
                                        DBAdvSmoothListBox5, DBAdvSmoothListBox10, DBAdvSmoothListBox11})
        connect(list->listWidget(), &QListWidget::itemClicked, this,
                guard("DBAdvSmoothListBox2ItemClick",
                      [this, list](QListWidgetItem *item) { suggestionlistclick(list, list->indexOfItem(item)); }));
    for (kv::ui::SmoothListBox *list : {DBAdvSmoothListBox1, DBAdvSmoothListBox12})
        connect(list->listWidget(), &QListWidget::itemDoubleClicked, this,
                guard("DBAdvSmoothListBox1DblClick", [this, list](QListWidgetItem *item) {
                    othercorporalistdblclick(list, list->indexOfItem(item));
                }));
    // The timer passes itself as Sender, which selects the short limit.
    KeyPressTimer1->setHandler([this] { KeyPressTimer1Timer(KeyPressTimer1); });
    connect(AdvEdit1, &kv::ui::AdvEdit::textChanged, this, guard("AdvEdit1Change", [this] { AdvEdit1Change(); }));
    // A click restarts the timer as well as an edit does; if the text is unchanged, the key test
    // in startlabellookup ends the matter.
    connect(AdvEdit1, &kv::ui::AdvEdit::clicked, this, guard("AdvEdit1Change", [this] { AdvEdit1Change(); }));
    connect(AdvGlowButton17, &QPushButton::clicked, this,
            guard("AdvGlowButton17Click", [this] { AdvGlowButton17Click(); }));
    qApp->installEventFilter(new WindowKeys(*this));
    connect(MoreSuggestionsAdvGlowButton23, &QPushButton::clicked, this,
            guard("MoreSuggestionsAdvGlowButton23Click", [this] { MoreSuggestionsAdvGlowButton23Click(); }));
}

void Form5SearchPart::AdvEdit1Change()
{
    KeyPressTimer1->restart();
}

// Label lookups keep their own last key but share the performing flags with word lookups, so
// neither kind starts while the other is marked as running.
void Form5SearchPart::startlabellookup()
{
    if (!AdvEdit1 || AdvEdit1->text().isEmpty() || performinglookup || performingsecondarylookup)
        return;
    const QString key = QStringLiteral("T:") + maincorpusschema() + u':' + AdvEdit1->text();
    if (key == thelastautotagstring)
        return;
    performingsecondarylookup = true;
    AutoTagThread &t = createsuspended(theautotagthread);
    t.thedb = QStringLiteral("db:") + maincorpusschema();
    t.thepartstring = AdvEdit1->text();
    thelastautotagstring = key;
    // Without the spin button the level is 2; a button that has no Tag property gives 0.
    t.thelinklevel = form().LeftMeaningSpinButton1 ? form().LeftMeaningSpinButton1->property("Tag").toInt() : 2;
    startfromholder(theautotagthread);
}

void Form5SearchPart::AdvGlowButton17Click()
{
    const int row = DBAdvSmoothListBox7->selectedItem();
    DataSet &labels = Form2->AutoTagClientDataSet;
    if (row < 0 || !labels.isOpen() || row >= labels.recordCount())
        return;
    // List rows count from 0 and records from 1, so row 0 is record 1. This relies on the list
    // showing the table's records in table order.
    labels.setRecNo(row + 1);
    const QString caption = currentFieldText(labels, QStringLiteral("meta_text"));
    const int kind = labels.fieldByName(QStringLiteral("tag_type")).asInteger();
    const int id = labels.fieldByName(QStringLiteral("idcb_metadata")).asInteger();
    kv::ui::SmoothListBox &filters = *MultiSearchMetadataFilterAdvSmoothListBox1;
    struct Item {
        QString caption;
        int kind, id;
        bool checked;
    };
    // The filters are copied out first, check marks included, because adding one in sorted place
    // means clearing and refilling the list.
    QList<Item> items;
    bool known = false;
    for (int i = 0; i < filters.itemCount(); ++i) {
        items.append({filters.itemCaption(i), filters.itemCategory(i), filters.itemTag(i), filters.itemChecked(i)});
        // Caption, kind and id must all match, so labels that share a caption but differ in kind
        // or id are kept as separate filters.
        known = known || (items.last().caption == caption && items.last().kind == kind && items.last().id == id);
    }
    if (!known) {
        // A new filter starts checked. The stable sort puts it after existing filters with the
        // same caption.
        items.append({caption, kind, id, true});
        // Kept sorted: by caption under each kind's heading.
        std::stable_sort(items.begin(), items.end(),
                         [](const Item &a, const Item &b) { return a.caption < b.caption; });
        filters.beginUpdate();
        filters.clearItems();
        for (const Item &i : std::as_const(items))
            filters.addItem(i.caption, {}, i.kind, i.id, i.checked);
        filters.endUpdate();
    }
    // Also reached when the filter was already in the list, so the click still leads to the
    // filters page.
    AdvGlowButton19->setProperty("Tag", 1);
    ResearchToolsAdvOfficePager1->setActivePage(MetaDataFiltersAdvOfficePage1);
}

void Form5SearchPart::setlabelbuttons(bool enabled, int labelid)
{
    kv::ui::DBListBox &list = *DBAdvSmoothListBox7;
    if (enabled) {
        // Disabling leaves the last label id in Tag.
        AdvGlowButton14->setProperty("Tag", labelid);
        // A new list has nothing chosen, and the buttons act on the chosen label: the label
        // typed when the list holds it, else the first.
        if (list.selectedItem() < 0 && list.itemCount() > 0)
            list.setSelectedItem(std::max(0, labelrow(Form2->AutoTagClientDataSet, labelid)));
    }
    // An enabled call with an empty list still leaves both buttons off, since there is no label to
    // act on.
    const bool chosen = enabled && list.selectedItem() >= 0;
    AdvGlowButton14->setEnabled(chosen);
    AdvGlowButton17->setEnabled(chosen);
}
