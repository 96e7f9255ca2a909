// The log-likelihood calculator: two corpus totals and up to ten frequency pairs typed into a
// grid, each row shown with its normalised frequencies, arrow, LL and evidence wording.

#include "KovarenMainSearchScreenUnit5.h"
#include "keyness.h"
#include "llcalc.h"

#include "system/guard.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kr = kv::results;
using kv::ui::StringGrid;

namespace {

// Every typed cell goes through the page's validation, also when its text did not change. The
// editor is plain text for every cell: a number cell would otherwise get a spin box, with its
// own range and no validation of ours.
class LLCalcDelegate : public QStyledItemDelegate {
public:
    // The callback is moved into the delegate and is its only way out: typed text leaves through
    // it and never goes to the model directly.
    LLCalcDelegate(QObject *parent, std::function<void(int column, int row, const QString &text)> validate)
        : QStyledItemDelegate(parent), m_validate(std::move(validate))
    {}
    // The cell's type is ignored on purpose, so a cell holding a number opens the same line editor
    // as the label column. The view passes the parent, which then owns the editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    // The edit role supplies the stored value rather than the formatted one, so the user edits the
    // cell's own digits.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(index.data(Qt::EditRole).toString());
    }
    // Nothing is written to the model here. The callback decides what to store, so a refused entry
    // leaves the cell as it was.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_validate(index.column(), index.row(), line->text());
    }

private:
    // Called with the column first and the row second, the order that setCell and cellValue use
    // too.
    std::function<void(int, int, const QString &)> m_validate;
};

// The integer a frequency cell holds; empty, "-" and anything else read as 0.
qint64 cellinteger(const StringGrid *g, int column, int row)
{
    // The value is read through its text, so a stored number and typed digits give the same
    // result. Text such as "12.5" fails the conversion and counts as 0.
    const QVariant v = g->cellValue(column, row);
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? n : 0;
}

// An emptied cell reads back through cellinteger as 0, which is how refreshllcalcgrid recognises a
// missing total or frequency.
void emptycells(StringGrid *g, int row, std::initializer_list<int> columns)
{
    for (int c : columns)
        g->setCell(c, row, QString());
}

} // namespace

