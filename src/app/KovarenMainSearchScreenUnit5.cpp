/*
 * Runs the main window from construction to destruction. The constructor builds the widgets and
 * timers and connects them; showAfterStartup then starts the authentication timer, and the first
 * show event loads the settings and binds the views to the hub's tables. After that, resize, move
 * and state events feed one layout routine, while scroll handlers set buttons and texts from the
 * current row. Closing empties the line tables, stops timers and disables table controls before
 * the destructor unbinds the models. Flags keep the first-show and closing steps from running
 * twice.
 */
#include "KovarenMainSearchScreenUnit5.h"
#include "ui/picturepanel.h"

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "Tsearchboxwords2.h"
#include "windowlayout.h"

#include "dataset/builtinpackets.h"
#include "dataset/datasetmodel.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dblistbox.h"
#include "ui/dialogs.h"
#include "ui/dock.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>

using kv::dataset::DataSet;

// Null before the constructor and after the destructor, so users of the pointer outside the
// window's life must test it.
TForm5 *Form5 = nullptr;

// The order matters: Form5 is set first so that code run by the later steps can find the window,
// and FormCreate comes last because it uses both the widgets and the timers.
TForm5::TForm5(QWidget *parent) : Form5PopupMenuPart(parent)
{
    Form5 = this;
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Kovaren V3.30"));
    setMinimumSize(800, 600);
    resize(984, 661);
    buildLayout();
    createTimers();
    FormCreate();
}

TForm5::~TForm5()
{
    // The children outlive this object's parts: nothing they report while they go may reach it.
    if (QObject *watch = PleaseWaitTab ? PleaseWaitTab->findChild<QObject *>(QStringLiteral("PleaseWaitTabResizeWatch"),
                                                                             Qt::FindDirectChildrenOnly)
                                       : nullptr)
        delete watch;
    // Qt deletes the child widgets only after this body has ended, so the panel's signals to this
    // window are cut while the window is still whole.
    if (TipPicturePanel)
        TipPicturePanel->disconnect(this);
    FormDestroy();
    // Cleared only if it still points here, so a window created later keeps its entry.
    if (Form5 == this)
        Form5 = nullptr;
}

void TForm5::createTimers()
{
    // Takes the pointer by reference to fill the member itself. The window is the timer's parent
    // and deletes it.
    auto make = [this](kv::ui::Timer *&t, const char *name, int interval) {
        t = new kv::ui::Timer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
    };
    make(AuthenticationTimer1, "AuthenticationTimer1", 100);
    make(KeyPressTimer1, "KeyPressTimer1", 750);
    make(SearchrequestTimer1, "SearchrequestTimer1", 100);
    make(TipupdateTimer1, "TipupdateTimer1", 10000);
    make(CloudDrawingTimer1, "CloudDrawingTimer1", 10);
    make(SelectfirststringbreakdownitemTimer1, "SelectfirststringbreakdownitemTimer1", 100);
    KeyPressTimer1->setSingleShot(true);
    CloudDrawingTimer1->setSingleShot(true);
    TipupdateTimer1->setHandler([this] { showTip(); });
    CloudDrawingTimer1->setHandler([this] { CloudDrawingTimer1Timer(); });
    // Started by showAfterStartup, the last step before the event loop: the splash's repaints
    // handle events during start-up, and a tick there would run before the window is built.
    AuthenticationTimer1->setHandler([this] { AuthenticationTimer1Timer(); });
}

void TForm5::FormCreate()
{
    // Any value other than 255 makes FormShow take its normal branch, so this start value does too
    // unless it changes before the window is shown.
    ConnectionStatus = 5;
    programfolder = QCoreApplication::applicationDirPath();
    DBAdvSmoothComboBox1->setProperty("categoryField", QStringLiteral("corpus_category"));
    DBAdvSmoothComboBox2->setProperty("categoryField", QStringLiteral("corpus_category"));
    LLCalcAdvStringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    refreshllcalcgrid();
    connect(MainOfficePager, &kv::ui::Pager::changed, this,
            kv::system::guard("MainOfficePagerChange", [this] { MainOfficePagerChange(); }));
    MainOfficePager->setChangingHandler([this](int from, int to) { return MainOfficePagerChanging(from, to); });
    connect(SearchHistoryAdvOfficePager2, &kv::ui::Pager::changed, this,
            kv::system::guard("SearchHistoryAdvOfficePager2Change", [this] { SearchHistoryAdvOfficePager2Change(); }));
    connect(SelectAllFeatures, &QPushButton::clicked, this,
            kv::system::guard("SelectAllFeaturesClick", [this] { SelectAllFeaturesClick(); }));
    // The button is captured by value, so each connection passes its own button to the shared
    // method, even after the loop variable is gone.
    for (QPushButton *b : {MarkConcordanceLinesLeft, MarkConcordanceLinesRight, MarkConcordanceLinesAdvGlowButton11})
        connect(b, &QPushButton::clicked, this,
                kv::system::guard("MarkConcordanceLinesAdvGlowButton11Click",
                                  [this, b] { MarkConcordanceLinesAdvGlowButton11Click(b); }));
    // createTimers makes this timer without a handler; it gets one here.
    SearchrequestTimer1->setHandler([this] { SearchrequestTimer1Timer(); });
    connectsearchboxes();
    connecttextinfo();
    connectcurrentcard();
    connectsearchstringhistory();
    connectsearchpages();
    connectresearchlaunchers();
    connectmultisearchpage();
    setuplineorders();
}

