// The search boxes: typing, Enter, clicks, clearing and the error marker.

#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"
#include "ui/timer.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// One space serves both as the text of a blanked panel and as the word boundary that
// markunknownwords() searches with.
const QString kBlank = QStringLiteral(" ");

// The number of characters (code points) of a text.
int charactercount(QStringView text)
{
    // A character outside the basic plane takes two QChars but counts once here. In a text of such
    // a character, a blank and "cat", the word stands at string index 3 but at character position
    // 2.
    return int(text.toUcs4().size());
}

void blankpanel(QLabel *panel)
{
    // This runs at each edit, so a panel that is blank already is not set again.
    if (panel && panel->text() != kBlank)
        panel->setText(kBlank);
}

} // namespace

// Marks one word of the box: the first entry of the line-separated list that occurs in the text as
// a whole word. The order of the list decides, not the order in the box. If no entry is found, the
// old marker is gone and no new one is set.
void Form5SearchPart::markunknownwords(const QString &words, kv::ui::AdvEdit *box)
{
    if (!box)
        return;
    const QString text = box->text();
    if (words.isEmpty() || text.isEmpty())
        return; // a marker already there stays
    // The added blanks let the first and the last word match like those in the middle. For "the
    // qat" the padded text has " qat " at 4, and "the " before it has 4 characters, so the marker
    // starts at 4 with length 3.
    const QString padded = kBlank + text + kBlank;
    box->clearErrorMarker();
    // A list with any of the three line endings splits alike. Empty parts must be skipped, because
    // an empty word would search for two blanks in a row.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &word : words.split(lineBreak, Qt::SkipEmptyParts)) {
        // Blanks alone bound a word and case counts, so "qat" is not found in "qat," or in "Qat".
        const qsizetype at = padded.indexOf(kBlank + word + kBlank);
        if (at < 0)
            continue;
        // The blank before the word in the padded text stands where the word starts in the box.
        box->setErrorMarker(charactercount(QStringView(text).left(at)), charactercount(word));
        return;
    }
}

// Takes back the offers made by offersearchhelperbutton(). It runs at an edit of either search
// box, because the offers belonged to the query before the edit.
void Form5SearchPart::hidesearchhelperbuttons()
{
    for (QPushButton *b :
         {CheckothercorporaLeftbutton, BreakDownStringButton, CheckOtherCorporaRightButton, RightBreakDownStringButton,
          CompareCorpusCheckOtherAdvGlowButton16, CompareBreakDownStringButton}) {
        // isHidden() tells whether the button itself was hidden, even while its page is not on
        // screen. isVisible() would be false there, and the button would turn up again with the
        // page.
        if (b && !b->isHidden())
            b->hide();
        // The property is reset even for a button that is hidden already, so an offer never
        // outlives this call.
        if (b)
            b->setProperty("offered", false);
    }
}

void Form5SearchPart::offersearchhelperbutton(QPushButton *button)
{
    if (!button)
        return;
    // The offer is recorded apart from the widget's visibility; hidesearchhelperbuttons() undoes
    // both.
    button->setProperty("offered", true);
    button->show();
}

// Change handler of both the left and the right box, as connectsearchboxes() wires it;
// LeftSideSearchBoxAdvEditKeyDown() calls it too. It does not need to know which box changed,
// since it treats the two as one query.
void Form5SearchPart::LeftSideSearchBoxAdvEditChange()
{
    // Texts the program sets while another page is shown are no edit by the user.
    if (MainOfficePager->activePage() != SearchTab)
        return;
    // Both buttons come back whichever box was edited, because the right button's search reads the
    // left box as well.
    LeftSideSearchBoxAdvGlowButton1->setEnabled(true);
    RightSideSearchBoxAdvGlowButton1->setEnabled(true);
    LeftSideSearchBoxAdvEdit->clearErrorMarker();
    RightSideSearchBoxAdvEdit->clearErrorMarker();
    // Only when both boxes are empty does the handler stop here, with the buttons on and the
    // markers gone but no suggestions started. Clearing one box while the other still holds "cat"
    // goes on below.
    if (LeftSideSearchBoxAdvEdit->text().isEmpty() && RightSideSearchBoxAdvEdit->text().isEmpty())
        return;
    KeyPressTimer1->restart(); // the suggestions wait until typing pauses
    if (DBAdvSmoothListBox1 && !DBAdvSmoothListBox1->isHidden())
        DBAdvSmoothListBox1->hide();
    blankpanel(SearchWordsLeftPanelText);
    blankpanel(SearchWordsRightPanelText);
    hidesearchhelperbuttons();
}

