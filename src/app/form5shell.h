#pragma once

// The main window's shell: the results pager and its pages, the timers and the state every
// part of the window reads. Each subsystem's part derives from the one before it, so a handler
// sees the fields of its own and earlier parts; form() reaches the whole window.

#include "KovarenGlobalTypesUnit1.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QTableView;
class QToolButton;
class QSlider;
class QProgressBar;
class QListWidget;
class QRadioButton;
class QPlainTextEdit;

class QChartView;

namespace kv::dataset {
class DataSet;
class DataSetModel;
} // namespace kv::dataset

namespace kv::ui {
class Pager;
class PolyPager;
class CheckList;
class SmoothListBox;
class Dock;
class ButtonBar;
class MiniHtmlLabel;
class StringGrid;
class PicturePanel;
class HtmlPopup;
class Timer;
class AdvEdit;
} // namespace kv::ui

class TForm5;

class Form5Shell : public QMainWindow {
public:
    explicit Form5Shell(QWidget *parent = nullptr) : QMainWindow(parent) {}

    // The whole window, for the calls a part makes into a later part.
    TForm5 &form();
    const TForm5 &form() const;

    // A request or local run that failed: "The request could not be completed." and what went
    // wrong; nothing when `what` is empty.
    static void showrequestfailure(const QString &what);

    // ---- folders for the file dialogs
    static QString withtrailingbackslash(const QString &path);
    static QString initialDialogFolder();

    // ---- the program's file types (src/app/form5_fileassociations.cpp)
    // Before a dialog for one of the program's files: once per run, offers to associate the
    // three types with the program when the history type is not associated yet.
    void checkfileassociations();

    // ---- the window's layout (src/app/form5_resize.cpp)
    // Raises the window's resize notification: the layout runs as after a change of size, in
    // full when needresizeorredraw is set, else only the redraw and the search pages' fit.
    void relayout();

    // ---- help (src/app/form5_help.cpp)
    QPushButton *AdvGlowButton1 = nullptr; // "More information", at the right end of the tab row
    kv::ui::HtmlPopup *HTMLPopup1 = nullptr;
    void AdvGlowButton1Click();
    void HTMLPopup1AnchorClick(const QString &anchor);
    // The help text of the page on show, empty when it has none.
    QString helptextforpage() const;

    // ---- web links (src/app/form5_weblinks.cpp)
    // The one way a web link leaves the program: an http, https or "www." address goes to the
    // desktop's browser; anything else (empty, "file:", a program) gives "Unable to open URL."
    // and is never handed to the desktop.
    void openweblink(const QString &address);
    void MainCorpusWebsiteLinkButtonClick();        // the corpus's web site
    void OpenCompareCorpusWebsitelinkButtonClick(); // the compare corpus's web site
    void OpenTextURLButtonClick();                  // the text chosen in the corpus text list

    // ---- fields set at creation
    bool everpromptedforfileassociations = false;
    bool applicationisclosing = false;
    // The find-inside dialog's settings between runs (never saved).
    QString findinsidetexthistory; // the earlier texts, one a line
    QString findinsideshowing;
    int findinsideleftright = 0;
    int findinsiderange = 0;
    bool findinsidecasesensitive = false;
    bool findinsidewildcards = true;
    bool findinsideseparate = true;
    TResultSource ResultSource = rsNeitherDIY;
    bool LeftDIYwasCompareDIYCorpus = false;
    bool RightDIYwasCompareDIYCorpus = false;

    // ---- fields set by the one-time set-up
    bool allowmaintabchanges = true;
    bool allownexttabchange = false;
    bool needresizeorredraw = false;
    bool needcardwidthupdate = false;
    QStringList settingsArguments; // the command line as the first showing reads it

    // ---- timers
    kv::ui::Timer *AuthenticationTimer1 = nullptr;
    kv::ui::Timer *KeyPressTimer1 = nullptr;
    kv::ui::Timer *SearchrequestTimer1 = nullptr;
    kv::ui::Timer *TipupdateTimer1 = nullptr;
    kv::ui::Timer *CloudDrawingTimer1 = nullptr;
    kv::ui::Timer *SelectfirststringbreakdownitemTimer1 = nullptr;