void TForm5::showAfterStartup()
{
    // Start-up leaves the window hidden: the connection state machine shows it once it knows
    // whether the program works online or offline.
    createconnectioncontrols();
    // Started after the controls are created, so no tick can come before them. FormDestroy stops
    // it.
    AuthenticationTimer1->setEnabled(true);
}

void TForm5::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        // Set before FormShow runs, so a further show event raised during it does not start it
        // again.
        m_shown = true;
        kv::system::guarded("FormShow", [this] { FormShow(); });
    }
}

// An empty text means there is nothing to report, and no box appears. Otherwise the text follows
// the fixed sentence after a blank line.
void Form5Shell::showrequestfailure(const QString &what)
{
    if (!what.isEmpty())
        kv::ui::messageBox(QStringLiteral("The request could not be completed.\r\n\r\n") + what, kv::ui::MsgType::Error,
                           kv::ui::Ok);
}

// An empty path stays empty, so it can still mean "no folder". "C:/Data" becomes "C:/Data/", while
// a path ending in either kind of slash is returned unchanged. The added slash is a forward one,
// which Qt accepts on every platform.
QString Form5Shell::withtrailingbackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

QString Form5Shell::initialDialogFolder()
{
    // The user's Desktop folder, else the home folder, else the dialog's own default.
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Qt may name a Desktop folder that does not exist, hence the isDir test. If it names the home
    // folder, the next step deals with it.
    if (!desktop.isEmpty() && desktop != home && QFileInfo(desktop).isDir())
        return withtrailingbackslash(desktop);
    if (!home.isEmpty() && QFileInfo(home).isDir())
        return withtrailingbackslash(home);
    return {};
}

void TForm5::FormShow()
{
    resetsearchcache();

    const bool loaded = loadsettingsargument(settingsArguments);
    if (!loaded)
        loaddefaultusersettings();
    // Comes after both ways of loading, so settings from the argument and the defaults are applied
    // by the same path.
    applyusersettings();

    OpenDialog2InitialDir = OpenDialog3InitialDir = initialDialogFolder();
    setWindowTitle(QStringLiteral("Kovaren V3.30"));

    allowmaintabchanges = true;
    MainOfficePager->setActivePage(SearchTab);

    if (ConnectionStatus == 255) {
        enablediyservertools(false);
        // With status 255 the user is moved to the history page, unless already on that page or on
        // the research tools, which are left as they are.
        QWidget *active = SearchWordsorTagsAdvOfficePager1->activePage();
        if (active != HistoryTab && active != ResearchToolsOfficePage)
            SearchWordsorTagsAdvOfficePager1->setActivePage(HistoryTab);
    } else {
        LeftSideSearchBoxAdvEdit->setFocus();
    }

    // These four models hold pointers to hub tables from here on; FormDestroy sets the same four
    // back to null.
    LeftLinesModel->setDataSet(&Form2->LeftLinesClientDataSet1);
    RightLinesModel->setDataSet(&Form2->RightLinesClientDataSet1);
    CorpusTextListModel->setDataSet(&Form2->CorpusTextListClientDataSet);
    GeneralPurposeModel->setDataSet(&Form2->GeneralPurposeClientDataSet);
    DBAdvSmoothListBox7->setDataSet(&Form2->AutoTagClientDataSet);
    WordlistsDBAdvSmoothListBox8->setDataSet(&Form2->WordListsClientDataSet);
    WordlistsDBAdvSmoothListBox8->setFollowsCursor(true);
    cardcolumntemplate1 = DBHTMLabel2->html();
    cardcolumntemplate2 = DBHTMLabel2->html();
}

