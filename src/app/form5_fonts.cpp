// The user's five fonts: their text form in the settings file, the font dialog, the size buttons
// above the pages, and applying the fonts to the grids and labels they govern.

#include "KovarenClientIcons.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/polypager.h"

#include "ui/stringgrid.h"
#include <QAbstractButton>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

#include <cmath>

namespace {

// Written as the second line of a font's text form.
constexpr int kDefaultCharset = 1;
// These bounds hold for the size buttons only, through stepfont; texttofont and choosefont do not
// apply them.
constexpr int kMinFontPoints = 3;
constexpr int kMaxFontPoints = 60;
constexpr int kRowPadding = 9;         // a grid's row is the font's text height plus this
// Groups with a lower index show charts and follow ChartFont instead.
constexpr int kTablesFeatureGroup = 6; // the Graphs page's "Tables" group

// Rounds half away from zero, as the 96-dpi model's conversions always have.
int muldiv(int n, int numerator, int denominator)
{
    // Multiplies as double, so a large product cannot overflow int. For example, 10 points give 10
    // * 96 / 72 = 13.33, so 13 pixels.
    return int(std::lround(double(n) * numerator / denominator));
}

// Bold is 1, italic 2, underline 4 and strike-out 8, so bold with underline gives 5. The sum is
// stored in the font's text form, so the values must stay as they are and match setstylebits.
int stylebits(const QFont &f)
{
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
}

void setstylebits(QFont &f, int bits)
{
    f.setBold(bits & 1);
    f.setItalic(bits & 2);
    f.setUnderline(bits & 4);
    f.setStrikeOut(bits & 8);
}

// The measure label takes the font being applied; its height gives the rows of the grids.
void measure(const QFont &font)
{
    QLabel *m = Form7->FontSizeHelper.get();
    m->setFont(font);
    // Without this the label would keep its old height, which measuredrowheight reads.
    m->adjustSize();
}

// Gives the row height for the font last passed to measure(), so measure() has to run with the
// same font before any applygridfont.
int measuredrowheight()
{
    return Form7->FontSizeHelper->height() + kRowPadding;
}

// Gives a grid the font when it differs (or always, when forced). Data-bound grids take the
// whole font for their headers; the others only its size.
bool applygridfont(QTableView *grid, const QFont &font, bool databound, bool force = false)
{
    // A missing grid is passed over. One that already has the family, size and style is left
    // alone, header and row height included, unless forced.
    if (!grid || (!force && !TForm5::fontsdiffer(grid->font(), font)))
        return false;
    grid->setFont(font);
    grid->verticalHeader()->setDefaultSectionSize(measuredrowheight());
    QHeaderView *header = grid->horizontalHeader();
    if (databound) {
        header->setFont(font);
    } else {
        QFont hf = header->font();
        TForm5::setfontpoints(hf, TForm5::fontpoints(font));
        header->setFont(hf);
    }
    grid->viewport()->update();
    return true;
}

// Null when no such grid exists, which applygridfont accepts.
QTableView *gridnamed(const Form5SettingsPart &w, const char *name)
{
    return w.findChild<QTableView *>(QString::fromLatin1(name));
}

// A button that does not exist counts as up.
bool isdown(const Form5SettingsPart &w, const char *name)
{
    const auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
    return b && b->isChecked();
}

// One size step within the bounds; false when the font is at its bound.
bool stepfont(QFont &font, int step)
{
    // Only the step that leads further out is refused: at 60 points an increase fails but a
    // decrease gives 59, and a font of 70 points can still be stepped down.
    const int points = TForm5::fontpoints(font);
    if ((step > 0 && points >= kMaxFontPoints) || (step < 0 && points <= kMinFontPoints))
        return false;
    TForm5::setfontpoints(font, points + step);
    return true;
}

} // namespace

// Five lines, each ended by CR LF: family, character set, points, style bits, colour. Tahoma at 10
// points, bold, with colour 0 gives "Tahoma", "1", "10", "1", "0". texttofont relies on this
// order.
QString Form5SettingsPart::fonttotext(const QFont &font, qint32 colour)
{
    const QString crlf = QStringLiteral("\r\n");
    return font.family() + crlf + QString::number(kDefaultCharset) + crlf + QString::number(fontpoints(font)) + crlf +
           QString::number(stylebits(font)) + crlf + QString::number(colour) + crlf;
}

