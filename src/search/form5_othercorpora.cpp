// The helpers beside the search boxes that ask the server about one word or phrase: the
// sounds-like lookup of a marked word, the check of other corpora and the word families.

#include "KovarenClientCheckMWUThread.h"
#include "KovarenClientFamilySuggestionsThread.h"
#include "KovarenClientSoundsLikeThread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "othercorpora.h"
#include "suggestiontext.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>

using kv::dataset::DataSet;
using kv::search::charactercount;

namespace {

// Both names have to match fields of the cloned corpora table. The count field may be absent: the
// lookups then still list the other corpora but keep no counts. The filter in
// showothercorporacounts spells ds1 out again, so rename both together.
const QString kSchema = QStringLiteral("corpus_schema");
const QString kCount = QStringLiteral("ds1");

// The UTF-16 index of a character (code point) index of the text.
int codeunitindex(const QString &text, int characters)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Take a letter, an emoji and a second letter: for character 2 the first letter brings n
        // to 1, the surrogate pair moves i by two and n to 2, and the test then stops at unit 3.
        // An index at or past the end falls through to the size of the text.
        if (n == characters)
            return int(i);
        // A high surrogate without its low half counts as a character of its own, so broken text
        // still advances one unit at a time.
        if (!(text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
            ++n;
        else
            ++i, ++n;
    }
    return int(text.size());
}

// The right-click of the search boxes: a marked word, or the shared copy menu.
class BoxMenus : public QObject {
public:
    // As a child of the search part the filter is deleted with it, so bindsearchboxmenus keeps no
    // pointer to it.
    explicit BoxMenus(Form5SearchPart &w) : QObject(&w), m_w(w) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto *box = qobject_cast<kv::ui::AdvEdit *>(watched);
        const auto *e = static_cast<QContextMenuEvent *>(event);
        bool handled = false;
        kv::system::guarded("LeftSideSearchBoxAdvEditContextPopup", [&] {
            handled = box == m_w.CompareCorpusAdvEdit2 ? m_w.CompareCorpusAdvEdit2ContextPopup(e->pos())
                                                       : m_w.LeftSideSearchBoxAdvEditContextPopup(box, e->pos());
            // The two marked-word handlers work in box coordinates, while the shared copy menu
            // gets the screen position.
            if (!handled)
                m_w.form().DIYMultiSearchAdvEdit1ContextPopup(box, e->globalPos(), handled);
        });
        return true; // the platform's own menu never shows
    }

private:
    Form5SearchPart &m_w;
};

// Whether the character at the click lies on the box's marker (its end position included);
// the marked word is then selected.
bool selectmarkedword(kv::ui::AdvEdit *box, const QPoint &at)
{
    // The marker is measured in characters but the cursor and the selection in UTF-16 units, so
    // the click is converted one way and the selection the other. A marker at 2 with length 3
    // accepts clicks at characters 2 to 5.
    const int position = box->errorMarkerPosition();
    const int length = box->errorMarkerLength();
    if (position + length <= 0)
        return false;
    const QString text = box->text();
    const int c = charactercount(QStringView(text).left(box->cursorPositionAt(at)));
    if (c < position || c > position + length)
        return false;
    const int from = codeunitindex(text, position);
    box->setSelection(from, codeunitindex(text, position + length) - from);
    return true;
}

} // namespace

// Returns the schemas of all listed corpora but the main one, each ended by CR LF: with a, b and c
// listed and b as main, "a\r\nc\r\n". It also sets every count to 0, the main corpus included, and
// returns an empty string while the table is closed.
QString Form5SearchPart::prepareothercorpora()
{
    DataSet &clone = Form2->CorporaAvailableCloneClientDataSet;
    QString others;
    if (!clone.isOpen())
        return others;
    // An earlier answer may have left the ds1>0 filter on. It has to go before the walk, or
    // corpora without hits would be missing from the list and rows would drop out of view as their
    // count becomes 0.
    clone.setFiltered(false);
    const QString main = maincorpusschema();
    const bool counted = clone.findField(kCount).isValid();
    for (clone.first(); !clone.eof(); clone.next()) {
        const QString schema = currentFieldText(clone, kSchema);
        if (schema != main)
            others += schema + QStringLiteral("\r\n");
        if (counted) {
            clone.edit();
            clone.fieldByName(kCount).setInteger(0);
            clone.post();
        }
    }
    return others;
}

