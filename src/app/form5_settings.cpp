// The user's settings: one record of the settings table to and from the Options controls, and
// the settings file (the table saved as a data packet) with its Load, Save and Reset commands.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "lineorders.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <array>
#include <cmath>
#include <optional>

using kv::dataset::DataSet;
using kv::dataset::DataSetError;
using kv::dataset::Field;
namespace lo = kv::concordance;

namespace {

// The fields a settings file must have; extra fields are ignored.
const char *const kSettingsFieldNames =
    "DefaultIP;similar_meanings;ranking_method;hide_duplicates;default_tab;limit_setting;show_full_context;"
    "show_citation;kwic_font;show_bands;other_tables_font;show_bands_on_other;ShowArrowIndicators;"
    "large_cloud_font;small_cloud_font;show_tables;default_collocation_measure;chart_font;ChartColour1;"
    "ChartColour2;ChartColour3;ChartColour4;ChartColour5;ChartColour6;FreqTabDefault;chart_fit_y;"
    "chart_orientation;access_codes;GreyOutTags;PlotBucketCount;PlotLineWidth;PlotColours;DIYSkipTags;"
    "DIYProcessEntities;DIYParagraph;DIYSingleLineSpace;DIYTagBreaks;DIYNoSentenceBreaks;DIYSpeakerTag;"
    "DIYGreyOutTags;ExtraSetting1";

// Stored the way colourvalue packs a colour, with red in the lowest byte; entry 0 belongs to the
// field ChartColour1.
constexpr std::array<qint32, 6> kDefaultChartColours = {16752029, 14013696, 12936970, 4579322, 9238527, 500984};
// Serves twice: as the default of limit_setting and as the replacement for a stored limit outside
// the control's range.
constexpr int kDefaultLineLimit = 200;
// The number from 1 to 4 is kept in the item's data, apart from its caption, so the two have to be
// changed together.
constexpr int kAlphabeticalTagRole = Qt::UserRole; // an alphabetical item's key word

// One settings record. A field the record does not have stays empty: the program's default
// stands for it, and the DIY settings and access codes are left as they are.
struct SettingsRecord {
    // ExtraSetting2 is not among the names in kSettingsFieldNames, so a file without it is still
    // accepted; the member then stays empty and the default 0 is used.
    std::optional<qint32> similar_meanings, hide_duplicates, default_tab, limit_setting, show_full_context,
        show_citation, show_bands, show_bands_on_other, ShowArrowIndicators, show_tables, default_collocation_measure,
        FreqTabDefault, chart_fit_y, chart_orientation, GreyOutTags, PlotBucketCount, PlotLineWidth, PlotColours,
        ExtraSetting1, ExtraSetting2;
    // Index 0 holds ChartColour1 and index 5 holds ChartColour6.
    std::array<std::optional<qint32>, 6> ChartColour;
    std::optional<QString> ranking_method, kwic_font, other_tables_font, large_cloud_font, small_cloud_font, chart_font,
        access_codes;
    // These have no value in defaultsettings, so applysettings must test each one before it reads
    // it.
    std::optional<qint32> DIYSkipTags, DIYProcessEntities, DIYParagraph, DIYSingleLineSpace;
    std::optional<QString> DIYTagBreaks, DIYNoSentenceBreaks;
};

// applysettings takes its fallbacks from here and dereferences them unchecked. A member that it
// passes through its number helper must therefore have a value here, or an empty optional would be
// read.
SettingsRecord defaultsettings()
{
    SettingsRecord d;
    // Six set bits, 1+2+4+8+16+32, so all six similar-meaning items are asked for.
    d.similar_meanings = 63;
    // The ranking is kept as a caption, not as an item number, because applyrankingmethod finds
    // the item by its text.
    d.ranking_method = QString::fromLatin1(lo::rankingitems()[lo::kDefaultRankingItem].caption);
    d.hide_duplicates = 0;
    // Any number other than 2 or 3 selects jumptolinesplus when it is applied.
    d.default_tab = 1;
    d.limit_setting = kDefaultLineLimit;
    d.show_full_context = 1;
    d.show_citation = 1;
    d.show_bands = 1;
    d.show_bands_on_other = 1;
    d.ShowArrowIndicators = 1;
    d.show_tables = 0;
    d.default_collocation_measure = 1;
    d.FreqTabDefault = 0;
    // Bit 0 alone: the y axis is fixed and the whole-corpus values are off.
    d.chart_fit_y = 1;
    d.chart_orientation = 1;
    d.GreyOutTags = 1;
    d.PlotBucketCount = 80;
    d.PlotLineWidth = 2;
    d.PlotColours = 0;
    d.ExtraSetting1 = 0;
    d.ExtraSetting2 = 0;
    for (std::size_t i = 0; i < kDefaultChartColours.size(); ++i)
        d.ChartColour[i] = kDefaultChartColours[i];
    // Empty font texts: every font keeps the default it is reset to.
    d.kwic_font = d.other_tables_font = d.large_cloud_font = d.small_cloud_font = d.chart_font = QString();
    // The DIY members and access_codes are still empty here, so applying this record leaves those
    // controls and codes alone.
    return d;
}

// Tells a missing field from a badly typed one: the first gives an empty optional and lets the
// default stand, the second throws and so rejects the whole record.
std::optional<qint32> readnumber(DataSet &t, const char *name)
{
    const Field f = t.findField(QString::fromLatin1(name));
    if (!f.isValid())
        return std::nullopt;
    // Boolean fields pass as well, since many settings are plain on/off values that are compared
    // with 1 later.
    if (!kv::dataset::isIntegerType(f.type()) && f.type() != kv::dataset::FieldType::Boolean)
        throw DataSetError(QStringLiteral("The field %1 does not hold a number.").arg(QString::fromLatin1(name)));
    return f.asInteger(); // a field without a value reads as 0
}

// The text counterpart of readnumber: empty optional for a missing field, an exception for a field
// of another type. A field that is present but blank is not the same as a missing one.
std::optional<QString> readtext(DataSet &t, const char *name)
{
    const Field f = t.findField(QString::fromLatin1(name));
    if (!f.isValid())
        return std::nullopt;
    if (!kv::dataset::isTextType(f.type()))
        throw DataSetError(QStringLiteral("The field %1 does not hold text.").arg(QString::fromLatin1(name)));
    return f.asString();
}

// Reads the whole record before any control changes, so that a record that cannot be read
// changes nothing.
SettingsRecord readsettings(DataSet &t)
{
    // Only the first record counts; any further records in the table are never looked at.
    t.first();
    SettingsRecord r;
// The macro argument is both the member and, as a string, the field name. Renaming a member of
// SettingsRecord would therefore also change which field is read, and a field not found just reads
// as missing.
#define KV_NUMBER(f) r.f = readnumber(t, #f)
#define KV_TEXT(f) r.f = readtext(t, #f)
    KV_NUMBER(similar_meanings);
    KV_TEXT(ranking_method);
    KV_NUMBER(hide_duplicates);
    KV_NUMBER(default_tab);
    KV_NUMBER(limit_setting);
    KV_NUMBER(show_full_context);
    KV_NUMBER(show_citation);
    KV_TEXT(kwic_font);
    KV_NUMBER(show_bands);
    KV_TEXT(other_tables_font);
    KV_NUMBER(show_bands_on_other);
    KV_NUMBER(ShowArrowIndicators);
    KV_TEXT(large_cloud_font);
    KV_TEXT(small_cloud_font);
    KV_NUMBER(show_tables);
    KV_NUMBER(default_collocation_measure);
    KV_TEXT(chart_font);
    KV_NUMBER(FreqTabDefault);
    KV_NUMBER(chart_fit_y);
    KV_NUMBER(chart_orientation);
    KV_TEXT(access_codes);
    KV_NUMBER(GreyOutTags);
    KV_NUMBER(PlotBucketCount);
    KV_NUMBER(PlotLineWidth);
    KV_NUMBER(PlotColours);
    KV_NUMBER(DIYSkipTags);
    KV_NUMBER(DIYProcessEntities);
    KV_NUMBER(DIYParagraph);
    KV_NUMBER(DIYSingleLineSpace);
    KV_TEXT(DIYTagBreaks);
    KV_TEXT(DIYNoSentenceBreaks);
    KV_NUMBER(ExtraSetting1);
    KV_NUMBER(ExtraSetting2);
#undef KV_NUMBER
#undef KV_TEXT
    // The numbered names are built at run time, so the macros cannot serve here. The temporary
    // byte array lives until the full call ends, which keeps the pointer valid while readnumber
    // uses it.
    for (int i = 0; i < 6; ++i)
        r.ChartColour[std::size_t(i)] =
            readnumber(t, QStringLiteral("ChartColour%1").arg(i + 1).toLatin1().constData());
    return r;
}

// A null item is skipped, so callers need not test for controls that do not exist. For radio
// buttons the callers pass the chosen button and true, because unchecking one button would not
// select another.
void check(QAbstractButton *item, bool on)
{
    if (item)
        item->setChecked(on);
}

// Writes the key word number, the caption and the tooltip of an alphabetical item in one go, so
// that what the user reads matches the number stored under kAlphabeticalTagRole.
void setkeyword(QComboBox *box, int item, bool rightside, int keyword)
{
    const QString name = lo::alphabeticalname(rightside, keyword);
    box->setItemData(item, keyword, kAlphabeticalTagRole);
    box->setItemText(item, name);
    box->setItemData(item, name, Qt::ToolTipRole);
}

// "Alphabetical L3" and the like choose an alphabetical item and its key word; any other text
// chooses the item of that caption, if there is one. The order is then applied as the default.
void applyrankingmethod(Form5SettingsPart &w, const QString &v)
{
    QComboBox *a = w.RankingMethodAdvSmoothComboBox1;
    const QString left = QStringLiteral("Alphabetical L"), right = QStringLiteral("Alphabetical R");
    // The whole text must match for key words 2 to 4; whatever else follows the prefix gives 1.
    // "Alphabetical L3" yields 3, while "Alphabetical L" and "Alphabetical L9" both yield 1.
    auto keywordof = [&v](const QString &prefix) {
        for (int k = 2; k <= 4; ++k)
            if (v == prefix + QString::number(k))
                return k;
        return 1;
    };
    if (v.startsWith(left)) {
        // The item of the other side is put back to key word 1, so a key word from earlier
        // settings does not linger there.
        setkeyword(a, lo::kAlphabeticalRightItem, true, 1);
        setkeyword(a, lo::kAlphabeticalLeftItem, false, keywordof(left));
        a->setCurrentIndex(lo::kAlphabeticalLeftItem);
    } else if (v.startsWith(right)) {
        // The mirror of the left case: the left item returns to key word 1 and the right one takes
        // the number from the text.
        setkeyword(a, lo::kAlphabeticalLeftItem, false, 1);
        setkeyword(a, lo::kAlphabeticalRightItem, true, keywordof(right));
        a->setCurrentIndex(lo::kAlphabeticalRightItem);
    } else {
        // findText gives -1 when no caption matches; the box then keeps its current item, and that
        // item becomes the default below.
        const int item = a->findText(v, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (item >= 0) {
            // The alphabetical items go back to their first key word but keep their captions.
            a->setCurrentIndex(item);
            a->setItemData(lo::kAlphabeticalLeftItem, 1, kAlphabeticalTagRole);
            a->setItemData(lo::kAlphabeticalRightItem, 1, kAlphabeticalTagRole);
        }
    }
    // Taken from the box after the choice, not from v, so an unknown text is never shown.
    // writeusersettings saves this label's text as ranking_method, which makes it the value that
    // survives.
    w.DefaultRankingTextItem8->setText(a->currentText());
    // Selecting an item in code does not open and close the list, so the handler is called
    // directly.
    w.RankingMethodAdvSmoothComboBox1CloseUp(nullptr);
}

// Moves one record into the controls and the font and colour members. Values go in first and the
// views are refreshed at the end, so applykwicfonttolines and applytablefonts work from the
// finished state.
void applysettings(Form5SettingsPart &w, const SettingsRecord &r)
{
    const SettingsRecord d = defaultsettings();
    // The fallback is dereferenced without a test, so only members that defaultsettings fills may
    // be passed here.
    auto number = [](const std::optional<qint32> &v, const std::optional<qint32> &fallback) {
        return v.value_or(*fallback);
    };
    // A missing font field counts as an empty text, which leaves the font at the default assigned
    // just before texttofont is called.
    auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };

    // The mask goes to the check boxes and is then read back, because an item that is disabled or
    // absent cannot be ticked. With 63 stored and the fifth item disabled, bit 4 (16) drops out
    // and languagefilter ends as 47.
    w.languagefilter = number(r.similar_meanings, d.similar_meanings);
    w.setsimilarmeaningflags();
    w.getsimilarmeaningflags();
    applyrankingmethod(w, r.ranking_method.value_or(*d.ranking_method));
    check(w.ScreenoutduplicatesCheckItem2, number(r.hide_duplicates, d.hide_duplicates) == 1);
    // 3 selects jumptolines, 2 selects jumptocards, and any other number selects jumptolinesplus;
    // writeusersettings uses the same numbers.
    const int tab = number(r.default_tab, d.default_tab);
    check(tab == 3 ? w.jumptolines : tab == 2 ? w.jumptocards : w.jumptolinesplus, true);
    w.applydefaultresultsview();
    const int limit = number(r.limit_setting, d.limit_setting);
    // An out-of-range limit is replaced by 200, not moved to the nearest bound: 0 becomes 200, and
    // so does a number above the control's maximum.
    w.LimitSetting->setValue(limit < 1 || limit > w.LimitSetting->maximum() ? kDefaultLineLimit : limit);
    check(w.ShowFullContextOptionCheckItem, number(r.show_full_context, d.show_full_context) == 1);
    check(w.GreyoutCheckItem9, number(r.GreyOutTags, d.GreyOutTags) == 1);
    w.BucketCountSpinEdit->setValue(number(r.PlotBucketCount, d.PlotBucketCount));
    w.PlotLineWidthSpinEdit->setValue(number(r.PlotLineWidth, d.PlotLineWidth));
    const bool blues = number(r.PlotColours, d.PlotColours) == 1;
    check(blues ? w.PlotColourBluesRadioItem26 : w.PlotColourSilversRadioItem25, true);
    check(w.ShowCitationCheckItem, number(r.show_citation, d.show_citation) == 1);

    // Font and colour are set to a base before the text is read. Without this, an empty kwic_font
    // would leave the font of the previously applied settings in place.
    w.kwicfont = QFont(QStringLiteral("Tahoma"));
    TForm5::setfontpoints(w.kwicfont, 8);
    w.kwicfontcolour = TForm5::clBlack;
    TForm5::texttofont(text(r.kwic_font), w.kwicfont, w.kwicfontcolour);
    check(w.KWICOptionsBandsCheckbox, number(r.show_bands, d.show_bands) == 1);
    w.Othergridfont = QFont(QStringLiteral("Tahoma"));
    TForm5::setfontpoints(w.Othergridfont, 8);
    w.Othergridfontcolour = TForm5::clBlack;
    TForm5::texttofont(text(r.other_tables_font), w.Othergridfont, w.Othergridfontcolour);
    check(w.ShowBandsonOtherGridsCheckItem9, number(r.show_bands_on_other, d.show_bands_on_other) == 1);
    check(w.ShowArrowIndicatorsCheckItem10, number(r.ShowArrowIndicators, d.ShowArrowIndicators) == 1);
    // The base is the same Form7 font that writeusersettings compares with, so an empty text
    // written there comes back as this default.
    w.CollocationFont = Form7->DefaultCollocationFont;
    w.CollocationFontcolour = TForm5::clWindowText;
    TForm5::texttofont(text(r.large_cloud_font), w.CollocationFont, w.CollocationFontcolour);
    w.SmallpanelFont = Form7->DefaultSmallCloudFont;
    w.SmallpanelFontcolour = TForm5::clWindowText;
    TForm5::texttofont(text(r.small_cloud_font), w.SmallpanelFont, w.SmallpanelFontcolour);
    const bool tables = number(r.show_tables, d.show_tables) == 1;
    check(tables ? w.DefaulttoTablesRadioItem16 : w.DefaulttoCloudsRadioItem16, true);
    // Any nonzero number means per million; only 0 means per thousand.
    check(number(r.ExtraSetting1, d.ExtraSetting1) != 0 ? w.PermillionRadioItem26 : w.PerthousandRadioItem25, true);
    check(w.ExtraSpaceforPunctCheckItem9, number(r.ExtraSetting2, d.ExtraSetting2) == 1);
    const int measure = number(r.default_collocation_measure, d.default_collocation_measure);
    const std::array<QRadioButton *, 5> measures = {w.RadioItem2, w.RadioItem3, w.RadioItem4, w.RadioItem5,
                                                    w.RadioItem6};
    // The stored number is one-based: 3 picks measures[2], which is RadioItem4. Numbers outside 1
    // to 5 fall back to RadioItem2, so the array is never indexed out of bounds.
    check(measure >= 1 && measure <= 5 ? measures[std::size_t(measure - 1)] : w.RadioItem2, true);
    w.ChartFont = Form7->DefaultChartFont;
    w.ChartFontcolour = TForm5::clWindowText;
    TForm5::texttofont(text(r.chart_font), w.ChartFont, w.ChartFontcolour);
    // ChartColour has six entries and is indexed without a check, so chartcolourbuttons must not
    // return more than six buttons, and their order decides which field belongs to which button.
    const QList<QPushButton *> colours = w.chartcolourbuttons();
    for (int i = 0; i < colours.size(); ++i)
        TForm5::setchartbuttoncolour(colours[i], number(r.ChartColour[std::size_t(i)], d.ChartColour[std::size_t(i)]));
    check(number(r.FreqTabDefault, d.FreqTabDefault) != 0 ? w.RadioItem21 : w.RadioItem20, true);
    // Two check boxes share one number: 1 stands for the fixed axis and 2 for the whole-corpus
    // values, so 3 ticks both and 0 clears both.
    const int fit = number(r.chart_fit_y, d.chart_fit_y);
    check(w.fixyaxisCheckItem, fit == 1 || fit == 3);
    check(w.GraphsTabShowValuesforWholeCorpusCheckItem9, fit == 2 || fit == 3);
    check(number(r.chart_orientation, d.chart_orientation) == 2 ? w.ChartHorizontal : w.ChartVertical, true);
    // Codes the user has entered are never replaced by a file's.
    if (r.access_codes && !r.access_codes->isEmpty() && w.corpusaccesscodes.isEmpty())
        w.corpusaccesscodes = *r.access_codes;

    // The same check box governs writing in writeusersettings. While it is not ticked, DIY values
    // in the record are ignored. No defaults are used here: a missing field leaves its control as
    // it is.
    if (w.DIYSettingsImportExportCheckItem16 && w.DIYSettingsImportExportCheckItem16->isChecked()) {
        if (r.DIYSkipTags)
            check(w.DIYSkipTagsCheckItem, *r.DIYSkipTags == 1);
        if (r.DIYProcessEntities)
            check(w.ProcessEntitiesCheckItem9, *r.DIYProcessEntities == 1);
        // 0 and 1 have a button each; every other number selects the third.
        if (r.DIYParagraph)
            check(*r.DIYParagraph == 0   ? w.DIYParagraphRadioItem25
                  : *r.DIYParagraph == 1 ? w.DIYParagraphRadioItem26
                                         : w.DIYParagraphRadioItem27,
                  true);
        if (r.DIYSingleLineSpace)
            check(w.DIYSingleLineSpaceCheckItem15, *r.DIYSingleLineSpace == 1);
        if (r.DIYTagBreaks && w.DIYTagSentenceBreakMemo3)
            w.DIYTagSentenceBreakMemo3->setPlainText(*r.DIYTagBreaks);
        if (r.DIYNoSentenceBreaks && w.DIYSentenceBreakMemo2)
            w.DIYSentenceBreakMemo2->setPlainText(*r.DIYNoSentenceBreaks);
    }

    // Shows the codes that are now in force, which may be the user's own and not those of the
    // record.
    if (w.Memo1)
        w.Memo1->setPlainText(w.corpusaccesscodes);
    // These come last because they use the fonts set above.
    w.applykwicfonttolines();
    w.applytablefonts();
}

// Decides whether a table font is stored as an empty text. A single difference, such as 9 points
// in place of 8 or bold type, is enough to have the font written out in full.
bool isdefaultgridfont(const QFont &font, qint32 colour)
{
    return font.family() == QLatin1String("Tahoma") && TForm5::fontpoints(font) == 8 && !font.bold() &&
           !font.italic() && !font.underline() && !font.strikeOut() && colour == TForm5::clWindowText;
}

// The settings file's open and save dialogs start where the last one ended.
kv::ui::FileChoice settingsfilechoice(const Form5SettingsPart &w, const char *objectName, bool save)
{
    // The values are matched to FileChoice by position, so their order has to follow its
    // declaration. Opening and saving share one start folder and one file name.
    return {objectName,
            save,
            {QStringLiteral("Kovaren user settings files (*.KvoConf)")},
            QStringLiteral("KvoConf"),
            w.OpenDialog2InitialDir,
            w.OpenDialog2FileName};
}

} // namespace