// Creates the controls, then the grid with its delegate and its two formatting callbacks, and
// connects the signals last. The grid's texts are not written here but by refreshllcalcgrid.
void Form5ResultsPart::buildllcalcpage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("LLCalcTopAdvSmoothPanel"));
    // Two rows, so the page fits the narrowest window: the boxes, then the switches.
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *controls = new QHBoxLayout;
    auto *switches = new QHBoxLayout;
    rows->addLayout(controls);
    rows->addLayout(switches);
    // Returns the widget it was given as a plain QWidget, so each caller casts it back to the type
    // it has just created.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto labelled = [controls](const QString &caption, QWidget *w) {
        controls->addWidget(new QLabel(caption));
        controls->addWidget(w);
    };
    LLCalcFocusAdvComboBox1 = static_cast<QComboBox *>(named(new QComboBox, "LLCalcFocusAdvComboBox1"));
    LLCalcFocusAdvComboBox1->addItems({QStringLiteral("Words"), QStringLiteral("Features")});
    labelled(QStringLiteral("Focus:"), LLCalcFocusAdvComboBox1);
    LLCalcFeaturesAdvSpinEdit1 = static_cast<QSpinBox *>(named(new QSpinBox, "LLCalcFeaturesAdvSpinEdit1"));
    // The lower bound of 1 keeps at least one frequency row. The grid has three rows more than
    // this value, so between 4 and 13.
    LLCalcFeaturesAdvSpinEdit1->setRange(1, 10);
    LLCalcFeaturesAdvSpinEdit1->setMinimumSize(60, 26); // room for the edit field inside the frame
    labelled(QStringLiteral("Rows:"), LLCalcFeaturesAdvSpinEdit1);
    LLCalcSigAdvComboBox = static_cast<QComboBox *>(named(new QComboBox, "LLCalcSigAdvComboBox"));
    // The item order matters: the index is cast to KeynessWording and also picks the wording
    // header, so a new or moved item must match both.
    LLCalcSigAdvComboBox->addItems(
        {QStringLiteral("Bayes Meaning"), QStringLiteral("BIC Value"), QStringLiteral("base on p Value")});
    labelled(QStringLiteral("Significance:"), LLCalcSigAdvComboBox);
    LLCalcPerAdvComboBox1 = static_cast<QComboBox *>(named(new QComboBox, "LLCalcPerAdvComboBox1"));
    // The index of the choice selects the multiplier and the column header, and index 2 is tested
    // in floatFormat to add the per cent sign. Reordering the items would break all three.
    LLCalcPerAdvComboBox1->addItems(
        {QStringLiteral("Per Thousand"), QStringLiteral("Per Million"), QStringLiteral("Per Cent")});
    labelled(QStringLiteral("Show:"), LLCalcPerAdvComboBox1);
    LLCalcShowArrowsCheckBox =
        static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Show Arrows")), "LLCalcShowArrowsCheckBox"));
    LLCalcShowArrowsCheckBox->setChecked(true);
    controls->addStretch(1);
    switches->addWidget(LLCalcShowArrowsCheckBox);
    LLCalcShowNegCheckBox1 = static_cast<QCheckBox *>(
        named(new QCheckBox(QStringLiteral("Show negative LL values")), "LLCalcShowNegCheckBox1"));
    LLCalcShowNegCheckBox1->setChecked(true);
    switches->addWidget(LLCalcShowNegCheckBox1);
    LLCalcSwapValuesAdvGlowButton1 = static_cast<QPushButton *>(
        named(new QPushButton(QStringLiteral("Swap Study-Reference Corpora")), "LLCalcSwapValuesAdvGlowButton1"));
    switches->addWidget(LLCalcSwapValuesAdvGlowButton1);
    switches->addStretch(1);
    layout->addWidget(bar);
    LLCalcFormatReminderLabel1 = static_cast<QLabel *>(
        named(new QLabel(QStringLiteral("Warning messages appear here")), "LLCalcFormatReminderLabel1"));
    LLCalcFormatReminderLabel1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LLCalcFormatReminderLabel1->hide();
    layout->addWidget(LLCalcFormatReminderLabel1);
    LLCalcAdvStringGrid1 = static_cast<StringGrid *>(named(new StringGrid, "LLCalcAdvStringGrid1"));
    layout->addWidget(LLCalcAdvStringGrid1, 1);
    morethanonerowLabel24 = static_cast<QLabel *>(
        named(new QLabel(QStringLiteral("Note: Log-likelihood values are based on independent tests for each row.")),
              "morethanonerowLabel24"));
    morethanonerowLabel24->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    morethanonerowLabel24->hide();
    layout->addWidget(morethanonerowLabel24);

    StringGrid *g = LLCalcAdvStringGrid1;
    g->horizontalHeader()->setVisible(false);
    g->verticalHeader()->setVisible(false);
    // Column 0 is the label, 1 and 2 the study frequency and its normalised value, 3 and 4 the
    // same for the reference corpus, 5 the arrow, 6 the LL and 7 the wording.
    g->setColumnCount(8);
    // The smallest layout: two header rows, one frequency row and the total row.
    g->setRowCount(4);
    // Any trigger, even a plain click, may open an editor; which cells accept one is set cell by
    // cell in refreshllcalcgrid.
    g->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The view does not take ownership of a delegate, so the grid is passed as its parent to have
    // it deleted with the grid.
    g->setItemDelegate(new LLCalcDelegate(
        g, [this](int column, int row, const QString &text) { LLCalcAdvStringGrid1CellValidate(column, row, text); }));
    // The last row is worked out on each call because the total row moves with the row count. The
    // tests run in order, so the header rows are settled before the column rules apply.
    g->alignment = [g](int column, int row) -> Qt::Alignment {
        const int last = g->rowCount() - 1;
        if (row <= 1)
            return column > 0 ? Qt::AlignHCenter | Qt::AlignBottom : Qt::AlignLeft | Qt::AlignBottom;
        if (column == 0 && row == last)
            return Qt::AlignLeft | Qt::AlignBottom;
        if (column == 5)
            return Qt::AlignHCenter | Qt::AlignVCenter;
        if (column == 7)
            return Qt::AlignLeft | Qt::AlignVCenter;
        return Qt::AlignRight | Qt::AlignVCenter;
    };
    // The Show choice is read on each call, not captured, so the format follows the box. An empty
    // result means that the cell has no number format of its own.
    g->floatFormat = [this](int column, int row, double) -> QString {
        if (row < 2)
            return {};
        if (column == 1 || column == 3)
            return QStringLiteral("%.n");
        if (column == 2 || column == 4)
            return LLCalcPerAdvComboBox1->currentIndex() == 2 ? QStringLiteral("%.2f%%") : QStringLiteral("%.2n");
        if (column == 6)
            return QStringLiteral("%.2n");
        return {};
    };

    auto refresh = [this] { refreshllcalcgrid(); };
    auto guarded = [](const char *name, std::function<void()> f) { return kv::system::guard(name, std::move(f)); };
    // Connected only after all widgets exist: adding the first items to a combo box changes its
    // index, which would otherwise start a refresh halfway through the building.
    connect(LLCalcFeaturesAdvSpinEdit1, &QSpinBox::valueChanged, this,
            guarded("LLCalcFeaturesAdvSpinEdit1Change", refresh));
    connect(LLCalcFocusAdvComboBox1, &QComboBox::activated, this, guarded("LLCalcFocusAdvComboBox1Click", refresh));
    connect(LLCalcSigAdvComboBox, &QComboBox::currentIndexChanged, this,
            guarded("LLCalcSigAdvComboBoxChange", refresh));
    connect(LLCalcPerAdvComboBox1, &QComboBox::currentIndexChanged, this,
            guarded("LLCalcPerAdvComboBox1Change", refresh));
    connect(LLCalcShowArrowsCheckBox, &QCheckBox::clicked, this, guarded("LLCalcShowArrowsCheckBoxClick", refresh));
    connect(LLCalcShowNegCheckBox1, &QCheckBox::clicked, this, guarded("LLCalcShowNegCheckBox1Click", refresh));
    connect(LLCalcSwapValuesAdvGlowButton1, &QPushButton::clicked, this,
            guarded("LLCalcSwapValuesAdvGlowButton1Click", [this] { LLCalcSwapValuesAdvGlowButton1Click(); }));
}