void Form5SearchPart::LeftSideSearchBoxAdvEditKeyDown(kv::ui::AdvEdit *box, int key)
{
    // The panels are blanked before the key is looked at. Done after a launch, this would wipe out
    // the launcher's own message.
    for (QLabel *panel :
         {SearchWordsLeftPanelText, SearchWordsRightPanelText, CompareWordsLeftPanelText, CompareWordsRightPanelText})
        if (panel)
            panel->setText(kBlank);
    if (key == 13) {
        // Enter is the box's button, so it does nothing while the button is disabled (a search
        // is under way): a second launch would overwrite the running request's state.
        if (box == LeftSideSearchBoxAdvEdit && LeftSideSearchBoxAdvGlowButton1->isEnabled())
            LeftSideSearchBoxAdvGlowButton1Click();
        else if (box == RightSideSearchBoxAdvEdit && RightSideSearchBoxAdvGlowButton1->isEnabled())
            RightSideSearchBoxAdvGlowButton1Click();
        else if (box == CompareCorpusAdvEdit2 && CompareCorpusAdvGlowButton16->isEnabled())
            CompareCorpusAdvGlowButton16Click();
        // Enter must not reach the change handlers below: they would enable the buttons the launch
        // has just disabled and restart the suggestion timer it has stopped.
        return;
    }
    // Other keys count as an edit even if the text stays the same, so such a key also clears the
    // error marker and enables the buttons.
    if (box == CompareCorpusAdvEdit2)
        CompareCorpusAdvEdit2Change();
    else
        LeftSideSearchBoxAdvEditChange();
}

// The flag follows the box that was entered last; editing the text does not set it.
void Form5SearchPart::LeftSideSearchBoxAdvEditEnter()
{
    leftsidelastchanged = true;
}

void Form5SearchPart::RightSideSearchBoxAdvEditEnter()
{
    leftsidelastchanged = false;
}

// Kept apart from leftsidelastchanged: this flag changes on a mouse press, the other one when a
// box is entered.
void Form5SearchPart::LeftSideSearchBoxAdvEditMouseDown()
{
    lastmouseclickwasleftside = true;
}

void Form5SearchPart::RightSideSearchBoxAdvEditMouseDown()
{
    lastmouseclickwasleftside = false;
}

void Form5SearchPart::LeftClearTextGlowButtonClick()
{
    // The panels are blanked here because the change handler returns before its own blanking when
    // both boxes end up empty.
    SearchWordsLeftPanelText->setText(kBlank);
    SearchWordsRightPanelText->setText(kBlank);
    LeftSideSearchBoxAdvEdit->clear();
}

void Form5SearchPart::RightClearTextGlowButtonClick()
{
    // Both panels are blanked although one box is cleared, for the same reason as with the left
    // clear button.
    SearchWordsLeftPanelText->setText(kBlank);
    SearchWordsRightPanelText->setText(kBlank);
    RightSideSearchBoxAdvEdit->clear();
}

// The compare page's counterpart of LeftSideSearchBoxAdvEditChange(), with one box, one button and
// its own list. It does not check which main page is shown.
void Form5SearchPart::CompareCorpusAdvEdit2Change()
{
    CompareCorpusAdvGlowButton16->setEnabled(true);
    CompareCorpusAdvEdit2->clearErrorMarker();
    // An empty box starts no suggestions and leaves the panel texts; the button is on and the
    // marker is gone by then.
    if (CompareCorpusAdvEdit2->text().isEmpty())
        return;
    KeyPressTimer1->restart();
    if (DBAdvSmoothListBox12 && !DBAdvSmoothListBox12->isHidden())
        DBAdvSmoothListBox12->hide();
    CompareWordsLeftPanelText->setText(kBlank);
    CompareWordsRightPanelText->setText(kBlank);
    if (!CompareCorpusCheckOtherAdvGlowButton16->isHidden())
        CompareCorpusCheckOtherAdvGlowButton16->hide();
}