// The table object is created once and refilled on each call, so earlier cache rows are replaced
// by the built-in packet. FormClose frees it.
void Form5HistoryPart::resetsearchcache()
{
    if (!SearchCacheClientDataSet)
        SearchCacheClientDataSet = std::make_unique<DataSet>(QStringLiteral("SearchCacheClientDataSet"));
    kv::dataset::loadBuiltinPacket(90, *SearchCacheClientDataSet);
    // Descending order puts the most recently viewed entry first. The index has to exist before
    // the next line selects it by name.
    SearchCacheClientDataSet->addIndex(QStringLiteral("SearchCacheClientDataSetIndex1"),
                                       QStringLiteral("LastViewDateTime"), kv::dataset::ixDescending);
    SearchCacheClientDataSet->setIndexName(QStringLiteral("SearchCacheClientDataSetIndex1"));
    SearchCacheClientDataSet->setLogChanges(false);
    autosizehistorygrid();
}

// The event is accepted in every case, so nothing here can keep the window open. Two separate
// flags let the preparation and FormClose run once each, even if a second close event arrives.
void TForm5::closeEvent(QCloseEvent *event)
{
    kv::system::guarded("FormCloseQuery", [this] {
        if (!applicationisclosing)
            prepareforclosing();
    });
    if (!m_closed) {
        m_closed = true;
        kv::system::guarded("FormClose", [this] { FormClose(); });
    }
    event->accept();
}

void TForm5::prepareforclosing()
{
    // Set first, so that code triggered by emptying the tables or stopping the timers already sees
    // that the program is closing.
    applicationisclosing = true;
    if (Form2) {
        if (Form2->RightLinesClientDataSet1.isOpen())
            Form2->RightLinesClientDataSet1.emptyDataSet();
        if (Form2->LeftLinesClientDataSet1.isOpen())
            Form2->LeftLinesClientDataSet1.emptyDataSet();
    }
    KeyPressTimer1->setEnabled(false);
    SearchrequestTimer1->setEnabled(false);
    TipupdateTimer1->setEnabled(false);
    if (AdvSmoothDock1)
        AdvSmoothDock1->setAnimationEnabled(false);
    stopprocess();
}

void TForm5::FormClose()
{
    if (SearchCacheClientDataSet) {
        SearchCacheClientDataSet->close();
        SearchCacheClientDataSet.reset();
    }
    if (Form2) {
        // Nothing in this method enables the controls again, so it belongs only at the end of the
        // window's life.
        for (DataSet *t :
             {&Form2->LeftLinesClientDataSet1, &Form2->RightLinesClientDataSet1, &Form2->AutoCompleteClientDataSet,
              &Form2->AutoMWUClientDataSet, &Form2->SimilarMeaningClientDataSet, &Form2->AutoCompleteClientDataSet2,
              &Form2->AutoTagClientDataSet, &Form2->TipsClientDataSet, &Form2->DIYCorpusWordsClientDataSet1,
              &Form2->DIYWordsCloneClientDataSet1, &Form2->DIYCorpusTextsClientDataSet1})
            t->disableControls();
    }
}

void TForm5::FormDestroy()
{
    if (AuthenticationTimer1)
        AuthenticationTimer1->setEnabled(false);
    // Pending requests are dropped before the models lose their tables.
    leftsearchrequest.reset();
    rightsearchrequest.reset();
    if (LeftLinesModel)
        LeftLinesModel->setDataSet(nullptr);
    if (RightLinesModel)
        RightLinesModel->setDataSet(nullptr);
    if (CorpusTextListModel)
        CorpusTextListModel->setDataSet(nullptr);
    if (GeneralPurposeModel)
        GeneralPurposeModel->setDataSet(nullptr);
}

void TForm5::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A change of size since the last layout asks for the full layout; the layout then runs on
    // every resize.
    if (sizechangedsincelayout()) {
        needresizeorredraw = true;
        needcardwidthupdate = true;
    }
    FormResize();
}

void TForm5::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // A plain move changes neither size, so it costs one comparison and no layout.
    layoutifsizechanged();
}

void TForm5::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutifsizechanged();
}

bool TForm5::sizechangedsincelayout() const
{
    // Either difference is enough: the window can keep its inner size while its frame changes, and
    // that still calls for a layout.
    return size() != m_laidoutsize || kv::shell::outersize(geometry(), frameGeometry()) != m_laidoutoutersize;
}