// Unpacks a number with red in the low byte, then green, then blue. 16752029 is hexadecimal
// FF9D9D, which gives red 157, green 157 and blue 255.
QColor Form5SettingsPart::colourfromvalue(qint32 value)
{
    // A negative number carries no colour parts; it stands for the text colour of the current
    // palette, so the result can differ between desktops.
    if (value < 0)
        return QGuiApplication::palette().color(QPalette::WindowText);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of colourfromvalue for ordinary colours. Transparency is dropped and the result is
// never negative, so a palette colour that passes through here is stored as the fixed colour it
// had at that moment.
qint32 Form5SettingsPart::colourvalue(const QColor &colour)
{
    return qint32(colour.red()) | (qint32(colour.green()) << 8) | (qint32(colour.blue()) << 16);
}

// Replaces whatever UserSettings held, its field layout included. No control changes until
// applyusersettings is called.
void Form5SettingsPart::loaddefaultusersettings()
{
    kv::dataset::loadBuiltinPacket(91, Form2->UserSettings);
}

// Brings the controls in line with the UserSettings table. The record is read in full before
// applysettings starts, and a closed or empty table gives the built-in defaults.
void Form5SettingsPart::applyusersettings()
{
    DataSet &t = Form2->UserSettings;
    applysettings(*this, t.isOpen() && !t.isEmpty() ? readsettings(t) : defaultsettings());
}

// Builds languagefilter from the ticked items, the first item giving bit 0. Items 1 and 3 ticked
// give 1 + 4 = 5; an absent item counts as not ticked.
void Form5SettingsPart::getsimilarmeaningflags()
{
    const std::array<QCheckBox *, 6> items = {Similarmeaningcheckitem1, Similarmeaningcheckitem2,
                                              Similarmeaningcheckitem3, Similarmeaningcheckitem4,
                                              Similarmeaningcheckitem5, Similarmeaningcheckitem6};
    int flags = 0;
    for (std::size_t bit = 0; bit < items.size(); ++bit)
        if (items[bit] && items[bit]->isChecked())
            flags |= 1 << bit;
    languagefilter = flags;
}

// Ticks the items from languagefilter. The mask itself can end up different when an item is
// disabled, so applysettings calls getsimilarmeaningflags afterwards.
void Form5SettingsPart::setsimilarmeaningflags()
{
    const std::array<QCheckBox *, 6> items = {Similarmeaningcheckitem1, Similarmeaningcheckitem2,
                                              Similarmeaningcheckitem3, Similarmeaningcheckitem4,
                                              Similarmeaningcheckitem5, Similarmeaningcheckitem6};
    // The items' own handler recomputes the mask as each one changes; the mask is read first.
    const int flags = languagefilter;
    // A disabled item is cleared even if its bit is set.
    for (std::size_t bit = 0; bit < items.size(); ++bit)
        if (items[bit])
            items[bit]->setChecked(items[bit]->isEnabled() && (flags & (1 << bit)) != 0);
}

// Collects the state of the controls into one new record of UserSettings; it writes no file. The
// numbers and texts must mirror what applysettings understands, so a change to one needs the same
// change in the other.
void Form5SettingsPart::writeusersettings()
{
    // Always the program's own 44 fields: the table may be closed (a refused file) or hold the
    // layout of a file that lacked some of them.
    loaddefaultusersettings();
    DataSet &t = Form2->UserSettings;
    // Every field has to be set between this insert and the post at the end.
    t.insert();
    auto setnumber = [&t](const char *name, qint32 v) { t.fieldByName(QString::fromLatin1(name)).setInteger(v); };
    auto settext = [&t](const char *name, const QString &v) { t.fieldByName(QString::fromLatin1(name)).setString(v); };
    // An absent control counts as off. The result is a number and not a bool, so it can be stored
    // directly or added up as for chart_fit_y.
    auto on = [](const QAbstractButton *item) { return item && item->isChecked() ? 1 : 0; };

    // The mask is recomputed from the items, so the saved value agrees with what is ticked now.
    getsimilarmeaningflags();
    setnumber("similar_meanings", languagefilter);
    // The label holds the default ranking, which is what gets saved, and not the item currently
    // chosen in the ranking box.
    settext("ranking_method", DefaultRankingTextItem8->text());
    setnumber("hide_duplicates", on(ScreenoutduplicatesCheckItem2));
    setnumber("default_tab", on(jumptolines) ? 3 : on(jumptocards) ? 2 : 1);
    setnumber("limit_setting", LimitSetting->value());
    setnumber("show_full_context", on(ShowFullContextOptionCheckItem));
    setnumber("show_citation", on(ShowCitationCheckItem));
    // An empty text stands for the default font, and applysettings then keeps the font it resets
    // to.
    settext("kwic_font",
            isdefaultgridfont(kwicfont, kwicfontcolour) ? QString() : fonttotext(kwicfont, kwicfontcolour));
    setnumber("show_bands", on(KWICOptionsBandsCheckbox));
    settext("other_tables_font", isdefaultgridfont(Othergridfont, Othergridfontcolour)
                                     ? QString()
                                     : fonttotext(Othergridfont, Othergridfontcolour));
    setnumber("show_bands_on_other", on(ShowBandsonOtherGridsCheckItem9));
    setnumber("ShowArrowIndicators", on(ShowArrowIndicatorsCheckItem10));
    settext("large_cloud_font", fontsdiffer(CollocationFont, Form7->DefaultCollocationFont)
                                    ? fonttotext(CollocationFont, CollocationFontcolour)
                                    : QString());
    settext("small_cloud_font", fontsdiffer(SmallpanelFont, Form7->DefaultSmallCloudFont)
                                    ? fonttotext(SmallpanelFont, SmallpanelFontcolour)
                                    : QString());
    setnumber("show_tables", on(DefaulttoTablesRadioItem16));
    // Delta P has no number of its own in the file: it is kept as Log-Likelihood.
    const std::array<QRadioButton *, 5> measures = {RadioItem2, RadioItem3, RadioItem4, RadioItem5, RadioItem6};
    // Stays 1 when none of the five buttons is ticked. Otherwise it is the position plus one:
    // RadioItem5 at index 3 is saved as 4, which applysettings maps back to the same button.
    int measure = 1;
    for (std::size_t i = 0; i < measures.size(); ++i)
        if (on(measures[i]))
            measure = int(i) + 1;
    setnumber("default_collocation_measure", measure);
    settext("chart_font",
            fontsdiffer(ChartFont, Form7->DefaultChartFont) ? fonttotext(ChartFont, ChartFontcolour) : QString());
    const QList<QPushButton *> colours = chartcolourbuttons();
    // Button 0 goes to ChartColour1, the same numbering that readsettings uses.
    for (int i = 0; i < colours.size(); ++i)
        setnumber(QStringLiteral("ChartColour%1").arg(i + 1).toLatin1().constData(), chartbuttoncolour(colours[i]));
    setnumber("FreqTabDefault", on(RadioItem21));
    // With both boxes ticked this gives 1 + 2 = 3; with only the whole-corpus box it gives 2.
    setnumber("chart_fit_y", on(fixyaxisCheckItem) + 2 * on(GraphsTabShowValuesforWholeCorpusCheckItem9));
    setnumber("chart_orientation", on(ChartHorizontal) ? 2 : 1);
    // Without codes the field is left unset, and applysettings ignores an empty text when such a
    // file is loaded.
    if (!corpusaccesscodes.isEmpty())
        settext("access_codes", corpusaccesscodes);
    setnumber("GreyOutTags", on(GreyoutCheckItem9));
    setnumber("PlotBucketCount", BucketCountSpinEdit->value());
    setnumber("PlotLineWidth", PlotLineWidthSpinEdit->value());
    setnumber("PlotColours", on(PlotColourBluesRadioItem26));
    if (on(DIYSettingsImportExportCheckItem16)) {
        // The DIY page's controls; a window without that page writes none of them.
        if (DIYSkipTagsCheckItem)
            setnumber("DIYSkipTags", on(DIYSkipTagsCheckItem));
        if (ProcessEntitiesCheckItem9)
            setnumber("DIYProcessEntities", on(ProcessEntitiesCheckItem9));
        // All three buttons must exist, because 2 is what remains when neither of the first two is
        // ticked and would otherwise be written for a missing button.
        if (DIYParagraphRadioItem25 && DIYParagraphRadioItem26 && DIYParagraphRadioItem27)
            setnumber("DIYParagraph", on(DIYParagraphRadioItem25) ? 0 : on(DIYParagraphRadioItem26) ? 1 : 2);
        if (DIYSingleLineSpaceCheckItem15)
            setnumber("DIYSingleLineSpace", on(DIYSingleLineSpaceCheckItem15));
        if (DIYTagSentenceBreakMemo3)
            settext("DIYTagBreaks", DIYTagSentenceBreakMemo3->toPlainText());
        if (DIYSentenceBreakMemo2)
            settext("DIYNoSentenceBreaks", DIYSentenceBreakMemo2->toPlainText());
    }
    setnumber("ExtraSetting1", on(PermillionRadioItem26));
    setnumber("ExtraSetting2", on(ExtraSpaceforPunctCheckItem9));
    t.post();
}

// Loads a settings file named as the first program argument into UserSettings and reports whether
// it can be used. No control changes here; applyusersettings has to follow for that.
bool Form5SettingsPart::loadsettingsargument(const QStringList &args)
{
    if (args.isEmpty() || args.first() == QLatin1String("/ip"))
        return false;
    const QString &file = args.first();
    // The extension is compared with its exact case: "mine.KvoConf" is accepted, "mine.kvoconf" is
    // not.
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0 || file.mid(dot) != QLatin1String(".KvoConf"))
        return false;
    DataSet &t = Form2->UserSettings;
    try {
        t.loadFromFile(file);
        t.setLogChanges(false);
        t.checkFieldNames(QString::fromLatin1(kSettingsFieldNames));
        // The result is thrown away on purpose: the call is made for its type checks, so that a
        // field of the wrong type is found here and not when the settings are applied.
        readsettings(t);
        return true;
    } catch (const std::exception &) {
        // A settings file that cannot be used leaves the defaults, without a word.
        t.close();
        // With the table closed, applyusersettings falls back to defaultsettings unless another
        // packet is loaded first.
        return false;
    }
}

