/*
 * Shows a small dialog that asks which text to look for inside the lines, and where. It does no
 * searching itself: the choices stay in its widgets, and the result code tells the caller which
 * button ended it. Both the mark and the clear button go through checkfindtext first, and a
 * refused text leaves the dialog open. The list of the text box doubles as the history of earlier
 * texts, which grows when a text is accepted for marking.
 */
#include "SearchInsidePopupUnit1.h"

#include "findinside.h"

#include "system/guard.h"
#include "ui/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression. It sets no parent; the layouts do that later.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A hint written "title|text|image" shows its title in bold over its text.
void sethint(QWidget *w, const QString &hint)
{
    // In "Clear text|Clear the text in this box|8" the first two parts make the tooltip, and the 8
    // stays only in the property. A missing part reads as an empty string, because value() accepts
    // an index past the end.
    const QStringList parts = hint.split(u'|');
    w->setToolTip(QStringLiteral("<b>") + parts.value(0).toHtmlEscaped() + QStringLiteral("</b><br>") +
                  parts.value(1).toHtmlEscaped());
    // The whole string is kept, with the part the tooltip leaves out.
    w->setProperty("hint", hint);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Find text inside lines"));
    // A tool window with only the close button; its size never changes.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(534, 391);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 14);
    outer->setSpacing(10);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    TexttoFindLabel = named(new QLabel(QStringLiteral("Text to find:")), "TexttoFindLabel");
    TexttoFindAdvComboBox1 = named(new QComboBox, "TexttoFindAdvComboBox1");
    TexttoFindAdvComboBox1->setEditable(true);
    // Pressing Enter in the box must not add an entry by itself; the mark button's handler adds it
    // after the text has been checked.
    TexttoFindAdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    TexttoFindAdvComboBox1->setMinimumWidth(330);
    ClearSearchInsideTextButton = named(new QPushButton(QStringLiteral("X")), "ClearSearchInsideTextButton");
    ClearSearchInsideTextButton->setFixedSize(26, 24);
    sethint(ClearSearchInsideTextButton, QStringLiteral("Clear text|Clear the text in this box|8"));
    TexttoFindLabel->setBuddy(TexttoFindAdvComboBox1);
    grid->addWidget(TexttoFindLabel, 0, 0);
    grid->addWidget(TexttoFindAdvComboBox1, 0, 1);
    grid->addWidget(ClearSearchInsideTextButton, 0, 2);

    LeftRightLabel = named(new QLabel(QStringLiteral("Left/Right:")), "LeftRightLabel");
    SearchInsideLeftRightAdvComboBox2 = named(new QComboBox, "SearchInsideLeftRightAdvComboBox2");
    SearchInsideLeftRightAdvComboBox2->addItems(
        {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Both")});
    sethint(SearchInsideLeftRightAdvComboBox2,
            QStringLiteral("Range|Use this to limit searches to the left or right side of the word|8"));
    LeftRightLabel->setBuddy(SearchInsideLeftRightAdvComboBox2);
    grid->addWidget(LeftRightLabel, 1, 0);
    grid->addWidget(SearchInsideLeftRightAdvComboBox2, 1, 1, Qt::AlignLeft);

    RangeLabel = named(new QLabel(QStringLiteral("Range:")), "RangeLabel");
    SearchInsideRangeAdvComboBox1 = named(new QComboBox, "SearchInsideRangeAdvComboBox1");
    SearchInsideRangeAdvComboBox1->addItems({QStringLiteral("Window"), QStringLiteral("Card"),
                                             QStringLiteral("Text Category"), QStringLiteral("Text Name")});
    sethint(
        SearchInsideRangeAdvComboBox1,
        QStringLiteral("Range|Window means words must occur within 4 words either side of the main search word.|8"));
    RangeLabel->setBuddy(SearchInsideRangeAdvComboBox1);
    grid->addWidget(RangeLabel, 2, 0);
    grid->addWidget(SearchInsideRangeAdvComboBox1, 2, 1, Qt::AlignLeft);
    for (QComboBox *box : {SearchInsideLeftRightAdvComboBox2, SearchInsideRangeAdvComboBox1})
        box->setMinimumWidth(160);
    grid->setColumnStretch(1, 1);
    // The widgets in the grid had no parent until now. Attaching the grid to the dialog's layout
    // makes them children of the dialog, which then deletes them.
    outer->addLayout(grid);

    AdvOfficeRadioGroup1 = named(new QGroupBox, "AdvOfficeRadioGroup1");
    // Gives the radio buttons the ids 0 to 2, in the order of the captions. None is checked at
    // this point, so radioItemIndex() returns -1 until a choice is made.
    AdvOfficeRadioGroup1Buttons = new QButtonGroup(this);
    auto *radios = new QHBoxLayout(AdvOfficeRadioGroup1);
    // The doubled ampersand shows as one.
    const char *captions[] = {"Left side only (A)", "Right side only (B)", "Both sides (A && B)"};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromLatin1(captions[i]));
        r->setObjectName(QStringLiteral("AdvOfficeRadioGroup1Item%1").arg(i));
        AdvOfficeRadioGroup1Buttons->addButton(r, i);
        radios->addWidget(r);
    }
    outer->addWidget(AdvOfficeRadioGroup1);

    UseWildcardsCheckBox1 = named(new QCheckBox(QStringLiteral("Use * wildcards")), "UseWildcardsCheckBox1");
    SemicolonseparatorCheckBox2 =
        named(new QCheckBox(QStringLiteral("Use ; to separate multiple search terms")), "SemicolonseparatorCheckBox2");
    CaseSensitiveCheckBox1 = named(new QCheckBox(QStringLiteral("Use case-sensitive match")), "CaseSensitiveCheckBox1");
    for (QCheckBox *c : {UseWildcardsCheckBox1, SemicolonseparatorCheckBox2, CaseSensitiveCheckBox1})
        outer->addWidget(c);
    outer->addStretch(1);

    SearchInsideFindAllAdvGlowButton1 =
        named(new QPushButton(QStringLiteral("Mark all matching lines")), "SearchInsideFindAllAdvGlowButton1");
    SearchInsideClearAllAdvGlowButton2 =
        named(new QPushButton(QStringLiteral("Clear all matching lines")), "SearchInsideClearAllAdvGlowButton2");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {SearchInsideFindAllAdvGlowButton1, SearchInsideClearAllAdvGlowButton2}) {
        b->setFixedSize(170, 60);
        // Push buttons in a QDialog are automatic default buttons unless told otherwise; with this
        // off, Enter in the text box does not pick one of these two and close the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        buttons->addStretch(1);
    }
    outer->addLayout(buttons);

    connect(
        ClearSearchInsideTextButton, &QPushButton::clicked, this,
        kv::system::guard("TForm1.ClearSearchInsideTextButtonClick", [this] { ClearSearchInsideTextButtonClick(); }));
    connect(SearchInsideFindAllAdvGlowButton1, &QPushButton::clicked, this,
            kv::system::guard("TForm1.SearchInsideFindAllAdvGlowButton1Click",
                              [this] { SearchInsideFindAllAdvGlowButton1Click(); }));
    connect(SearchInsideClearAllAdvGlowButton2, &QPushButton::clicked, this,
            kv::system::guard("TForm1.SearchInsideClearAllAdvGlowButton2Click",
                              [this] { SearchInsideClearAllAdvGlowButton2Click(); }));
}