// Each value is taken over by itself: a line that is missing, empty or not a number leaves that
// property as the caller passed it in. An empty text changes nothing.
void Form5SettingsPart::texttofont(const QString &text, QFont &font, qint32 &colour)
{
    if (text.isEmpty())
        return;
    QString t = text;
    // CR LF has to be replaced before a lone CR; otherwise each pair would become two line ends
    // and the values would move to the wrong lines.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    const QStringList lines = t.split(u'\n');
    QFont f = font;
    if (!lines.value(0).isEmpty())
        f.setFamily(lines[0]);
    // The character set (line 2) is not read: the font keeps its own.
    bool ok = false;
    // value() gives an empty string past the end of the list, so a short text fails the conversion
    // instead of reading out of range.
    const int points = lines.value(2).trimmed().toInt(&ok);
    if (ok && points > 0)
        setfontpoints(f, points);
    const int style = lines.value(3).trimmed().toInt(&ok);
    if (ok)
        setstylebits(f, style);
    const qint32 c = lines.value(4).trimmed().toInt(&ok);
    if (ok)
        colour = c;
    font = f;
}

// Sizes are compared in whole points, so a font set to 10 points equals one set to 13 pixels
// (9.75, rounded to 10).
bool Form5SettingsPart::fontsdiffer(const QFont &a, const QFont &b, bool ignorename, bool ignorestyle, bool ignoresize)
{
    return (!ignorename && a.family() != b.family()) || (!ignoresize && fontpoints(a) != fontpoints(b)) ||
           (!ignorestyle && stylebits(a) != stylebits(b));
}

int Form5SettingsPart::fontpoints(const QFont &font)
{
    // Qt reports -1 for the pixel size of a font that was set in points, and the other way round,
    // so exactly one of the two branches has a size to use.
    if (font.pixelSize() > 0)
        return muldiv(font.pixelSize(), 72, 96);
    return font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF())) : 0;
}

// Stores the size in pixels at 96 dpi, whatever the screen's own resolution. Whole sizes survive
// the way back through fontpoints: 11 points become 15 pixels, and 15 pixels are 11.25, so 11
// again. Zero or less ends up as 1 pixel.
void Form5SettingsPart::setfontpoints(QFont &font, int points)
{
    font.setPixelSize(std::max(1, muldiv(points, 96, 72)));
}

bool Form5SettingsPart::choosefont(QFont &font)
{
    QFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("MainFontDialog"));
    dialog.setCurrentFont(font);
    // The font as it was, not as the dialog resolved it: a cancel must change nothing at all.
    savedfont = font;
    if (kv::ui::execModal(&dialog) == QDialog::Accepted) {
        QFont chosen = dialog.currentFont();
        // Turns the dialog's size into the pixel form the other fonts here use.
        setfontpoints(chosen, fontpoints(chosen));
        font = chosen;
        return true;
    }
    font = savedfont;
    return false;
}

// The font of DBAdvGrid1 stands for the labels as well: they are set only when that grid differs.
// DBAdvGrid2 is checked by itself.
void Form5SettingsPart::applykwicfonts()
{
    measure(kwicfont);
    if (fontsdiffer(DBAdvGrid1->font(), kwicfont)) {
        for (QWidget *label : {static_cast<QWidget *>(DBHTMLabel2), static_cast<QWidget *>(DBHTMLabel3),
                               static_cast<QWidget *>(findChild<kv::ui::MiniHtmlLabel *>(QStringLiteral("HTMLabel1")))})
            if (label)
                label->setFont(kwicfont);
        applygridfont(DBAdvGrid1, kwicfont, true);
    }
    applygridfont(DBAdvGrid2, kwicfont, true);
}

// Unlike applykwicfonts, DBAdvGrid1 decides for everything here: if it already has the font
// nothing is touched, and if not, DBAdvGrid2 is set even when its own font matches.
void Form5SettingsPart::applykwicfonttolines()
{
    measure(kwicfont);
    if (!fontsdiffer(DBAdvGrid1->font(), kwicfont))
        return;
    for (QWidget *label : {static_cast<QWidget *>(DBHTMLabel2), static_cast<QWidget *>(DBHTMLabel3),
                           static_cast<QWidget *>(findChild<kv::ui::MiniHtmlLabel *>(QStringLiteral("HTMLabel1")))})
        if (label)
            label->setFont(kwicfont);
    applygridfont(DBAdvGrid1, kwicfont, true, true);
    applygridfont(DBAdvGrid2, kwicfont, true, true);
}

void Form5SettingsPart::applytablefonts()
{
    // The grids of the other-grid font, and the corpus text list and DIY word list besides.
    applyothergridfont();
    // These grids use the row height measured inside applyothergridfont, so the loop has to come
    // after that call.
    for (const char *name : {"CorpusTextListDBAdvGrid", "DIYWordListDBAdvGrid5"})
        applygridfont(gridnamed(*this, name), Othergridfont, true);
    QWidget *page = MainOfficePager->activePage();
    if (page == CollocationsTab || page == TagsTab || page == AssociatesTab)
        clearallcloudpanels();
}

