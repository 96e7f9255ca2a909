// The Options page: the user's settings as live controls, each taking effect when it changes.
// The settings file only copies their states (form5_settings.cpp).

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "optionlimits.h"

#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/polypager.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <array>
#include <cmath>

using namespace kv::form;

namespace {

// Changes made on the Options page act at once on the rest of the window. The handlers tick an
// entry in the results view menu, restyle grids, store a colour on a chart button or re-apply a
// font. Where a tick alone is not enough, the handler makes the follow-up call itself, after the
// tick. Plot line width and bucket count are tied to each other through a shared ceiling, and the
// width is the one that gives way.
constexpr int kSlowLineLimit = 500;
constexpr int kFastLineLimit = 200;
// Both spin box handlers compare against this product: 20 pixels by 15 buckets is just allowed, 20
// by 16 is not.
constexpr int kMaxPlotProduct = 300; // line width x bucket count

// View-options menu items the Options page sets.
constexpr int kViewLinesPlus = 0, kViewLines = 1, kViewCards = 2, kViewWiderContext = 4, kViewSentenceOnly = 5,
              kViewShowCitations = 7, kViewHideCitations = 8, kViewExtraSpacingOff = 10, kViewExtraSpacingOn = 11;

// This only ever ticks, so switching an option off means ticking its opposite entry, such as 8
// instead of 7 for citations.
void setviewitem(Form5SettingsPart &w, int index)
{
    // value() gives a null pointer for an index that has no entry, so a menu without that item is
    // left alone.
    if (QAction *a = w.ViewOptionsItems.value(index))
        a->setChecked(true);
}

// 300 / buckets, halves to the even number.
int plotlinewidthfor(int buckets)
{
    // Dividing as double keeps the fraction for the rounding: 8 buckets give 37.5 and so 38, while
    // 24 give 12.5 and so 12. Both callers have already found a product above 300, so a bucket
    // count of zero does not reach the division.
    return int(std::nearbyint(double(kMaxPlotProduct) / buckets));
}

} // namespace

QList<QPushButton *> Form5SettingsPart::chartcolourbuttons() const
{
    return {ChartColor1Button, ChartColor2Button, ChartColor3Button,
            ChartColor4Button, ChartColor5Button, ChartColor6Button};
}

// The colour lives on the button itself as dynamic properties, which chartbuttoncolour reads back.
void Form5SettingsPart::setchartbuttoncolour(QPushButton *button, qint32 value)
{
    if (!button)
        return;
    // The charts read any of the four; they always hold the same colour.
    for (const char *property : {"Color", "ColorTo", "ColorMirror", "ColorMirrorTo"})
        button->setProperty(property, value);
    // Dynamic properties do not alter how a button is painted, so the style sheet has to show the
    // same colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #707C8C; padding: 0px; }")
                              .arg(colourfromvalue(value).name()));
}

// A null button gives 0, and so does one whose colour was never set, because an invalid QVariant
// converts to 0.
qint32 Form5SettingsPart::chartbuttoncolour(const QPushButton *button)
{
    return button ? button->property("ColorTo").toInt() : 0;
}

void Form5SettingsPart::Similarmeaningcheckitem1ItemCheckChanged()
{
    getsimilarmeaningflags();
}

void Form5SettingsPart::ButtonItem11ItemButtonClick()
{
    // The flags are gathered after the loop, when all six boxes are already off.
    for (QCheckBox *c : {Similarmeaningcheckitem1, Similarmeaningcheckitem2, Similarmeaningcheckitem3,
                         Similarmeaningcheckitem4, Similarmeaningcheckitem5, Similarmeaningcheckitem6})
        c->setChecked(false);
    getsimilarmeaningflags();
}

void Form5SettingsPart::AdvGlowButton2Click()
{
    LimitSetting->setValue(kSlowLineLimit);
}

void Form5SettingsPart::AdvGlowButton6Click()
{
    LimitSetting->setValue(kFastLineLimit);
}

void Form5SettingsPart::AdvGlowButton9Click()
{
    LimitSetting->setValue(kFastLineLimit);
}

// When the choice moves between views, the item being switched off is ignored, so only the newly
// chosen one switches the view.
void Form5SettingsPart::jumptolinesplusItemCheckChanged(bool checked)
{
    if (!checked)
        return;
    setviewitem(*this, kViewLinesPlus);
    KWICorCardsAdvGlowButtonClick();
}

void Form5SettingsPart::jumptolinesItemCheckChanged(bool checked)
{
    if (!checked)
        return;
    setviewitem(*this, kViewLines);
    KWICorCardsAdvGlowButtonClick();
}

void Form5SettingsPart::jumptocardsItemCheckChanged(bool checked)
{
    if (!checked)
        return;
    setviewitem(*this, kViewCards);
    KWICorCardsAdvGlowButtonClick();
}

// Cards are tested first, then lines; lines plus is the fallback, also when none of the items is
// checked.
void Form5SettingsPart::applydefaultresultsview()
{
    setviewitem(*this, jumptocards->isChecked() ? kViewCards : jumptolines->isChecked() ? kViewLines : kViewLinesPlus);
    KWICorCardsAdvGlowButtonClick();
}