// Relies on prepareothercorpora having cleared the filter and the counts, since corpora missing
// from the answer are not touched here. Returns false, with no list shown, when no listed corpus
// has a count above 0.
bool Form5SearchPart::showothercorporacounts(const QString &answer)
{
    DataSet &clone = Form2->CorporaAvailableCloneClientDataSet;
    if (!clone.isOpen() || !clone.findField(kCount).isValid())
        return false;
    bool found = false;
    for (const kv::search::CorpusCount &c : kv::search::parsecorpuscounts(answer)) {
        if (!clone.locate(kSchema, {c.schema}))
            continue; // a corpus this client does not list
        clone.edit();
        // The field takes an int, so a larger count is capped: 3000000000 is stored as 2147483647.
        clone.fieldByName(kCount).setInteger(int(std::min<qint64>(c.count, std::numeric_limits<int>::max())));
        clone.post();
        found = found || c.count > 0;
    }
    if (!found)
        return false;
    clone.setFilter(QStringLiteral("ds1>0"));
    clone.setFiltered(true);
    const bool wordspage = SearchWordsorTagsAdvOfficePager1->activePage() == SearchWordsOfficePage;
    (wordspage ? DBAdvSmoothListBox1 : DBAdvSmoothListBox12)->show();
    return true;
}

// Does nothing but stop the key timer while another lookup runs. Without counts the list of other
// corpora is sent empty, and the table keeps its filter and old counts.
void Form5SearchPart::launchsoundslike(const QString &word, int dataset, bool withcounts)
{
    KeyPressTimer1->setEnabled(false);
    if (performinglookup)
        return;
    WaitScope wait(form());
    SoundsLikeThread &t = wait.thread(thesoundslikethread);
    t.thedb = QStringLiteral("db:") + maincorpusschema();
    t.otherdbs = withcounts ? prepareothercorpora() : QString();
    t.theword = word;
    t.thedataset = dataset;
    wait.busy();
    wait.start(thesoundslikethread);
}

// Side is 1 for the left box, 2 for the right and 3 for the compare box. Both result lists are
// hidden before the counts are reset, so no stale list stays up during the check.
void Form5SearchPart::checkmwuinothercorpora(const QString &text, int side)
{
    CheckMWUThread &t = createsuspended(thecheckmwuthread);
    DBAdvSmoothListBox1->hide();
    DBAdvSmoothListBox12->hide();
    t.otherdbs = prepareothercorpora();
    t.themwu = text;
    t.thedataset = side;
    startfromholder(thecheckmwuthread); // the thread takes performinglookup when it is free
}

void Form5SearchPart::launchfamilies(const QString &words, QObject *box)
{
    TForm5 &w = form();
    const QWidget *boxes[] = {w.DIYMultiSearchAdvEdit1, w.DIYMultiSearchAdvEdit2, w.DIYMultiSearchAdvEdit3,
                              w.DIYMultiSearchAdvEdit4};
    // Boxes 1 to 4 are the multi-search boxes; 5 stands for a null or different control.
    quint8 target = 5;
    for (quint8 i = 0; i < 4; ++i)
        if (box && box == boxes[i])
            target = i + 1;
    WaitScope wait(form());
    FamilySuggestionsThread &t = wait.thread(thefamilysuggestionsthread);
    t.thedb = QStringLiteral("db:") + maincorpusschema();
    t.thesetofwords = QString(words).replace(u' ', QStringLiteral("\r\n"));
    t.theeditbox = target;
    wait.busy();
    wait.start(thefamilysuggestionsthread);
}