// Loads a settings file chosen by the user and applies it. Cancelling the dialog changes no
// setting.
void Form5SettingsPart::ButtonItem8ItemButtonClick()
{
    checkfileassociations();
    QString file;
    if (!kv::ui::chooseFile(this, settingsfilechoice(*this, "OpenDialog2", false), file))
        return;
    // Remembered before the file is read, so the next dialog starts from this name even if the
    // file is refused.
    OpenDialog2FileName = file;

    DataSet &t = Form2->UserSettings;
    // Declared outside the try block so that reading and applying stay apart: a failure while
    // reading reaches the handler with every control still untouched.
    SettingsRecord record;
    try {
        t.loadFromFile(file);
        t.setLogChanges(false);
        t.checkFieldNames(QString::fromLatin1(kSettingsFieldNames));
        // A file with the right fields but no record counts as a request for the defaults.
        record = t.isEmpty() ? defaultsettings() : readsettings(t);
    } catch (const std::exception &) {
        // The refused table is closed before the question is asked. If the user answers No, the
        // controls keep their values, and writeusersettings loads its own layout, so a later save
        // still works.
        t.close();
        const QString text = QStringLiteral("Invalid user settings file:\r") + QDir::toNativeSeparators(file) +
                             QStringLiteral("\rRestore all settings to dafaults?");
        if (kv::ui::messageBox(text, kv::ui::MsgType::Warning, kv::ui::Yes | kv::ui::No,
                               QStringLiteral("Cannot open user settings file")) == kv::ui::Yes) {
            // The packet must be loaded first, since applyusersettings takes its values from the
            // table.
            loaddefaultusersettings();
            applyusersettings();
        }
        return;
    }
    applysettings(*this, record);
}

