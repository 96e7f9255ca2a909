#pragma once

// The main window's settings part: the user's settings and their file, the Options page and
// the fonts.

#include "form5historypart.h"

class Form5SettingsPart : public Form5HistoryPart {
public:
    using Form5HistoryPart::Form5HistoryPart;

    // ---- settings (the built-in defaults until the settings file arrives)
    void loaddefaultusersettings();
    void applyusersettings();

    // ---- the similar-meaning flags from languagefilter
    void setsimilarmeaningflags();

    // ---- the user's fonts
    QFont savedfont, kwicfont, Othergridfont, CollocationFont, SmallpanelFont, ChartFont;

    // ---- the user's files: settings, the Options page, fonts (src/app/form5_settings.cpp, form5_options.cpp,
    // form5_fonts.cpp) The settings table's record from the controls; the table is opened empty when it is closed.
    void writeusersettings();
    void getsimilarmeaningflags(); // languagefilter from the six similar-meaning items
    // The settings file named first on the command line, loaded without a word; false when
    // there is none or it cannot be used (the caller then loads the defaults).
    bool loadsettingsargument(const QStringList &args);
    void ButtonItem8ItemButtonClick();                                        // "Load settings from file"
    void ButtonItem9ItemButtonClick();                                        // "Save settings to file"
    void ButtonItem6ItemButtonClick();                                        // "Reset"
    QString OpenDialog2FileName = QStringLiteral("Kvo_UserSettings.KvoConf"); // last chosen; Save starts there
    // Colour values as the settings file holds them: $BBGGRR, negative for system colours.
    static QColor colourfromvalue(qint32 value);
    static qint32 colourvalue(const QColor &colour);
    static constexpr qint32 clWindowText = qint32(0xFF000008);
    static constexpr qint32 clBlack = 0;
    // The Options page: a list of topics, each with its page.
    kv::ui::PolyPager *AdvPolyPager2 = nullptr;
    QCheckBox *Similarmeaningcheckitem1 = nullptr, *Similarmeaningcheckitem2 = nullptr,
              *Similarmeaningcheckitem3 = nullptr, *Similarmeaningcheckitem4 = nullptr,
              *Similarmeaningcheckitem5 = nullptr, *Similarmeaningcheckitem6 = nullptr;
    QPushButton *ButtonItem11 = nullptr;                                                         // "Clear all"
    QPushButton *AdvGlowButton2 = nullptr, *AdvGlowButton6 = nullptr, *AdvGlowButton9 = nullptr; // Slow, Fast, Default
    QRadioButton *jumptolinesplus = nullptr, *jumptocards = nullptr, *jumptolines = nullptr;
    QCheckBox *ShowCitationCheckItem = nullptr, *ShowFullContextOptionCheckItem = nullptr,
              *ExtraSpaceforPunctCheckItem9 = nullptr, *GreyoutCheckItem9 = nullptr;
    QPushButton *ButtonItem1 = nullptr, *ButtonItem5 = nullptr, *ButtonItem15 = nullptr, *ButtonItem16 = nullptr,
                *ButtonItem12 = nullptr; // the five "Font..." buttons
    QCheckBox *KWICOptionsBandsCheckbox = nullptr, *ShowBandsonOtherGridsCheckItem9 = nullptr,
              *ShowArrowIndicatorsCheckItem10 = nullptr;
    QRadioButton *PerthousandRadioItem25 = nullptr, *PermillionRadioItem26 = nullptr;
    QRadioButton *UseLLStatforLLCloudRadioItem25 = nullptr, *RadioItem26 = nullptr;
    QRadioButton *DefaulttoCloudsRadioItem16 = nullptr, *DefaulttoTablesRadioItem16 = nullptr;
    // Collocation measure: Log-Likelihood, Delta P, MI3, T-Score, Dice, Clusters.
    QRadioButton *RadioItem2 = nullptr, *RadioItem19 = nullptr, *RadioItem3 = nullptr, *RadioItem4 = nullptr,
                 *RadioItem5 = nullptr, *RadioItem6 = nullptr;
    QPushButton *ChartColor1Button = nullptr, *ChartColor2Button = nullptr, *ChartColor3Button = nullptr,
                *ChartColor4Button = nullptr, *ChartColor5Button = nullptr, *ChartColor6Button = nullptr;
    QRadioButton *RadioItem20 = nullptr, *RadioItem21 = nullptr; // Whole Corpus, Categories
    QCheckBox *GraphsTabShowValuesforWholeCorpusCheckItem9 = nullptr, *fixyaxisCheckItem = nullptr;
    QRadioButton *ChartVertical = nullptr, *ChartHorizontal = nullptr;
    class QSpinBox *BucketCountSpinEdit = nullptr, *PlotLineWidthSpinEdit = nullptr;
    QRadioButton *PlotColourSilversRadioItem25 = nullptr, *PlotColourBluesRadioItem26 = nullptr;
    QWidget *PlotBlues = nullptr, *PlotGreys = nullptr;
    QPushButton *ButtonItem8 = nullptr, *ButtonItem9 = nullptr, *ButtonItem6 = nullptr;
    QPushButton *ButtonItem10 = nullptr; // "Clear Kvo file associations"
    void ButtonItem10ItemButtonClick();
    QCheckBox *DIYSettingsImportExportCheckItem16 = nullptr; // "Include DIY Corpus Settings"
    QList<QPushButton *> chartcolourbuttons() const;
    // A chart colour button's colour: its colour, colour-to and both mirror colours.
    static void setchartbuttoncolour(QPushButton *button, qint32 value);
    static qint32 chartbuttoncolour(const QPushButton *button);
    void Similarmeaningcheckitem1ItemCheckChanged();
    void ButtonItem11ItemButtonClick();
    void AdvGlowButton2Click();
    void AdvGlowButton6Click();
    void AdvGlowButton9Click();
    void jumptolinesplusItemCheckChanged(bool checked);
    void jumptolinesItemCheckChanged(bool checked);
    void jumptocardsItemCheckChanged(bool checked);
    void applydefaultresultsview();
    void ShowCitationCheckItemItemCheckChanged(bool checked);
    void ShowFullContextOptionCheckItemItemCheckChanged(bool checked);
    void ExtraSpaceforPunctCheckItem9ItemCheckChanged(bool checked);
    void KWICOptionsBandsCheckboxItemCheckChanged(bool checked);
    void ShowBandsonOtherGridsCheckItem9ItemCheckChanged(bool checked);
    void RadioItem2ItemCheckChanged(QRadioButton *item, bool checked); // all six measures
    void ChartColor1ButtonClick(QPushButton *Sender);                  // all six colours
    void ButtonItem1ItemButtonClick();
    void ButtonItem5ItemButtonClick();
    void ButtonItem2ItemButtonClick();
    void ButtonItem3ItemButtonClick();
    void ButtonItem12ItemButtonClick();
    void PlotLineWidthSpinEditChange();
    void BucketCountSpinEditChange();
    // Fonts. QFont has no colour: each user font keeps its colour value beside it.
    qint32 kwicfontcolour = clBlack, Othergridfontcolour = clBlack, CollocationFontcolour = clWindowText,
           SmallpanelFontcolour = clWindowText, ChartFontcolour = clWindowText;
    // Five lines, each ended by CR LF: name, character set, size in points, style bits, colour.
    static QString fonttotext(const QFont &font, qint32 colour);
    static void texttofont(const QString &text, QFont &font, qint32 &colour);
    static bool fontsdiffer(const QFont &a, const QFont &b, bool ignorename = false, bool ignorestyle = false,
                            bool ignoresize = false);
    // Sizes in points on the 96-dpi model the fonts are laid out with.
    static int fontpoints(const QFont &font);
    static void setfontpoints(QFont &font, int points);
    // The font dialog for one font; true when confirmed. A cancelled dialog leaves the font.
    bool choosefont(QFont &font);
    void applykwicfonts();
    void applykwicfonttolines();
    void applytablefonts();
    void applyothergridfont();
    void applyresultstablefonts();
    void DecreaseFontSizeButtonClick(QObject *Sender);
    // (settings: end)

public:
    // The pages this part owns; buildLayout calls them in order (page_*.cpp in this folder).
    void buildOptionsTab();
    void buildOptionsSearchTopics();
    void buildOptionsTableTopics();
    void buildOptionsChartTopics();
    void buildOptionsAccessTopics();
};
