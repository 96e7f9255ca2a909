/*
 * Lets the user pick which columns of a string grid are visible, through a modal check list.
 * showhidecolumns builds the dialog, fills the list from the grid's headers, runs it and applies
 * the ticks. The button handlers change only the list, so the grid stays untouched until OK. Each
 * item carries its column's index as its tag, the one link between a row of the list and the grid.
 * The list is read after the modal run, so the dialog has to outlive that run.
 */
#include "KovarenClientShowHideColumnsUnit8.h"

#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/smoothlistbox.h"

#include "ui/stringgrid.h"
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TForm8 *Form8 = nullptr;

namespace {

// The grids keep their header row as the table's own horizontal header, not as row 0 of the cells.
QString columnheadertext(const kv::ui::StringGrid *grid, int column)
{
    return grid->headerText(column);
}

} // namespace

TForm8::TForm8(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    Form8 = this;
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Select columns to show"));
    buildLayout();
}

TForm8::~TForm8()
{
    // Each constructor overwrites the global, so it may already point at a newer dialog; only the
    // instance it still names clears it.
    if (Form8 == this)
        Form8 = nullptr;
}

void TForm8::buildLayout()
{
    setFont(kv::ui::tahoma(13));

    auto makebutton = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(110, 28);
        // Push buttons in a dialog are auto-default, so a focused one would take Enter. With that
        // off, Enter goes to the default button, OK.
        b->setAutoDefault(false);
        return b;
    };
    AdvGlowButton1 = makebutton("AdvGlowButton1", QStringLiteral("Show all"));
    AdvGlowButton7 = makebutton("AdvGlowButton7", QStringLiteral("Invert selection"));
    AdvGlowButton7->setToolTip(
        QStringLiteral("Invert Selection: Select only those entries which are not currently selected."));
    AdvGlowButton4 = makebutton("AdvGlowButton4", QStringLiteral("OK"));
    AdvGlowButton4->setDefault(true);
    AdvGlowButton3 = makebutton("AdvGlowButton3", QStringLiteral("Cancel"));

    ShowHideColAdvSmoothListBox1 = new kv::ui::SmoothListBox(this);
    ShowHideColAdvSmoothListBox1->setObjectName(QStringLiteral("ShowHideColAdvSmoothListBox1"));

    auto *top = new QHBoxLayout;
    top->addWidget(AdvGlowButton1);
    top->addStretch(1);
    top->addWidget(AdvGlowButton7);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(AdvGlowButton4);
    bottom->addStretch(1);
    bottom->addWidget(AdvGlowButton3);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);
    outer->addLayout(top);
    outer->addWidget(ShowHideColAdvSmoothListBox1, 1);
    outer->addLayout(bottom);

    connect(AdvGlowButton1, &QPushButton::clicked, this,
            kv::system::guard("TForm8.AdvGlowButton2Click", [this] { AdvGlowButton2Click(); }));
    connect(AdvGlowButton7, &QPushButton::clicked, this,
            kv::system::guard("TForm8.AdvGlowButton7Click", [this] { AdvGlowButton7Click(); }));
    connect(AdvGlowButton4, &QPushButton::clicked, this,
            kv::system::guard("TForm8.AdvGlowButton4Click", [this] { AdvGlowButton4Click(); }));
    connect(AdvGlowButton3, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(291, 338);
}

void TForm8::AdvGlowButton2Click()
{
    kv::ui::SmoothListBox *list = ShowHideColAdvSmoothListBox1;
    list->beginUpdate();
    const auto resume = qScopeGuard([list] { list->endUpdate(); });
    for (int i = 0; i < list->itemCount(); ++i)
        list->setItemChecked(i, true);
}

void TForm8::AdvGlowButton7Click()
{
    kv::ui::SmoothListBox *list = ShowHideColAdvSmoothListBox1;
    for (int i = 0; i < list->itemCount(); ++i)
        list->setItemChecked(i, !list->itemChecked(i));
}

void TForm8::AdvGlowButton4Click()
{
    const kv::ui::SmoothListBox *list = ShowHideColAdvSmoothListBox1;
    // One ticked item is enough, so the loop stops at the first. A list that is empty or has no
    // ticks falls through to the message, and the dialog stays open.
    for (int i = 0; i < list->itemCount(); ++i) {
        if (list->itemChecked(i)) {
            accept();
            return;
        }
    }
    // A grid with no column left to show could not be got back from its menu.
    kv::ui::messageBox(QStringLiteral("You must select at least one column."), kv::ui::MsgType::Information,
                       kv::ui::Cancel);
}

bool showhidecolumns(QWidget *owner, kv::ui::StringGrid *grid)
{
    if (!grid)
        return false;
    // The owner may take the dialog with it; the grid's page may be freed while the dialog is up.
    QPointer<TForm8> dialog = new TForm8(owner);
    // The QPointer turns null if the owner has already destroyed the dialog, and deleting null
    // does nothing, so it is not freed twice.
    const auto freedialog = qScopeGuard([&dialog] { delete dialog.data(); });
    QPointer<kv::ui::StringGrid> target = grid;

    kv::ui::SmoothListBox *list = dialog->ShowHideColAdvSmoothListBox1;
    list->beginUpdate();
    for (int column = 0; column < grid->columnCount(); ++column) {
        // Columns with a blank header get no item, so item numbers and column numbers can differ:
        // headers Word, blank, Freq give two items with tags 0 and 2.
        const QString text = columnheadertext(grid, column);
        if (!text.trimmed().isEmpty())
            list->addItem(text, {}, kv::ui::SmoothListBox::NoCategory, column, !grid->isColumnHidden(column));
    }
    list->endUpdate();

    // Both pointers are tested again after the modal loop. The dialog test must come before list
    // is read below, because list is the dialog's child and is destroyed with it.
    if (kv::ui::execModal(dialog) != QDialog::Accepted || !dialog || !target)
        return false;

    target->setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([&target] {
        if (target)
            target->setUpdatesEnabled(true);
    });
    // With everything shown first, only unticked items need handling. A column with a blank header
    // has no item and so ends up shown.
    for (int column = 0; column < target->columnCount(); ++column)
        target->setColumnHidden(column, false);
    // The tag gives the column, not i: with tags 0 and 2, unticking the second item hides column
    // 2.
    for (int i = 0; i < list->itemCount(); ++i)
        if (!list->itemChecked(i))
            target->setColumnHidden(list->itemTag(i), true);
    return true;
}