// Saves the current options to a file chosen by the user. The controls are the source, so whatever
// record UserSettings held before is replaced.
void Form5SettingsPart::ButtonItem9ItemButtonClick()
{
    checkfileassociations();
    QString file;
    if (!kv::ui::chooseFile(this, settingsfilechoice(*this, "SaveDialog2", true), file))
        return;
    // Tested before writeusersettings runs, so a folder that does not exist leaves the table as it
    // was.
    if (!QFileInfo(file).absoluteDir().exists()) {
        kv::ui::messageBox(QStringLiteral("Could not save settings."), kv::ui::MsgType::Error, kv::ui::Ok,
                           QStringLiteral("Error saving file"));
        return;
    }
    try {
        // The record has to be posted before the table goes to the file. A failure in any of the
        // three calls ends in the same message.
        writeusersettings();
        Form2->UserSettings.mergeChangeLog();
        Form2->UserSettings.saveToFile(file);
    } catch (const std::exception &) {
        kv::ui::messageBox(QStringLiteral("Could not save settings."), kv::ui::MsgType::Error, kv::ui::Ok,
                           QStringLiteral("Error saving file"));
    }
}

// Resets the options after a confirmation; any answer but Yes changes nothing. Access codes
// already entered stay, because applysettings takes codes from a record only while there are none.
void Form5SettingsPart::ButtonItem6ItemButtonClick()
{
    if (kv::ui::messageBox(QStringLiteral("Are you sure you want to reset all options?"), kv::ui::MsgType::Confirmation,
                           kv::ui::Yes | kv::ui::No) != kv::ui::Yes)
        return;
    loaddefaultusersettings();
    applyusersettings();
}