void TForm5::layoutifsizechanged()
{
    // Before the first showing the resize that comes with it lays the window out.
    if (!isVisible() || !sizechangedsincelayout())
        return;
    // Both flags are raised before the call, as in resizeEvent, so FormResize does the full
    // layout.
    needresizeorredraw = true;
    needcardwidthupdate = true;
    FormResize();
}

void TForm5::wordListScrolled(DataSet &table)
{
    const QString name = table.fieldByName(QStringLiteral("display_name")).asString();
    QString details = table.fieldByName(QStringLiteral("details")).asString();
    const QString status = table.fieldByName(QStringLiteral("status")).asString();
    // The window's height decides how the details are spaced. At 661 a "<XBR>" stays as it is and
    // one break follows the name; at 701 each "<XBR>" becomes "<BR>" and two breaks follow. The
    // choice is made on scrolling, so a later resize shows only after the next call.
    if (height() <= 700) {
        HTMLabel2->setHtml(QStringLiteral("<FONT size=\"12\"><B>") + name + QStringLiteral(":</B></FONT><BR>") +
                           details);
    } else {
        details.replace(QLatin1String("<XBR>"), QLatin1String("<BR>"));
        HTMLabel2->setHtml(QStringLiteral("<FONT size=\"12\"><B>") + name + QStringLiteral(":</B></FONT><BR><BR>") +
                           details);
    }
    const bool leftOk = !status.contains(QLatin1String("Frequency only"));
    WordListConclinesAdvGlowButtonLeft->setEnabled(leftOk);
    WordlistPlotsAdvGlowButton27->setEnabled(leftOk);
    WordListCategoriesCheckItem8->setEnabled(leftOk);
    // The box serves only while its item is ticked.
    WordlistCategoriesDBAdvSmoothComboBox3->setEnabled(leftOk && WordListCategoriesCheckItem8->isChecked());
    // "Allow copy" is enough by itself; "LAN copy" counts only while islanport is true.
    CopyWordlistforDIYSearchAdvGlowButton33->setEnabled(status.contains(QLatin1String("Allow copy")) ||
                                                        (islanport && status.contains(QLatin1String("LAN copy"))));
    // Needs at least one counted feature as well: 0 + 0 leaves the button off even when the status
    // permits it, 0 + 1 turns it on.
    WordListConclinesAdvGlowButton4->setEnabled(leftallfeatures[0] + leftfilterfeatures[0] > 0 && leftOk);
}

// The open text list belongs to the corpus just left, so it is closed, and the two buttons that
// act on a text stay off until textListScrolled handles a row.
void TForm5::corpusScrolled(DataSet &table)
{
    try {
        if (Form2->CorpusTextListClientDataSet.isOpen())
            Form2->CorpusTextListClientDataSet.close();
    } catch (const std::exception &) {
        // The buttons are set all the same.
    }
    corpusbuttons(table);
    OpenTextURLButton->setEnabled(false);
    ShowTextDetailsButton->setEnabled(false);
}

void TForm5::corpusbuttons(DataSet &table)
{
    const bool fullText =
        table.fieldByName(QStringLiteral("corpus_status")).asString().contains(QLatin1String("Allow Full Text"));
    // This button's state also serves as a record: textListScrolled reads it to learn whether the
    // current corpus allows full text. With full text but islanport false, it is on and the two
    // scroll buttons are off.
    GetCorpusTextListAdvGlowButton->setEnabled(fullText);
    ScrollCurrentCardUpButton->setEnabled(islanport && fullText);
    ScrollCurrentCardDownButton->setEnabled(islanport && fullText);
}

void TForm5::textListScrolled(DataSet &table)
{
    // Relies on corpusbuttons having run for the current corpus. In Qt, isEnabled is also false
    // while a parent widget is disabled, which would turn both buttons off here.
    const bool allowed = islanport && GetCorpusTextListAdvGlowButton->isEnabled();
    OpenTextURLButton->setEnabled(allowed && !table.fieldByName(QStringLiteral("cb_text_url")).asString().isEmpty());
    ShowTextDetailsButton->setEnabled(allowed &&
                                      !table.fieldByName(QStringLiteral("idcb_corpus_texts")).asString().isEmpty());
}

// Returns before anything is drawn; the single-shot timer's handler does the drawing later, from
// the event loop.
void Form5ResultsPart::drawvisibleclouds()
{
    // A burst of redraw requests becomes one redraw.
    CloudDrawingTimer1->restart();
}