// Measures once for all the grids below, which share one font. The last argument tells the
// data-bound grids from the others, whose headers take only the size.
void Form5SettingsPart::applyothergridfont()
{
    const QFont &f = Othergridfont;
    measure(f);
    applygridfont(priminggrid, f, false);
    for (QTableView *g : {CollocationsAdvStringGrid1, CollocationsAdvStringGrid2, TagsAdvStringGrid1,
                          TagsAdvStringGrid2, AssociatesAdvStringGrid1, AssociatesAdvStringGrid2})
        applygridfont(g, f, false);
    applyresultstablefonts();
    applygridfont(DBAdvGrid3, f, true);
    applygridfont(LLCalcAdvStringGrid1, f, false);
    applygridfont(gridnamed(*this, "DBAdvGrid4"), f, true);
    for (const char *name :
         {"LeftFrequenciesAdvStringGrid1", "RightFrequenciesAdvStringGrid2", "TextInfoAdvStringGrid1"})
        applygridfont(gridnamed(*this, name), f, false);
}

// Does not measure: the row height is right only if Othergridfont was the last font measured, as
// it is when applyothergridfont calls this.
void Form5SettingsPart::applyresultstablefonts()
{
    // Every page after the history itself is a "Table N" page.
    for (int i = 1; i < SearchHistoryAdvOfficePager2->pageCount(); ++i)
        if (QWidget *page = SearchHistoryAdvOfficePager2->page(i))
            for (kv::ui::StringGrid *grid : page->findChildren<kv::ui::StringGrid *>())
                applygridfont(grid, Othergridfont, false);
}

// Serves three buttons: the dialog button opens the font dialog, the decrease button steps down,
// and any other sender steps up. The page on show decides which of the fonts is meant.
void Form5SettingsPart::DecreaseFontSizeButtonClick(QObject *Sender)
{
    const bool dialog = Sender == FontDialogButton;
    const int step = Sender == DecreaseFontSizeButton ? -1 : 1;
    QWidget *page = MainOfficePager->activePage();
    const int group = AdvPolyPager1 ? AdvPolyPager1->activeIndex() : -1;
    // On these three pages a pressed toggle means the cloud is on show, which has a font of its
    // own, so the page does not count as a table page.
    const bool cloudview = (page == CollocationsTab && isdown(*this, "AdvSmoothToggleButton1")) ||
                           (page == TagsTab && isdown(*this, "AdvSmoothToggleButton3")) ||
                           (page == AssociatesTab && isdown(*this, "AdvSmoothToggleButton5"));
    const bool freqtables = isdown(*this, "FreqTabTablesAdvSmoothToggleButton8");
    const bool tablepage = (page == GraphsTab && group == kTablesFeatureGroup) ||
                           (page == FrequenciesTab && freqtables) ||
                           ((page == CollocationsTab || page == TagsTab || page == AssociatesTab) && !cloudview) ||
                           page == TextInfoTab || page == SearchTab;

    if (page == KWICTab) {
        if (dialog) {
            ButtonItem1ItemButtonClick();
        } else if (stepfont(kwicfont, step)) {
            applykwicfonts();
        }
    } else if (tablepage) {
        if (dialog) {
            ButtonItem5ItemButtonClick();
        } else if (stepfont(Othergridfont, step)) {
            applyothergridfont();
        }
        const QWidget *calculatorbar = findChild<QWidget *>(QStringLiteral("LLCalcTopAdvSmoothPanel"));
        if (calculatorbar && FontControlPanel->parentWidget() == calculatorbar && page == SearchTab)
            refreshllcalcgrid();
    } else if (page == CollocationsTab) {
        // Reached only in the cloud view, since the table view of this page was taken by the
        // branch above.
        if (dialog)
            ButtonItem2ItemButtonClick();
        else if (stepfont(CollocationFont, step))
            clearallcloudpanels();
    } else if (page == TagsTab || page == AssociatesTab) {
        if (dialog)
            ButtonItem3ItemButtonClick();
        else if (stepfont(SmallpanelFont, step))
            clearallcloudpanels();
    } else if (page == FrequenciesTab || page == CorpusInfoTab ||
               (page == GraphsTab && group >= 0 && group < kTablesFeatureGroup)) {
        if (dialog)
            ButtonItem12ItemButtonClick();
        else if (stepfont(ChartFont, step))
            clearallcloudpanels();
    }

    // Sizes that follow the fonts are worked out again.
    if (!applicationisclosing) {
        // Done even when the font was at its bound and did not change. The flag has to be set
        // before relayout runs.
        needresizeorredraw = true;
        relayout();
    }
}