// Image 27 asks for word families and 23 for other corpora; other images do nothing. Trimming
// comes first because a space decides the route: "house " becomes one word and goes to the
// sounds-like lookup, while "old house" goes to the phrase check.
void Form5SearchPart::menulookup(const QString &selection, int buttonimage, QObject *control)
{
    const QString text = selection.trimmed();
    if (text.isEmpty())
        return;
    if (buttonimage == 27) {
        launchfamilies(text, control);
    } else if (buttonimage == 23) {
        if (text.contains(u' '))
            checkmwuinothercorpora(text, lastmouseclickwasleftside ? 1 : 2);
        else
            launchsoundslike(text, 0, true);
    }
}

bool Form5SearchPart::LeftSideSearchBoxAdvEditContextPopup(kv::ui::AdvEdit *box, const QPoint &at)
{
    hidesearchhelperbuttons();
    if (!box || !selectmarkedword(box, at))
        return false;
    // The box to read follows the active page and the last mouse side. The sentence breakdown page
    // wins over the mouse side, and its box may not exist, hence the null test.
    kv::ui::AdvEdit *source = RightSideSearchBoxAdvEdit;
    int dataset = 2;
    if (AdvEdit2 && SearchWordsorTagsAdvOfficePager1->activePage() == SentenceBreakdownTab) {
        source = AdvEdit2;
        dataset = 5;
    } else if (lastmouseclickwasleftside) {
        source = LeftSideSearchBoxAdvEdit;
        dataset = 1;
    }
    KeyPressTimer1->setEnabled(false);
    // Tested here as well as in launchsoundslike, so that a running lookup does not lose its list
    // to a request that would be dropped. Dataset 5 asks for no counts and leaves the list alone.
    if (!performinglookup) {
        if (dataset != 5 && !DBAdvSmoothListBox1->isHidden())
            DBAdvSmoothListBox1->hide();
        launchsoundslike(source->selectedText(), dataset, dataset != 5);
    }
    // True even when no lookup was started: the click did hit the marked word, so the copy menu
    // stays away.
    return true;
}

bool Form5SearchPart::CompareCorpusAdvEdit2ContextPopup(const QPoint &at)
{
    hidesearchhelperbuttons();
    if (!selectmarkedword(CompareCorpusAdvEdit2, at))
        return false;
    KeyPressTimer1->setEnabled(false);
    if (!performinglookup) {
        DBAdvSmoothListBox12->hide();
        launchsoundslike(CompareCorpusAdvEdit2->selectedText(), 1, true);
    }
    return true;
}

void Form5SearchPart::CheckothercorporaLeftbuttonClick()
{
    hidesearchhelperbuttons();
    checkmwuinothercorpora(LeftSideSearchBoxAdvEdit->text(), 1);
}

void Form5SearchPart::CheckOtherCorporaRightButtonClick()
{
    hidesearchhelperbuttons();
    checkmwuinothercorpora(RightSideSearchBoxAdvEdit->text(), 2);
}

void Form5SearchPart::CompareCorpusCheckOtherAdvGlowButton16Click()
{
    hidesearchhelperbuttons();
    checkmwuinothercorpora(CompareCorpusAdvEdit2->text(), 3);
}

// Call once: a second call would connect the buttons again, and each click would then start its
// check twice.
void Form5SearchPart::bindsearchboxmenus()
{
    auto *menus = new BoxMenus(*this);
    for (kv::ui::AdvEdit *box : {LeftSideSearchBoxAdvEdit, RightSideSearchBoxAdvEdit, CompareCorpusAdvEdit2, AdvEdit2})
        if (box)
            box->installEventFilter(menus);
    using kv::system::guard;
    connect(CheckothercorporaLeftbutton, &QPushButton::clicked, this,
            guard("CheckothercorporaLeftbuttonClick", [this] { CheckothercorporaLeftbuttonClick(); }));
    connect(CheckOtherCorporaRightButton, &QPushButton::clicked, this,
            guard("CheckOtherCorporaRightButtonClick", [this] { CheckOtherCorporaRightButtonClick(); }));
    connect(CompareCorpusCheckOtherAdvGlowButton16, &QPushButton::clicked, this,
            guard("CompareCorpusCheckOtherAdvGlowButton16Click",
                  [this] { CompareCorpusCheckOtherAdvGlowButton16Click(); }));
}