void Form5SettingsPart::ShowCitationCheckItemItemCheckChanged(bool checked)
{
    setviewitem(*this, checked ? kViewShowCitations : kViewHideCitations);
}

void Form5SettingsPart::ShowFullContextOptionCheckItemItemCheckChanged(bool checked)
{
    setviewitem(*this, checked ? kViewWiderContext : kViewSentenceOnly);
}

void Form5SettingsPart::ExtraSpaceforPunctCheckItem9ItemCheckChanged(bool checked)
{
    // The cards take the new spacing when they are next drawn.
    setviewitem(*this, checked ? kViewExtraSpacingOn : kViewExtraSpacingOff);
}

void Form5SettingsPart::KWICOptionsBandsCheckboxItemCheckChanged(bool checked)
{
    DBAdvGrid1->setAlternatingRowColors(checked);
    DBAdvGrid2->setAlternatingRowColors(checked);
}

void Form5SettingsPart::ShowBandsonOtherGridsCheckItem9ItemCheckChanged(bool checked)
{
    // Grids that the result pages have not made yet are looked up by name.
    const QList<QTableView *> grids = {
        priminggrid,        CollocationsAdvStringGrid1, CollocationsAdvStringGrid2, TagsAdvStringGrid1,
        TagsAdvStringGrid2, AssociatesAdvStringGrid1,   AssociatesAdvStringGrid2};
    // A null member stands for a grid that does not exist yet and is skipped.
    for (QTableView *g : grids)
        if (g)
            g->setAlternatingRowColors(checked);
    // findChild searches the whole tree below this window, so these object names must match the
    // ones given where the grids are built.
    for (const char *name :
         {"LeftFrequenciesAdvStringGrid1", "RightFrequenciesAdvStringGrid2", "TextInfoAdvStringGrid1"})
        if (auto *g = findChild<QTableView *>(QString::fromLatin1(name)))
            g->setAlternatingRowColors(checked);
}

// The position of the radio button in the list is the index in the combo box, so both orders must
// stay the same. RadioItem19 comes second and picks index 1, which moves RadioItem3 to index 2.
void Form5SettingsPart::RadioItem2ItemCheckChanged(QRadioButton *item, bool checked)
{
    if (!checked)
        return;
    // The measure box's items: Log-Likelihood, Delta P, MI3, T-Score, Dice, Clusters.
    const QList<QRadioButton *> items = {RadioItem2, RadioItem19, RadioItem3, RadioItem4, RadioItem5, RadioItem6};
    auto *box = findChild<QComboBox *>(QStringLiteral("CollocationStatisticAdvSmoothComboBox1B"));
    const int index = int(items.indexOf(item));
    // indexOf gives -1 for a button outside the list, and the box may be absent or hold fewer
    // items; in each case the current measure stays.
    if (box && index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// One handler serves whichever chart button is passed in; cancelling the dialog leaves its colour
// as it was.
void Form5SettingsPart::ChartColor1ButtonClick(QPushButton *Sender)
{
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setCurrentColor(colourfromvalue(chartbuttoncolour(Sender)));
    if (kv::ui::execModal(&dialog) != QDialog::Accepted)
        return;
    setchartbuttoncolour(Sender, colourvalue(dialog.currentColor()));
}

// The fonts are re-applied after the dialog step whatever its outcome, since no result of
// choosefont is looked at.
void Form5SettingsPart::ButtonItem1ItemButtonClick()
{
    choosefont(kwicfont);
    applykwicfonts();
}

void Form5SettingsPart::ButtonItem5ItemButtonClick()
{
    choosefont(Othergridfont);
    applyothergridfont();
}

// This font and the two after it end in clearallcloudpanels, so a change to any of them affects
// all the clouds.
void Form5SettingsPart::ButtonItem2ItemButtonClick()
{
    choosefont(CollocationFont);
    clearallcloudpanels();
}

void Form5SettingsPart::ButtonItem3ItemButtonClick()
{
    choosefont(SmallpanelFont);
    clearallcloudpanels();
}

void Form5SettingsPart::ButtonItem12ItemButtonClick()
{
    choosefont(ChartFont);
    clearallcloudpanels();
}

// With 20 buckets a width of 20 makes 400, so it is set back to 300 / 20 = 15. Should setValue
// bring control back here, setting the same width again emits no signal, so the correction
// settles.
void Form5SettingsPart::PlotLineWidthSpinEditChange()
{
    const int buckets = BucketCountSpinEdit->value();
    if (PlotLineWidthSpinEdit->value() * buckets > kMaxPlotProduct)
        PlotLineWidthSpinEdit->setValue(plotlinewidthfor(buckets));
}

// The user's bucket count is kept and the width adapted: going to 50 buckets at width 10 makes
// 500, so the width becomes 6 if the limits allow it.
void Form5SettingsPart::BucketCountSpinEditChange()
{
    const int buckets = BucketCountSpinEdit->value();
    if (PlotLineWidthSpinEdit->value() * buckets <= kMaxPlotProduct)
        return;
    const int width = plotlinewidthfor(buckets);
    // A computed width outside either limit is replaced by the minimum, not by the nearer limit.
    PlotLineWidthSpinEdit->setValue(width < kMinPlotLineWidth || width > kMaxPlotLineWidth ? kMinPlotLineWidth : width);
}