// The index is 0 for side A, 1 for side B, 2 for both, and -1 while nothing is checked.
int TForm1::radioItemIndex() const
{
    return AdvOfficeRadioGroup1Buttons->checkedId();
}

// An index without a button, such as -1 or 3, is ignored and the earlier choice stays, so this
// cannot be used to clear the selection.
void TForm1::setRadioItemIndex(int index)
{
    if (QAbstractButton *b = AdvOfficeRadioGroup1Buttons->button(index))
        b->setChecked(true);
}

// Disabling the box greys out its three buttons but keeps the checked one, so radioItemIndex()
// still reports it.
void TForm1::setRadioEnabled(bool enabled)
{
    AdvOfficeRadioGroup1->setEnabled(enabled);
}

// Returns the entries in list order. Text that is typed but not yet accepted is not among them.
QStringList TForm1::textHistory() const
{
    QStringList list;
    for (int i = 0; i < TexttoFindAdvComboBox1->count(); ++i)
        list << TexttoFindAdvComboBox1->itemText(i);
    return list;
}

void TForm1::ClearSearchInsideTextButtonClick()
{
    // Removes the list entries too, so textHistory() is empty afterwards.
    TexttoFindAdvComboBox1->clear();
    // Typed text need not be an entry of the list, so it is emptied on its own.
    TexttoFindAdvComboBox1->setEditText(QString());
}

void TForm1::SearchInsideFindAllAdvGlowButton1Click()
{
    if (!checkfindtext())
        return;
    const QString text = TexttoFindAdvComboBox1->currentText();
    // An empty text marks nothing and would only leave a blank entry in the list.
    if (!text.isEmpty() && TexttoFindAdvComboBox1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        // Reached only when the list lacks this exact text. Case counts, so "The" and "the" become
        // two entries, while a repeated text keeps its old place.
        TexttoFindAdvComboBox1->addItem(text);
        // Adding an item can change the current one, so the searched text is put back for the
        // caller to read.
        TexttoFindAdvComboBox1->setEditText(text);
    }
    // An empty text that passed the check also ends here, with the list unchanged.
    done(QDialog::Accepted);
}

// Ends with Abort where the mark button ends with Accepted, so the caller can tell the two apart.
// The text is checked here as well, and is not added to the list.
void TForm1::SearchInsideClearAllAdvGlowButton2Click()
{
    if (checkfindtext())
        done(Abort);
}

// Returns true when the text may be used. Otherwise it shows one message and returns false, and
// the caller must then leave the dialog open.
bool TForm1::checkfindtext()
{
    const QString text = TexttoFindAdvComboBox1->currentText();
    const bool wildcards = UseWildcardsCheckBox1->isChecked(), separate = SemicolonseparatorCheckBox2->isChecked();
    // Stays empty when neither test objects. The match-everything test runs only on text the first
    // test accepted, so there is at most one reason to show.
    QString refusal;
    if (!kv::concordance::findtextaccepted(text, wildcards, separate))
        refusal = QStringLiteral("Spaces are not allowed when using wildcards.");
    else if (kv::concordance::findtextmatchesall(text, wildcards, separate))
        refusal =
            QStringLiteral("Punctuation is ignored when using wildcards, so this pattern would match every line.");
    if (refusal.isEmpty())
        return true;
    kv::ui::messageBox(refusal, kv::ui::MsgType::Error, kv::ui::Ok);
    return false;
}

void TForm1::showEvent(QShowEvent *event)
{
    // Without a parent the position is left to the base class and the window system.
    if (QWidget *owner = parentWidget()) {
        // window() gives the top-level window even when the parent is a widget deep inside it.
        const QRect frame = owner->window()->frameGeometry();
        // For an owner frame of 1000 x 800 at 0,0 the centre is 499,399, and taking off 267,195
        // puts the dialog at 232,204. The move comes before the base class handler, which may
        // place a dialog that has not been moved yet.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}