// Receives each committed edit from the delegate. A label is stored without a refresh because no
// figure depends on it; an accepted number recalculates the whole grid.
void Form5ResultsPart::LLCalcAdvStringGrid1CellValidate(int column, int row, const QString &text)
{
    StringGrid *g = LLCalcAdvStringGrid1;
    if (!kr::llcalceditablecell(column, row, g->rowCount() - 1))
        return;
    if (column == 0) {
        g->setCell(0, row, text); // the item's label is free text
        return;
    }
    // Hidden before the entry is read, so an old warning does not outlive a good entry. The
    // refresh below may show a new one.
    LLCalcFormatReminderLabel1->hide();
    const kr::LLCalcEntry e = kr::readllcalcentry(text);
    if (!e.accepted) {
        // The cell keeps what it held before the edit.
        LLCalcFormatReminderLabel1->setText(e.message);
        LLCalcFormatReminderLabel1->show();
        return;
    }
    // The value parsed from the entry is stored, not the typed text, and cellinteger reads it back
    // during the refresh.
    g->setCell(column, row, e.value);
    refreshllcalcgrid();
}

void Form5ResultsPart::LLCalcSwapValuesAdvGlowButton1Click()
{
    StringGrid *g = LLCalcAdvStringGrid1;
    // The loop runs through the last row, so the totals change sides together with their
    // frequencies; a row with 120 and 45 becomes 45 and 120.
    for (int r = 2; r < g->rowCount(); ++r) {
        // Both values are read before either is written, or the second would be lost. An empty
        // cell is read as 0 and written back as 0.
        const qint64 study = cellinteger(g, 1, r), reference = cellinteger(g, 3, r);
        g->setCell(1, r, reference);
        g->setCell(3, r, study);
    }
    refreshllcalcgrid();
}