    // ---- the results pager and its pages
    kv::ui::Pager *MainOfficePager = nullptr;
    QWidget *SearchTab = nullptr, *KWICTab = nullptr, *FrequenciesTab = nullptr, *GraphsTab = nullptr,
            *CollocationsTab = nullptr, *TagsTab = nullptr, *AssociatesTab = nullptr, *CorpusInfoTab = nullptr,
            *PleaseWaitTab = nullptr, *OptionsTab = nullptr, *TextInfoTab = nullptr,
            *ProgressTabAdvOfficePage = nullptr;
    QWidget *KWICTabToolbar = nullptr, *FrequencyTabTopPanel = nullptr, *GraphTabTopPanel = nullptr,
            *CollocationsTopPanel = nullptr, *LabelsTabTopPanel = nullptr, *AssociatesTabTopPanel = nullptr,
            *CorpusInfoTopPanel = nullptr, *TextInfoTopPanel = nullptr, *HistoryTabTopAdvSmoothPanel1 = nullptr;
    // The Text Info tab's two pages: the text's details beside the expanded card, and its metadata.
    kv::ui::Pager *TextInfoTabAdvOfficePager1 = nullptr;
    QWidget *TextInformationTab = nullptr, *MetadataTab = nullptr;
    QWidget *TextInfoCardPanel = nullptr; // holds the expanded card
    kv::ui::StringGrid *TextInfoAdvStringGrid1 = nullptr;
    QTableView *DBAdvGrid4 = nullptr;
    kv::dataset::DataSetModel *GeneralPurposeModel = nullptr;
    QProgressBar *TextInfoStartingPositionAdvSmoothProgressBar = nullptr;
    QSlider *TextInfoCurrentPositionAdvTrackBar = nullptr;
    QPushButton *OpenTextWebsiteAdvGlowButton = nullptr;
    kv::ui::MiniHtmlLabel *CorpusTextHeaderHTMLabel = nullptr;
    QWidget *FontControlPanel = nullptr;
    QToolButton *increaseFontSizeButton = nullptr, *DecreaseFontSizeButton = nullptr, *FontDialogButton = nullptr;

    // ---- the tip on the Wait page (src/app/form5_tips.cpp)
    QWidget *MainTipPanel = nullptr;
    kv::ui::PicturePanel *TipPicturePanel = nullptr;
    kv::ui::MiniHtmlLabel *DBHTMLabel1 = nullptr;
    // The current tip's pictures into its picture panel; run whenever the tip or the panel's size changes.
    void DBHTMLabel1GetData();
    // The component a control path "<Form|Name|...>" names: the first name among the program's
    // forms, each next one among what the one before holds; a name that matches nothing is
    // skipped. Nothing when text is no path or no name matched.
    static QObject *findcomponentbypath(const QString &path);

    // ---- the shared right-click menu's last opening: its commands read these after it closed
    QObject *lastpopupsender = nullptr; // the control the menu was opened on
    QPoint lastpopupposition;           // where it was shown, in screen coordinates
    QString lastpopupstring;            // the save commands' default file name, without extension
    bool lastwasdoubleclick = false;    // the press that comes with a double click opens the menu

    // ---- file dialogs' set-up (the dialogs themselves are made when used)
    QString OpenDialog2InitialDir, OpenDialog3InitialDir;

    // ---- copy, save and export of views (src/app/form5_viewexport.cpp); every command acts on
    // the control the right-click menu was opened on and its default file name.
    // Snapshots of a control; nothing for a control of a kind they cannot draw.
    std::optional<QByteArray> controltometafile(QWidget *control);
    std::optional<QImage> controltobitmap(QWidget *control);
    std::optional<QByteArray> controltojpeg(QWidget *control);
    void copycontrolasmetafile(QWidget *control);
    void copycontrolasjpeg(QWidget *control);
    void AdvStickyPopupMenu1MenuItems4Click();  // "Copy as MetaObject"
    void AdvStickyPopupMenu1MenuItems5Click();  // "Copy as Picture"
    void AdvStickyPopupMenu1MenuItems7Click();  // "Save as MetaObject..."
    void AdvStickyPopupMenu1MenuItems8Click();  // "Save as Picture..."
    void AdvStickyPopupMenu1MenuItems10Click(); // "Save all as MetaObjects..."
    void AdvStickyPopupMenu1MenuItems11Click(); // "Save all as Pictures..."
    void AdvStickyPopupMenu1MenuItems12Click(); // "Save as Sheet..."
    void AdvStickyPopupMenu1MenuItems17Click(); // "Show/Hide Columns"
    // 1 while a workbook is being written; the line grids' cell colours read it.
    int AdvGridExcelIO1Tag = 0;
    // The progress of "Save all" on each side, made when first used.
    QProgressBar *LeftCardOutputProgressBar1 = nullptr, *RightCardOutputProgressBar2 = nullptr;

private:
    void closepopupmenu();
    void saveallcards(bool pictures);
    QProgressBar *cardoutputprogressbar(QWidget *card);
};