void Form5SearchPart::CompareCorpusAdvGlowButton17Click()
{
    CompareCorpusAdvEdit2->clear();
}

// To be called once, when the boxes and buttons exist: a second call would connect the handlers
// again and run each of them twice per signal.
void Form5SearchPart::connectsearchboxes()
{
    using kv::system::guard;
    using kv::ui::AdvEdit;

    // OnChange, OnClick and OnDblClick of a box all re-arm the search.
    auto onchange = [this](AdvEdit *box, const char *where, void (TForm5::*handler)()) {
        // The handlers are passed as TForm5 members, so they are called on form() and not on this
        // part.
        auto run = [this, handler] { (form().*handler)(); };
        connect(box, &AdvEdit::textChanged, this, guard(where, run));
        connect(box, &AdvEdit::clicked, this, guard(where, run));
        connect(box, &AdvEdit::doubleClicked, this, guard(where, run));
        // The lambda carries the box along, because the shared key handler has to know which
        // button Enter stands for.
        connect(box, &AdvEdit::keyDown, this, guard("LeftSideSearchBoxAdvEditKeyDown", [this, box](int key) {
                    LeftSideSearchBoxAdvEditKeyDown(box, key);
                }));
    };
    onchange(LeftSideSearchBoxAdvEdit, "LeftSideSearchBoxAdvEditChange", &TForm5::LeftSideSearchBoxAdvEditChange);
    // The right box reports under the left handler's name, since that is the handler that runs.
    onchange(RightSideSearchBoxAdvEdit, "LeftSideSearchBoxAdvEditChange", &TForm5::LeftSideSearchBoxAdvEditChange);
    onchange(CompareCorpusAdvEdit2, "CompareCorpusAdvEdit2Change", &TForm5::CompareCorpusAdvEdit2Change);

    // The compare box counts as the left side.
    for (AdvEdit *box : {LeftSideSearchBoxAdvEdit, CompareCorpusAdvEdit2}) {
        connect(box, &AdvEdit::entered, this,
                guard("LeftSideSearchBoxAdvEditEnter", [this] { LeftSideSearchBoxAdvEditEnter(); }));
        connect(box, &AdvEdit::mouseDown, this,
                guard("LeftSideSearchBoxAdvEditMouseDown", [this] { LeftSideSearchBoxAdvEditMouseDown(); }));
    }
    connect(RightSideSearchBoxAdvEdit, &AdvEdit::entered, this,
            guard("RightSideSearchBoxAdvEditEnter", [this] { RightSideSearchBoxAdvEditEnter(); }));
    connect(RightSideSearchBoxAdvEdit, &AdvEdit::mouseDown, this,
            guard("RightSideSearchBoxAdvEditMouseDown", [this] { RightSideSearchBoxAdvEditMouseDown(); }));

    auto onclick = [this](QPushButton *b, const char *where, void (TForm5::*handler)()) {
        connect(b, &QPushButton::clicked, this, guard(where, [this, handler] { (form().*handler)(); }));
    };
    onclick(LeftClearTextGlowButton, "LeftClearTextGlowButtonClick", &TForm5::LeftClearTextGlowButtonClick);
    onclick(RightClearTextGlowButton, "RightClearTextGlowButtonClick", &TForm5::RightClearTextGlowButtonClick);
    onclick(CompareCorpusAdvGlowButton17, "CompareCorpusAdvGlowButton17Click",
            &TForm5::CompareCorpusAdvGlowButton17Click);
    onclick(LeftSideSearchBoxAdvGlowButton1, "LeftSideSearchBoxAdvGlowButton1Click",
            &TForm5::LeftSideSearchBoxAdvGlowButton1Click);
    onclick(RightSideSearchBoxAdvGlowButton1, "RightSideSearchBoxAdvGlowButton1Click",
            &TForm5::RightSideSearchBoxAdvGlowButton1Click);
    onclick(CompareCorpusAdvGlowButton16, "CompareCorpusAdvGlowButton16Click",
            &TForm5::CompareCorpusAdvGlowButton16Click);
}