// Rebuilds headers, row count, results and styling from the typed cells and the controls. It runs
// after each accepted number, each swap and each change of a control, so it must give the same
// result when repeated.
void Form5ResultsPart::refreshllcalcgrid()
{
    StringGrid *g = LLCalcAdvStringGrid1;
    if (!g || !LLCalcFeaturesAdvSpinEdit1)
        return;
    kv::ui::StringGridFill fill(g);
    const int rows = LLCalcFeaturesAdvSpinEdit1->value();
    morethanonerowLabel24->setVisible(rows > 1);
    const int show = LLCalcPerAdvComboBox1->currentIndex();
    const int sig = LLCalcSigAdvComboBox->currentIndex();

    // Old spans are dropped first, then set again below. Note that setSpan takes the row before
    // the column, while setCell takes the column first.
    g->clearSpans();
    g->setCell(0, 0, LLCalcFocusAdvComboBox1->currentText());
    g->setCell(1, 0, QStringLiteral("Study Corpus"));
    g->setCell(3, 0, QStringLiteral("Reference Corpus"));
    g->setCell(5, 0, QStringLiteral("Log-likelihood"));
    g->setSpan(0, 1, 1, 2);
    g->setSpan(0, 3, 1, 2);
    g->setSpan(0, 5, 1, 3);
    g->setSpan(0, 0, 2, 1);
    g->setCell(1, 1, QStringLiteral("Freq."));
    g->setCell(2, 1, kr::llcalcnormheader(show));
    g->setCell(3, 1, QStringLiteral("Freq."));
    g->setCell(4, 1, kr::llcalcnormheader(show));
    g->setCell(5, 1, QString());
    g->setCell(6, 1, QStringLiteral("LL"));
    g->setCell(7, 1, kr::llcalcwordingheader(sig));
    if (g->columnCount() > 8)
        g->setColumnCount(8);

    // The totals move with the total row. The old total row keeps nothing, so a total never
    // becomes a frequency and a typed frequency never becomes a total.
    const int oldlast = g->rowCount() - 1;
    // The totals must be read before the old total row is emptied and the row count changes. Going
    // from one row to three, they leave row 3, which becomes a frequency row, and arrive in row 5.
    const qint64 studytotal = cellinteger(g, 1, oldlast), referencetotal = cellinteger(g, 3, oldlast);
    emptycells(g, oldlast, {0, 1, 2, 3, 4, 5, 6, 7});
    g->setRowCount(rows + 3);
    const int last = rows + 2;
    emptycells(g, last, {0, 1, 2, 3, 4, 5, 6, 7});
    g->setCell(0, last, QStringLiteral("Total"));
    // A total below 1 leaves its cell empty, and the loop below then shows no results in any row.
    if (studytotal >= 1)
        g->setCell(1, last, studytotal);
    if (referencetotal >= 1)
        g->setCell(3, last, referencetotal);

    const double multiplier = kr::llcalcmultiplier(show);
    for (int r = 2; r < last; ++r) {
        const qint64 f1 = cellinteger(g, 1, r), f2 = cellinteger(g, 3, r);
        if (studytotal < 1 || referencetotal < 1 || (f1 < 1 && f2 < 1)) {
            emptycells(g, r, {2, 4, 5, 6, 7});
            continue;
        }
        // A frequency equal to its total passes. A row over the limit keeps its typed numbers and
        // loses only its calculated cells.
        if (f1 > studytotal || f2 > referencetotal) {
            LLCalcFormatReminderLabel1->setText(QStringLiteral("Frequencies should be less than the totals."));
            LLCalcFormatReminderLabel1->show();
            emptycells(g, r, {2, 4, 5, 6, 7});
            continue;
        }
        // The casts prevent an integer division, which would give 0 for nearly every row. With a
        // multiplier of 1000, 50 out of 20000 gives 2.5.
        g->setCell(2, r, double(f1) / double(studytotal) * multiplier);
        g->setCell(4, r, double(f2) / double(referencetotal) * multiplier);
        const kr::RatioArrow a = kr::ratioarrow(f1, studytotal, f2, referencetotal);
        g->setCell(5, r, a.text);
        // With negative values switched off, an underused item still shows its normalised
        // frequencies and arrow; only LL and wording are left empty.
        if (a.underuse && !LLCalcShowNegCheckBox1->isChecked()) {
            emptycells(g, r, {6, 7});
            continue;
        }
        const kr::Keyness k =
            kr::loglikelihoodandbayes(f1, f2, studytotal, referencetotal, a.underuse, kr::KeynessWording(sig));
        if (!k.ok) {
            LLCalcFormatReminderLabel1->setText(QStringLiteral("Error calculating loglikelihood; try smaller values."));
            LLCalcFormatReminderLabel1->show();
            emptycells(g, r, {6, 7});
            continue;
        }
        g->setCell(6, r, k.ll);
        g->setCell(7, r, k.wording);
    }

    // Typed cells in pale cyan, the total row bold on grey; only typed cells can be edited.
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < 8; ++c) {
            // Uses the new last row, so the flags, colours and bold of a former total row are
            // replaced when it becomes a frequency row.
            const bool editable = kr::llcalceditablecell(c, r, last);
            if (!g->cellValue(c, r).isValid())
                g->setCell(c, r, QString());
            g->setCellEditable(c, r, editable);
            g->setCellBrush(c, r,
                            editable             ? QBrush(TForm5::colourfromvalue(0xFFFF95))
                            : r == last && c > 0 ? QBrush(TForm5::colourfromvalue(0xEFEFEF))
                                                 : QBrush());
            g->setCellBold(c, r, r == last || r <= 1);
        }

    const int widths[8] = {50, 75, 25, 75, 25, 50, 75, 75};
    for (int c = 0; c < 8; ++c)
        g->setShownColumnWidth(c, widths[c]);
    // Column 5 is narrowed to nothing, not removed, so the column numbers used everywhere else
    // stay valid. The growing loop below skips it for the same reason.
    if (!LLCalcShowArrowsCheckBox->isChecked())
        g->setShownColumnWidth(5, 0);
    for (int c : {0, 1, 3, 6, 2, 4, 7, 5})
        if (c != 5 || LLCalcShowArrowsCheckBox->isChecked())
            g->growColumn(c);
}
