// The DIY Corpus page of the research tools: the word list, importing texts, and the
// tokeniser's settings.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "dataset/datasetmodel.h"
#include "diytokeniser.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/buttonbar.h"
#include "ui/datagrid.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

using namespace kv::form;

namespace {

// Runs a handler when a widget is first shown (the data hub does not exist while the window
// is being built).
class ShowWatcher : public QObject {
public:
    // The parent owns the watcher, so it goes when the page goes. Construction alone does nothing:
    // the caller still has to pass the new object to installEventFilter of the widget to be
    // watched.
    ShowWatcher(QObject *parent, std::function<void()> onShow) : QObject(parent), m_onShow(std::move(onShow)) {}

protected:
    // Runs the handler at each Show event, not just the first: a page that is hidden and shown
    // again runs it again. A handler given to this class must therefore bear repeated calls, as
    // binddiytextlabels does with its flag.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An event filter is called before the widget handles the event, so the handler's work is
        // done by the time the page processes its own show.
        if (event->type() == QEvent::Show)
            kv::system::guarded("ShowWatcher", m_onShow);
        // The base class answers false, which lets the event go on to the widget. Answering true
        // would swallow it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShow;
};

// Shows one field of a table's current record, following the cursor.
class DBTextWatcher : public kv::dataset::DataSetObserver {
public:
    // Takes the table by reference and the labels as plain pointers, and owns neither. It
    // registers first and then fills the labels at once, so they do not wait for the next cursor
    // move to show the current record.
    DBTextWatcher(kv::dataset::DataSet &table, std::vector<std::pair<QLabel *, QString>> labels)
        : m_table(table), m_labels(std::move(labels))
    {
        m_table.addObserver(this);
        refresh();
    }
    // The table may go before the watcher does. In that case m_table refers to a dead object and
    // must not be touched, so the watcher signs off only while m_alive still holds.
    ~DBTextWatcher() override
    {
        if (m_alive)
            m_table.removeObserver(this);
    }
    void dataSetReset(kv::dataset::DataSet &) override { refresh(); }
    // The changed record's number is ignored: the labels are read again from the current record
    // whichever one changed. With a handful of labels this costs little and cannot leave an old
    // text standing.
    void recordChanged(kv::dataset::DataSet &, int) override { refresh(); }
    // Called when the cursor moves; this is what makes the labels follow a step to another text.
    void scrolled(kv::dataset::DataSet &) override { refresh(); }
    // Does not refresh, because that would read from a table on its way out. It just notes the
    // fact for the destructor.
    void dataSetDestroyed(kv::dataset::DataSet &) override { m_alive = false; }

private:
    // Reads every listed field of the current record by name and writes it to its label. All
    // labels are rewritten together, so the file name and the category on the page come from the
    // same record.
    void refresh()
    {
        for (const auto &[label, field] : m_labels)
            label->setText(kv::dataset::currentFieldText(m_table, field));
    }
    kv::dataset::DataSet &m_table;
    std::vector<std::pair<QLabel *, QString>> m_labels;
    // Starts true, since the constructor needs a living table to register with, and goes false
    // once, in dataSetDestroyed.
    bool m_alive = true;
};

// Puts a layout into a new titled box. The box takes over the layout and the widgets in it, so the
// content must not already belong to another widget or layout. The box itself has no parent until
// the caller adds it to a layout.
QGroupBox *group(const QString &title, QLayout *content)
{
    auto *g = new QGroupBox(title);
    g->setLayout(content);
    return g;
}

} // namespace

// Builds the pages first and then puts them into the pager in tab order, which differs from the
// order of building. The page for multiple searches is built inside its own addPage call, since
// its builder returns the page. The result is both kept in DIYTextToolsOfficePage1 and returned to
// the caller.
QWidget *Form5DIYPart::buildDIYCorpusPage()
{
    auto *diy = panel("DIYTextToolsOfficePage1");
    DIYTextToolsOfficePage1 = diy;
    auto *dl = new QVBoxLayout(diy);
    dl->setContentsMargins(4, 4, 4, 4);
    DIYTextToolsAdvOfficePager1 = named(new kv::ui::Pager, "DIYTextToolsAdvOfficePager1");

    // The order of these calls matters. The settings page connects ButtonItem7, which the import
    // page creates, and the corpus files page connects five buttons that the word list page
    // creates. Moved ahead of those builders, the connections would be made on pointers that are
    // not set yet.
    buildDIYWordListPage();
    buildDIYImportPage();
    buildDIYSettingsPage();
    buildDIYCorpusFilesPage();
    buildDIYClustersPage();

    // "Import Text" is the second page: the start-up set-up opens the pager there.
    DIYTextToolsAdvOfficePager1->addPage(DIYTextToolWordListAdvOfficePage, QStringLiteral("Wordlist Tools"));
    // The tab positions follow from the order of these calls, so a page put in ahead of this one
    // would shift the position the start-up relies on.
    DIYTextToolsAdvOfficePager1->addPage(DIYToolImportTextAdvOfficePage, QStringLiteral("Import Text"));
    DIYTextToolsAdvOfficePager1->addPage(SaveLoadDIYCorpusAdvOfficePage, QStringLiteral("Corpus Files"));
    DIYTextToolsAdvOfficePager1->addPage(buildDIYMultiSearchPage(), QStringLiteral("Multiple Searches"));
    DIYTextToolsAdvOfficePager1->addPage(DIYClustersAdvOfficePage, QStringLiteral("Clusters"));
    DIYTextToolsAdvOfficePager1->addPage(DIYAdvancedSettingsAdvOfficePage1, QStringLiteral("Advanced Settings"));
    dl->addWidget(DIYTextToolsAdvOfficePager1);
    // Connected after the pages are in, so no page change reported while the pager is being filled
    // can reach the handler.
    connect(DIYTextToolsAdvOfficePager1, &kv::ui::Pager::changed, this,
            kv::system::guard("DIYTextToolsAdvOfficePager1Change", [this] { DIYTextToolsAdvOfficePager1Change(); }));
    // The answer is true whatever DIYTextToolsAdvOfficePager1Changing does, as that call runs
    // inside guarded and hands no result back. The handler can act on the move between the two
    // pages but has no way to turn it down.
    DIYTextToolsAdvOfficePager1->setChangingHandler([this](int from, int to) {
        kv::system::guarded("DIYTextToolsAdvOfficePager1Changing",
                            [this, from, to] { DIYTextToolsAdvOfficePager1Changing(from, to); });
        return true;
    });

    // The grid is bound when its page is shown, not here. The watcher has the page as its parent,
    // so the two live and die together, and binddiywordlistgrid is called again at each later
    // show.
    DIYTextToolWordListAdvOfficePage->installEventFilter(
        new ShowWatcher(DIYTextToolWordListAdvOfficePage, [this] { binddiywordlistgrid(); }));
    return diy;
}

// Lays out two columns: the summary, the filters and the grid on the left, the search box and the
// tools on the right. Five of the tool buttons, from "Get Keywords" to "Get MI && LL Scores"
// except the collocation and cluster buttons, get no click handler here; buildDIYCorpusFilesPage
// connects them together with the buttons for one text or category.
void Form5DIYPart::buildDIYWordListPage()
{
    // ---- Wordlist Tools: the corpus's word list beside the word-based tools.
    DIYTextToolWordListAdvOfficePage = panel("DIYTextToolWordListAdvOfficePage");
    {
        auto *wl = new QHBoxLayout(DIYTextToolWordListAdvOfficePage);
        auto *listColumn = new QVBoxLayout;
        DIYWordlistSummaryLabel =
            named(new QLabel(QStringLiteral("DIY Wordlist has 0 words and 0 types")), "DIYWordlistSummaryLabel");
        QFont summaryFont = DIYWordlistSummaryLabel->font();
        summaryFont.setBold(true);
        DIYWordlistSummaryLabel->setFont(summaryFont);
        listColumn->addWidget(DIYWordlistSummaryLabel);
        auto *filters = new QHBoxLayout;
        DIYWordListHidePunctuationCheckBox1 =
            named(new QCheckBox(QStringLiteral("Hide punctuation")), "DIYWordListHidePunctuationCheckBox1");
        DIYWordListHideDigitsCheckBox1 =
            named(new QCheckBox(QStringLiteral("Hide numbers")), "DIYWordListHideDigitsCheckBox1");
        for (QCheckBox *box : {DIYWordListHidePunctuationCheckBox1, DIYWordListHideDigitsCheckBox1}) {
            // Checked before the connect below, so setting the start state does not call the
            // handler while the grid and the tools are still to be made.
            box->setChecked(true);
            filters->addWidget(box);
            // Both filters share this handler, which is not told which box changed.
            connect(box, &QCheckBox::toggled, this,
                    kv::system::guard("DIYWordListHidePunctuationCheckBox1Click",
                                      [this] { DIYWordListHidePunctuationCheckBox1Click(); }));
        }
        filters->addStretch(1);
        listColumn->addLayout(filters);

        auto *grid = named(new kv::ui::DataGrid, "DIYWordListDBAdvGrid5");
        DIYWordListDBAdvGrid5 = grid;
        grid->verticalHeader()->setVisible(false);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setAlternatingRowColors(true);
        // The last number of each entry is the column's width. The same three numbers, 60, 248 and
        // 79, are added up again for the grid's fixed width further down, so a change here has to
        // be made there too.
        grid->setColumns({
            {QStringLiteral("rownumber"), QStringLiteral("rownumber"), QStringLiteral("#"), Qt::AlignRight, 60},
            {QStringLiteral("lex_form"), QStringLiteral("lex_form"), QStringLiteral("Word"), Qt::AlignLeft, 248},
            {QStringLiteral("lex_freq"), QStringLiteral("lex_freq"), QStringLiteral("Frequency"), Qt::AlignRight, 79},
        });
        // The bound is the number of entries in the list above; a fourth column would need it
        // raised, or it would keep its default width.
        for (int c = 0; c < 3; ++c)
            grid->setColumnWidth(c, grid->gridModel()->columns().at(c).width);
        grid->horizontalHeader()->setStretchLastSection(false);
        // The header row is drawn bold, whatever font the tables are given later.
        // The header row in bold; the padding keeps a styled section from clipping its text.
        grid->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { font-weight: bold; padding: 2px 4px; border: none; "
                           "border-right: 1px solid palette(mid); border-bottom: 1px solid palette(mid); "
                           "background-color: palette(button); }"));
        // The header reports sectionClicked just for clickable sections, so the header connection
        // below depends on this.
        grid->horizontalHeader()->setSectionsClickable(true);
        grid->horizontalHeader()->setHighlightSections(false);
        // The model is given to the grid with no table behind it yet; the page's ShowWatcher calls
        // binddiywordlistgrid when the page appears. Its parent is this object and not the grid,
        // so it does not go with the grid.
        DIYWordsModel = new kv::dataset::DataSetModel(this);
        grid->setSourceModel(DIYWordsModel);
        // Room for the three columns and the scroll bar, no more.
        grid->setFixedWidth(60 + 248 + 79 + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth());
        // Cell clicks and header clicks meet in one handler with one numbering, in which row 0 is
        // the header.
        connect(grid, &QTableView::clicked, this,
                kv::system::guard("DIYWordListDBAdvGrid5ClickCell", [this](const QModelIndex &index) {
                    // The model counts its rows from 0, so one is added: a click on the first word
                    // gives (1, 1), while a click on the "Frequency" heading, connected below,
                    // gives (0, 2). Columns are passed on unchanged.
                    DIYWordListDBAdvGrid5ClickCell(index.row() + 1, index.column());
                }));
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                kv::system::guard("DIYWordListDBAdvGrid5ClickCell",
                                  [this](int column) { DIYWordListDBAdvGrid5ClickCell(0, column); }));
        // This and the next two are callables assigned to the grid, not signal connections, so
        // each holds one function and a later assignment would replace it.
        grid->mouseEntered = [this] { DIYWordListDBAdvGrid5MouseEnter(); };
        grid->doubleClicked = [this] { DBAdvGrid1DblClick(); };
        // The answer is turned round: when DBAdvGrid1MouseWheelDown returns true the grid is told
        // that the wheel is not allowed, and when it returns false the grid may use it. The grid
        // is passed along so that the handler knows which table the wheel is over.
        grid->wheelAllowed = [this, grid] { return !DBAdvGrid1MouseWheelDown(grid); };
        listColumn->addWidget(grid, 1);
        wl->addLayout(listColumn);

        auto *tools = new QVBoxLayout;
        // The DIY corpus's search box.
        DIYSearchAdvEdit3 = named(new kv::ui::AdvEdit, "DIYSearchAdvEdit3");
        AdvGlowButton26 =
            button("AdvGlowButton26", QStringLiteral("Clear"), nullptr, QStringLiteral("Clear the text in this box"));
        connect(AdvGlowButton26, &QPushButton::clicked, this,
                kv::system::guard("AdvGlowButton26Click", [this] { AdvGlowButton26Click(); }));
        auto *boxRow = new QHBoxLayout;
        boxRow->addWidget(DIYSearchAdvEdit3, 1);
        boxRow->addWidget(AdvGlowButton26);
        tools->addLayout(boxRow);
        // Its "Search" and "Compare", and the label that says why its words cannot be searched.
        DIYCorpusConcordanceButtonAdvGlowButton27 =
            button("DIYCorpusConcordanceButtonAdvGlowButton27", QStringLiteral("Search"));
        DIYCorpusConcordanceCompareButtonAdvGlowButton27 =
            button("DIYCorpusConcordanceCompareButtonAdvGlowButton27", QStringLiteral("Compare"));
        auto *searchRow = new QHBoxLayout;
        searchRow->addWidget(DIYCorpusConcordanceButtonAdvGlowButton27);
        searchRow->addWidget(DIYCorpusConcordanceCompareButtonAdvGlowButton27);
        tools->addLayout(searchRow);
        // The button is its own context object here, so the connection ends with the button. The
        // lambda still calls through this, so the object must outlive the two buttons. The pointer
        // tells the shared handler whether "Search" or "Compare" was pressed.
        for (QPushButton *b :
             {DIYCorpusConcordanceButtonAdvGlowButton27, DIYCorpusConcordanceCompareButtonAdvGlowButton27})
            QObject::connect(b, &QPushButton::clicked, b,
                             kv::system::guard("DIYCorpusConcordanceButtonAdvGlowButton27Click",
                                               [this, b] { DIYCorpusConcordanceButtonAdvGlowButton27Click(b); }));
        // Follows each change of the text, whether typed or set by code. Clearing the box from a
        // handler therefore leads here as well, if there was any text to clear.
        QObject::connect(DIYSearchAdvEdit3, &QLineEdit::textChanged, DIYSearchAdvEdit3,
                         kv::system::guard("DIYSearchAdvEdit3Change", [this] { DIYSearchAdvEdit3Change(); }));
        QObject::connect(
            DIYSearchAdvEdit3, &kv::ui::AdvEdit::keyDown, DIYSearchAdvEdit3,
            kv::system::guard("DIYSearchAdvEdit3KeyDown", [this](int key) { DIYSearchAdvEdit3KeyDown(key); }));
        DIYWordListSearchBoxLabel = named(new QLabel(QStringLiteral(" ")), "DIYWordListSearchBoxLabel");
        tools->addWidget(DIYWordListSearchBoxLabel);
        DIYWordListGetKeyWordsAdvGlowButton =
            button("DIYWordListGetKeyWordsAdvGlowButton", QStringLiteral("Get Keywords"), nullptr,
                   QStringLiteral("Keywords of the DIY corpus against the reference corpus"));
        DIYWordListGetKeyKeyWordsAdvGlowButton =
            button("DIYWordListGetKeyKeyWordsAdvGlowButton", QStringLiteral("Get Key Keywords"), nullptr,
                   QStringLiteral("Words that are key in at least two texts of the DIY corpus"));
        DIYKeyAssociatesAdvGlowButton =
            button("DIYKeyAssociatesAdvGlowButton", QStringLiteral("Calculate Associates"), nullptr,
                   QStringLiteral("Key associates of the word selected in the list"));
        DIYWordListGetWordListStatsAdvGlowButton =
            button("DIYWordListGetWordListStatsAdvGlowButton", QStringLiteral("Get Wordlist Statistics"));
        DIYGetMIScoresAdvGlowButton = button("DIYGetMIScoresAdvGlowButton", QStringLiteral("Get MI && LL Scores"));
        DIYMICollocationsAdvGlowButton27 =
            button("DIYMICollocationsAdvGlowButton27", QStringLiteral("Calculate MI Col."));
        DIYLLCollocationsAdvGlowButton26 =
            button("DIYLLCollocationsAdvGlowButton26", QStringLiteral("Calculate LL Col."));
        // The handler bears the name of the MI button but serves both; the pointer passed to it is
        // what separates the MI calculation from the LL one.
        for (QPushButton *b : {DIYMICollocationsAdvGlowButton27, DIYLLCollocationsAdvGlowButton26})
            QObject::connect(b, &QPushButton::clicked, b,
                             kv::system::guard("DIYMICollocationsAdvGlowButton27Click",
                                               [this, b] { DIYMICollocationsAdvGlowButton27Click(b); }));
        DIYCalculateClustersAdvGlowButton =
            button("DIYCalculateClustersAdvGlowButton", QStringLiteral("Calculate Clusters"), nullptr,
                   QStringLiteral("The clusters of 2 to 5 words that hold the selected word"));
        QObject::connect(DIYCalculateClustersAdvGlowButton, &QPushButton::clicked, DIYCalculateClustersAdvGlowButton,
                         kv::system::guard("DIYCalculateClustersAdvGlowButtonClick",
                                           [this] { DIYCalculateClustersAdvGlowButtonClick(); }));
        // QPushButton shows "&&" as one ampersand, as the captions are written.
        for (QPushButton *b :
             {DIYWordListGetKeyWordsAdvGlowButton, DIYWordListGetKeyKeyWordsAdvGlowButton,
              DIYKeyAssociatesAdvGlowButton, DIYWordListGetWordListStatsAdvGlowButton, DIYGetMIScoresAdvGlowButton,
              DIYMICollocationsAdvGlowButton27, DIYLLCollocationsAdvGlowButton26, DIYCalculateClustersAdvGlowButton})
            tools->addWidget(b);
        // Stands after the last tool button, when the tools of this page exist. The Corpus Files
        // page is built later, so its buttons are still unset at this call; a change that brings
        // them into enablediywordlisttools has to allow for that.
        enablediywordlisttools(); // a new window has no DIY corpus
        tools->addStretch(1);
        wl->addLayout(tools);
        wl->addStretch(1);
    }
}

// Creates the three ways of bringing in texts, each with a button for a new corpus and one for
// adding to the current one. ButtonItem7 is made here too, but it is connected in
// buildDIYSettingsPage, where the page it leads to is built.
void Form5DIYPart::buildDIYImportPage()
{
    // ---- Import Text: files and folders on the left, pasted text on the right.
    DIYToolImportTextAdvOfficePage = panel("DIYToolImportTextAdvOfficePage");
    {
        auto *il = new QHBoxLayout(DIYToolImportTextAdvOfficePage);
        auto *left = new QVBoxLayout;

        DIYCreateWordlistfromFileAdvGlowButton =
            button("DIYCreateWordlistfromFileAdvGlowButton", QStringLiteral("Create new corpus..."), nullptr,
                   QStringLiteral("Make a new DIY corpus from text files"));
        DIYAddFilestoWordlistAdvGlowButton =
            button("DIYAddFilestoWordlistAdvGlowButton", QStringLiteral("Add to corpus..."), nullptr,
                   QStringLiteral("Add text files to the DIY corpus"));
        auto *filesRow = new QHBoxLayout;
        filesRow->addWidget(DIYCreateWordlistfromFileAdvGlowButton);
        filesRow->addWidget(DIYAddFilestoWordlistAdvGlowButton);
        left->addWidget(group(QStringLiteral("Text files"), filesRow));

        DIYCreateWordlistfromFolderAdvGlowButton =
            button("DIYCreateWordlistfromFolderAdvGlowButton", QStringLiteral("Create from folder..."), nullptr,
                   QStringLiteral("Make a new DIY corpus from every TXT file of a folder and its sub-folders"));
        DIYAddFoldertoWordlistAdvGlowButton =
            button("DIYAddFoldertoWordlistAdvGlowButton", QStringLiteral("Add from folder..."), nullptr,
                   QStringLiteral("Add every TXT file of a folder and its sub-folders to the DIY corpus"));
        DIYUseFolderNamesForCategoriesCheckBox1 =
            named(new QCheckBox(QStringLiteral("Use folder names")), "DIYUseFolderNamesForCategoriesCheckBox1");
        DIYUseFolderNamesForCategoriesCheckBox1->setToolTip(
            QStringLiteral("Each text's category is the name of the folder that holds it"));
        auto *folderBox = new QVBoxLayout;
        auto *folderRow = new QHBoxLayout;
        folderRow->addWidget(DIYCreateWordlistfromFolderAdvGlowButton);
        folderRow->addWidget(DIYAddFoldertoWordlistAdvGlowButton);
        folderBox->addLayout(folderRow);
        folderBox->addWidget(DIYUseFolderNamesForCategoriesCheckBox1);
        left->addWidget(group(QStringLiteral("Folder"), folderBox));

        auto *category = new QGridLayout;
        DIYCategoryEdit1 = named(new QLineEdit(QStringLiteral("DIY")), "DIYCategoryEdit1");
        // Longer input is cut at 45 characters, whether it is typed, pasted or set by code, so a
        // reader of this box gets no category beyond that length from it.
        DIYCategoryEdit1->setMaxLength(45);
        category->addWidget(new QLabel(QStringLiteral("Text category:")), 0, 0);
        category->addWidget(DIYCategoryEdit1, 0, 1);
        ButtonItem7 =
            button("ButtonItem7", QStringLiteral("View"), nullptr, QStringLiteral("Sentence and paragraph settings"));
        category->addWidget(new QLabel(QStringLiteral("Sentence & Paragraph...")), 1, 0);
        category->addWidget(ButtonItem7, 1, 1, Qt::AlignLeft);
        left->addWidget(group(QStringLiteral("Settings"), category));
        left->addStretch(1);
        il->addLayout(left);

        auto *pasted = new QVBoxLayout;
        auto *nameRow = new QHBoxLayout;
        DIYPastedTextFilenameEdit1 = named(new QLineEdit(QStringLiteral("Pasted Text")), "DIYPastedTextFilenameEdit1");
        // As with the category, the name is cut at 200 characters on entry, so there is no error
        // to handle for a long one.
        DIYPastedTextFilenameEdit1->setMaxLength(200);
        nameRow->addWidget(new QLabel(QStringLiteral("Text name:")));
        nameRow->addWidget(DIYPastedTextFilenameEdit1, 1);
        pasted->addLayout(nameRow);
        PlainTextMemoForKeyWords = named(new QPlainTextEdit, "PlainTextMemoForKeyWords");
        PlainTextMemoForKeyWords->setPlaceholderText(QStringLiteral("Paste or type a text here"));
        pasted->addWidget(PlainTextMemoForKeyWords, 1);
        DIYMemotoNewWordlistAdvGlowButton =
            button("DIYMemotoNewWordlistAdvGlowButton", QStringLiteral("Make new corpus"), nullptr,
                   QStringLiteral("Make a new DIY corpus from this text"));
        DIYAddMemotoWordlistAdvGlowButton = button("DIYAddMemotoWordlistAdvGlowButton", QStringLiteral("Add to corpus"),
                                                   nullptr, QStringLiteral("Add this text to the DIY corpus"));
        auto *pastedRow = new QHBoxLayout;
        pastedRow->addStretch(1);
        pastedRow->addWidget(DIYMemotoNewWordlistAdvGlowButton);
        pastedRow->addWidget(DIYAddMemotoWordlistAdvGlowButton);
        pasted->addLayout(pastedRow);
        // The stretch of 1 gives spare width to the pasted text, while the column on the left
        // stays near its natural size.
        il->addWidget(group(QStringLiteral("Pasted text"), pasted), 1);

        // All six import buttons share one handler. The button pointer is its sole argument, so
        // the handler has to work out from it both the source (files, folder or pasted text) and
        // whether to start a new corpus or add to the current one.
        for (QPushButton *b : {DIYCreateWordlistfromFileAdvGlowButton, DIYAddFilestoWordlistAdvGlowButton,
                               DIYCreateWordlistfromFolderAdvGlowButton, DIYAddFoldertoWordlistAdvGlowButton,
                               DIYMemotoNewWordlistAdvGlowButton, DIYAddMemotoWordlistAdvGlowButton})
            connect(b, &QPushButton::clicked, this,
                    kv::system::guard("DIYCreateWordlistfromFileAdvGlowButtonClick",
                                      [this, b] { DIYCreateWordlistfromFileAdvGlowButtonClick(b); }));
    }
}

// Creates the five rows in a loop, then the saved word list, the node slider, the options and the
// run buttons. It ends by calling the slider's handler once by hand, so the widgets that handler
// works on must be made above that call.
QWidget *Form5DIYPart::buildDIYMultiSearchPage()
{
    // ---- Multiple Searches: five boxes, read top to bottom, each on its own panel with its label
    // and clear button; the saved word list can take the place of any box's edit.
    DIYTextMultiSearchAdvOfficePage1 = panel("DIYTextMultiSearchAdvOfficePage1");
    auto *ml = new QVBoxLayout(DIYTextMultiSearchAdvOfficePage1);
    auto *boxes = new QGridLayout;
    boxes->setColumnStretch(1, 1);
    // These name tables run side by side with the tables of members below: one index picks the
    // same row in all of them. For n = 2 that is DIYMultiSearchAdvEdit3, AdvSmoothPanel98,
    // DIYMultiSearchLabel3 and AdvGlowButton30. An entry out of order would give a widget another
    // row's name.
    static const char *const editnames[] = {"DIYMultiSearchAdvEdit1", "DIYMultiSearchAdvEdit2",
                                            "DIYMultiSearchAdvEdit3", "DIYMultiSearchAdvEdit4",
                                            "DIYMultiSearchAdvEdit5"};
    static const char *const panelnames[] = {"AdvSmoothPanel96", "AdvSmoothPanel97", "AdvSmoothPanel98",
                                             "AdvSmoothPanel99", "AdvSmoothPanel100"};
    static const char *const labelnames[] = {"DIYMultiSearchLabel1", "DIYMultiSearchLabel2", "DIYMultiSearchLabel3",
                                             "DIYMultiSearchLabel4", "DIYMultiSearchLabel5"};
    static const char *const clearnames[] = {"AdvGlowButton28", "AdvGlowButton29", "AdvGlowButton30", "AdvGlowButton31",
                                             "AdvGlowButton32"};
    // Holds the addresses of the member pointers, so the loop can fill the members through them.
    // Unlike the names, these tables must not be static: the addresses belong to this one object.
    kv::ui::AdvEdit **edits[] = {&DIYMultiSearchAdvEdit1, &DIYMultiSearchAdvEdit2, &DIYMultiSearchAdvEdit3,
                                 &DIYMultiSearchAdvEdit4, &DIYMultiSearchAdvEdit5};
    QWidget **panels[] = {&AdvSmoothPanel96, &AdvSmoothPanel97, &AdvSmoothPanel98, &AdvSmoothPanel99,
                          &AdvSmoothPanel100};
    QLabel **labels[] = {&DIYMultiSearchLabel1, &DIYMultiSearchLabel2, &DIYMultiSearchLabel3, &DIYMultiSearchLabel4,
                         &DIYMultiSearchLabel5};
    QPushButton **clears[] = {&AdvGlowButton28, &AdvGlowButton29, &AdvGlowButton30, &AdvGlowButton31, &AdvGlowButton32};
    for (int n = 0; n < 5; ++n) {
        // The new edit goes into the member and into a local pointer in one step; the rest of the
        // loop body uses the local one.
        kv::ui::AdvEdit *edit = *edits[n] = named(new kv::ui::AdvEdit, editnames[n]);
        edit->setToolTip(
            QStringLiteral("Search: Enter one or more words separated by space.  Results will be merged."));
        QWidget *holder = *panels[n] = panel(panelnames[n]);
        // The fixed height keeps a row from growing when the page is tall; the spare room goes to
        // the stretch at the foot of the page.
        holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *hl = new QHBoxLayout(holder);
        // Without margins the panel is no taller than the edit in it, so the edit lines up with
        // the label and the clear button of its row.
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(edit);
        QLabel *label = *labels[n] = named(new QLabel, labelnames[n]);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Room for the widest caption in bold, so the boxes do not shift as the node moves.
        QFont bold = label->font();
        bold.setBold(true);
        // Measured with the bold font, which is wider than the normal one, and with 8 pixels to
        // spare. If the caption takes 92 pixels in bold, the label keeps at least 100, whatever it
        // says at the moment.
        label->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("Node word(s):")) + 8);
        QPushButton *clear = *clears[n] =
            button(clearnames[n], QStringLiteral("Clear text"), nullptr, QStringLiteral("Clear the text in this box"));
        boxes->addWidget(label, n, 0);
        boxes->addWidget(holder, n, 1);
        boxes->addWidget(clear, n, 2);
        // The handler counts the boxes from 1 to 5, as the node slider does, so the clear button
        // of the first row passes 1 and that of the last row 5. n is copied into the lambda, since
        // the loop moves on.
        connect(clear, &QPushButton::clicked, this,
                kv::system::guard("AdvGlowButton28Click", [this, n] { AdvGlowButton28Click(n + 1); }));
        // One handler watches all five boxes and is not told which one changed, so it has to look
        // at the boxes itself.
        connect(edit, &QLineEdit::textChanged, this,
                kv::system::guard("DIYMultiSearchAdvEdit1Change", [this] { DIYMultiSearchAdvEdit1Change(); }));
    }
    ml->addLayout(boxes);

    // The saved word list: its name, the moves between boxes and its clear button. It starts in
    // box 1's panel, hidden.
    SavedWordlistforDIYPanel = panel("SavedWordlistforDIYPanel", AdvSmoothPanel96);
    {
        // The layout is built like a box's own panel, without margins, so that the saved list can
        // stand where an edit stands without making the row taller.
        auto *sl = new QHBoxLayout(SavedWordlistforDIYPanel);
        sl->setContentsMargins(0, 0, 0, 0);
        SavedWordlistLabel = named(new QLabel, "SavedWordlistLabel");
        QFont f = SavedWordlistLabel->font();
        f.setBold(true);
        SavedWordlistLabel->setFont(f);
        // The two move buttons and the clear button sit inside the panel they act on, so they
        // travel with it from box to box and are hidden with it.
        SavedWordlistforDIYUpAdvGlowButton =
            button("SavedWordlistforDIYUpAdvGlowButton", QStringLiteral("Move up"), nullptr,
                   QStringLiteral("Move the saved wordlist to the next box up"));
        SavedWordlistforDIYDownAdvGlowButton =
            button("SavedWordlistforDIYDownAdvGlowButton", QStringLiteral("Move down"), nullptr,
                   QStringLiteral("Move the saved wordlist to the next box down"));
        AdvGlowButton39 = button("AdvGlowButton39", QStringLiteral("Clear wordlist"), nullptr,
                                 QStringLiteral("Clear the saved wordlist"));
        sl->addWidget(SavedWordlistLabel, 1);
        sl->addWidget(SavedWordlistforDIYUpAdvGlowButton);
        sl->addWidget(SavedWordlistforDIYDownAdvGlowButton);
        sl->addWidget(AdvGlowButton39);
        connect(SavedWordlistforDIYUpAdvGlowButton, &QPushButton::clicked, this,
                kv::system::guard("SavedWordlistforDIYUpAdvGlowButtonClick",
                                  [this] { SavedWordlistforDIYUpAdvGlowButtonClick(); }));
        connect(SavedWordlistforDIYDownAdvGlowButton, &QPushButton::clicked, this,
                kv::system::guard("SavedWordlistforDIYDownAdvGlowButtonClick",
                                  [this] { SavedWordlistforDIYDownAdvGlowButtonClick(); }));
        connect(AdvGlowButton39, &QPushButton::clicked, this,
                kv::system::guard("AdvGlowButton39Click", [this] { AdvGlowButton39Click(); }));
    }
    // Uses the layout that the loop above gave box 1's panel, so it has to come after the loop.
    // The edit and the saved list then share that layout, and the one that is hidden takes no
    // room.
    AdvSmoothPanel96->layout()->addWidget(SavedWordlistforDIYPanel);
    // An explicit hide lasts when the parent is shown: the page can appear without bringing the
    // saved list with it.
    SavedWordlistforDIYPanel->hide();

    // The node box, the options and "Clear all".
    auto *node = new QHBoxLayout;
    DIYMultiSearchAdvTrackBar1 = named(new QSlider(Qt::Horizontal), "DIYMultiSearchAdvTrackBar1");
    // The slider's values are the box numbers themselves, 1 for the top box and 5 for the bottom
    // one. No handler is connected yet, so neither this nor setValue below reaches
    // DIYMultiSearchAdvTrackBar1Change.
    DIYMultiSearchAdvTrackBar1->setRange(1, 5);
    // With the default page step of 10, a click beside the handle would jump from one end to the
    // other; with 1 it moves to the next box.
    DIYMultiSearchAdvTrackBar1->setPageStep(1);
    DIYMultiSearchAdvTrackBar1->setTickPosition(QSlider::TicksBelow);
    DIYMultiSearchAdvTrackBar1->setValue(1);
    DIYMultiSearchAdvTrackBar1->setToolTip(QStringLiteral(
        "Select Node: Slide this bar to indicate which word will be at the centre of the concordance line results."));
    DIYMultiSearchAdvTrackBar1->setMaximumWidth(240);
    connect(DIYMultiSearchAdvTrackBar1, &QSlider::valueChanged, this,
            kv::system::guard("DIYMultiSearchAdvTrackBar1Change", [this] { DIYMultiSearchAdvTrackBar1Change(); }));
    DIYMultiOptimizeNodeAdvGlowButton34 =
        button("DIYMultiOptimizeNodeAdvGlowButton34", QStringLiteral("Optimize Node"));
    DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(false);
    connect(DIYMultiOptimizeNodeAdvGlowButton34, &QPushButton::clicked, this,
            kv::system::guard("DIYMultiOptimizeNodeAdvGlowButton34Click",
                              [this] { DIYMultiOptimizeNodeAdvGlowButton34Click(); }));
    // Made and hidden at the start: the text makes sense only once an optimisation has been
    // started. Its place in the row is already settled, so showing it later needs no change of
    // layout.
    DIYMultiClickAgainLabel33 =
        named(new QLabel(QStringLiteral("Click button again to skip node optimization")), "DIYMultiClickAgainLabel33");
    DIYMultiClickAgainLabel33->hide();
    node->addWidget(new QLabel(QStringLiteral("Select node:")));
    node->addWidget(DIYMultiSearchAdvTrackBar1, 1);
    node->addWidget(DIYMultiOptimizeNodeAdvGlowButton34);
    node->addWidget(DIYMultiClickAgainLabel33);
    node->addStretch(1);
    ml->addLayout(node);
    auto *options = new QHBoxLayout;
    DIYUseWildCardsCheckItem9 = named(new QCheckBox(QStringLiteral("Use  *  wildcards")), "DIYUseWildCardsCheckItem9");
    DIYUseWildCardsCheckItem9->setChecked(true);
    DIYMultiOrderedListiCheckItem16 =
        named(new QCheckBox(QStringLiteral("Ordered list")), "DIYMultiOrderedListiCheckItem16");
    DIYMultiOrderedListiCheckItem16->setChecked(true);
    DIYMultiSearchNoGapsCheckBox1 = named(new QCheckBox(QStringLiteral("No gaps")), "DIYMultiSearchNoGapsCheckBox1");
    UsemixedphrasequeryCheckBox1 =
        named(new QCheckBox(QStringLiteral("Use _ phrases")), "UsemixedphrasequeryCheckBox1");
    for (QCheckBox *c : {DIYUseWildCardsCheckItem9, DIYMultiOrderedListiCheckItem16, DIYMultiSearchNoGapsCheckBox1,
                         UsemixedphrasequeryCheckBox1})
        options->addWidget(c);
    // Of the four option boxes this is the one with a handler on this page. The other three take
    // effect when a search reads them, so changing them does nothing at once.
    connect(UsemixedphrasequeryCheckBox1, &QCheckBox::toggled, this,
            kv::system::guard("UsemixedphrasequeryCheckBox1Click", [this] { UsemixedphrasequeryCheckBox1Click(); }));
    options->addStretch(1);
    AdvGlowButton35 = button("AdvGlowButton35", QStringLiteral("Clear all"));
    connect(AdvGlowButton35, &QPushButton::clicked, this,
            kv::system::guard("AdvGlowButton35Click", [this] { AdvGlowButton35Click(); }));
    options->addWidget(AdvGlowButton35);
    ml->addLayout(options);

    // The five run buttons.
    auto *run = new QHBoxLayout;
    DIYMultiSendtoLeftAdvGlowButton =
        button("DIYMultiSendtoLeftAdvGlowButton", QStringLiteral("Cards && Lines (Left Side A)"));
    DIYMultiSendtoRightAdvGlowButton =
        button("DIYMultiSendtoRightAdvGlowButton", QStringLiteral("Cards && Lines (Right Side B)"));
    DIYMultiSearchFrequenciesAdvGlowButton =
        button("DIYMultiSearchFrequenciesAdvGlowButton", QStringLiteral("Frequencies"));
    DIYMultiSearchPlotsAdvGlowButton = button("DIYMultiSearchPlotsAdvGlowButton", QStringLiteral("Plots"));
    // These four differ just in where the results go, and share one handler that tells them apart
    // by the button. "Search and Compare" below has a handler of its own and is set off by a gap.
    for (QPushButton *b : {DIYMultiSendtoLeftAdvGlowButton, DIYMultiSendtoRightAdvGlowButton,
                           DIYMultiSearchFrequenciesAdvGlowButton, DIYMultiSearchPlotsAdvGlowButton}) {
        run->addWidget(b);
        connect(b, &QPushButton::clicked, this, kv::system::guard("DIYMultiSendtoLeftAdvGlowButtonClick", [this, b] {
                    DIYMultiSendtoLeftAdvGlowButtonClick(b);
                }));
    }
    DIYMultiCompareAdvGlowButton = button("DIYMultiCompareAdvGlowButton", QStringLiteral("Search and Compare (A&&B)"));
    connect(DIYMultiCompareAdvGlowButton, &QPushButton::clicked, this,
            kv::system::guard("DIYMultiCompareAdvGlowButtonClick", [this] { DIYMultiCompareAdvGlowButtonClick(); }));
    run->addSpacing(12);
    run->addWidget(DIYMultiCompareAdvGlowButton);
    run->addStretch(1);
    ml->addLayout(run);
    DIYMultiSearchHintLabel = named(new QLabel, "DIYMultiSearchHintLabel");
    // A long hint breaks into more lines instead of widening the whole page.
    DIYMultiSearchHintLabel->setWordWrap(true);
    ml->addWidget(DIYMultiSearchHintLabel);
    ml->addStretch(1);
    // The slider got its start value before its handler was connected, so nothing has yet been
    // done for node 1. This call does it, and it stands last because the edits, the labels and the
    // hint must exist by then.
    DIYMultiSearchAdvTrackBar1Change();
    return DIYTextMultiSearchAdvOfficePage1;
}

// Needs ButtonItem7 from buildDIYImportPage, so that builder has to run first. The widgets start
// with the tokeniser's default lists and with the choices set here.
void Form5DIYPart::buildDIYSettingsPage()
{
    // ---- Advanced Settings: how texts are split into sentences and paragraphs.
    DIYAdvancedSettingsAdvOfficePage1 = panel("DIYAdvancedSettingsAdvOfficePage1");
    {
        auto *al = new QHBoxLayout(DIYAdvancedSettingsAdvOfficePage1);
        auto *left = new QVBoxLayout;
        DIYAdvancedSettingsBackAdvGlowButton = button("DIYAdvancedSettingsBackAdvGlowButton", QStringLiteral("Back"));
        left->addWidget(DIYAdvancedSettingsBackAdvGlowButton, 0, Qt::AlignLeft);
        auto *tags = new QVBoxLayout;
        DIYSkipTagsCheckItem = named(new QCheckBox(QStringLiteral("Skip XML/HTML tags")), "DIYSkipTagsCheckItem");
        ProcessEntitiesCheckItem9 =
            named(new QCheckBox(QStringLiteral("Process entities")), "ProcessEntitiesCheckItem9");
        DIYSingleLineSpaceCheckItem15 =
            named(new QCheckBox(QStringLiteral("Treat single line space as space")), "DIYSingleLineSpaceCheckItem15");
        // Of the three text options just this one starts checked; tags and entities are left as
        // they stand in the text unless the user asks otherwise.
        DIYSingleLineSpaceCheckItem15->setChecked(true);
        tags->addWidget(DIYSkipTagsCheckItem);
        tags->addWidget(ProcessEntitiesCheckItem9);
        tags->addWidget(DIYSingleLineSpaceCheckItem15);
        left->addWidget(group(QStringLiteral("Text"), tags));
        auto *paragraphs = new QVBoxLayout;
        DIYParagraphRadioItem25 =
            named(new QRadioButton(QStringLiteral("Double line spaces")), "DIYParagraphRadioItem25");
        DIYParagraphRadioItem26 =
            named(new QRadioButton(QStringLiteral("<p> Family tags only")), "DIYParagraphRadioItem26");
        DIYParagraphRadioItem27 =
            named(new QRadioButton(QStringLiteral("Any of the above")), "DIYParagraphRadioItem27");
        // The third choice accepts both of the rules above it, and is the start setting. As on the
        // other pages, the three exclude one another once the group box holds them.
        DIYParagraphRadioItem27->setChecked(true);
        for (QRadioButton *r : {DIYParagraphRadioItem25, DIYParagraphRadioItem26, DIYParagraphRadioItem27})
            paragraphs->addWidget(r);
        left->addWidget(group(QStringLiteral("Paragraph breaks"), paragraphs));
        left->addStretch(1);
        al->addLayout(left);

        // Makes an edit that holds a list with one entry to a line: a list of three entries
        // becomes three lines. Wrapping is off, so a long entry stays on one line and cannot be
        // mistaken for two.
        auto memo = [](const char *name, const QStringList &lines) {
            auto *m = named(new QPlainTextEdit, name);
            m->setPlainText(lines.join(u'\n'));
            m->setLineWrapMode(QPlainTextEdit::NoWrap);
            return m;
        };
        // The default lists are taken from DIYTokeniserSettings and not written out again here, so
        // a change to them there reaches this page as well.
        DIYSentenceBreakMemo2 = memo("DIYSentenceBreakMemo2", kv::diy::DIYTokeniserSettings::defaultKeepPunctuation());
        DIYTagSentenceBreakMemo3 =
            memo("DIYTagSentenceBreakMemo3", kv::diy::DIYTokeniserSettings::defaultSentenceBreakTags());
        // std::pair takes the captions as const char pointers although the literals differ in
        // length, so both pairs have one type and fit in one braced list. Each memo gets a group
        // box of its own with equal stretch, so the two share the spare width evenly.
        for (auto [m, caption] : {std::pair{DIYSentenceBreakMemo2, "List of words keeping any punctuation"},
                                  std::pair{DIYTagSentenceBreakMemo3, "XML/HTML tags for sentence breaks"}}) {
            auto *column = new QVBoxLayout;
            column->addWidget(m);
            al->addWidget(group(QString::fromLatin1(caption), column), 1);
        }

        // The lambda reads the pager and the page when the button is clicked, not now. It
        // therefore does not matter that this page is added to the pager only after this function
        // has returned.
        connect(ButtonItem7, &QPushButton::clicked, this, kv::system::guard("ButtonItem7Click", [this] {
                    DIYTextToolsAdvOfficePager1->setActivePage(DIYAdvancedSettingsAdvOfficePage1);
                }));
        // Leads to "Import Text" in every case, also when the user came to this page by its tab
        // and not by ButtonItem7.
        connect(DIYAdvancedSettingsBackAdvGlowButton, &QPushButton::clicked, this,
                kv::system::guard("DIYAdvancedSettingsBackAdvGlowButtonClick", [this] {
                    DIYTextToolsAdvOfficePager1->setActivePage(DIYToolImportTextAdvOfficePage);
                }));
    }
}

// Creates the page and, at its end, connects its buttons in three groups by what their handlers
// need. One group includes five buttons of the Wordlist Tools page, so buildDIYWordListPage must
// have run before.
void Form5DIYPart::buildDIYCorpusFilesPage()
{
    // ---- Corpus Files: the corpus file commands, the compare corpus, the texts and their
    // statistics.
    SaveLoadDIYCorpusAdvOfficePage = panel("SaveLoadDIYCorpusAdvOfficePage");
    auto *page = new QHBoxLayout(SaveLoadDIYCorpusAdvOfficePage);
    auto *left = new QVBoxLayout;

    OpenDIYCorpusAdvGlowButton = button("OpenDIYCorpusAdvGlowButton", QStringLiteral("Open DIY Corpus..."), nullptr,
                                        QStringLiteral("Open a saved DIY corpus in place of the current one"));
    AddtoDIYCorpusAdvGlowButton = button("AddtoDIYCorpusAdvGlowButton", QStringLiteral("Add to DIY Corpus..."), nullptr,
                                         QStringLiteral("Add the texts of a saved DIY corpus to this one"));
    SaveDIYCorpusAdvGlowButton = button("SaveDIYCorpusAdvGlowButton", QStringLiteral("Save DIY Corpus..."), nullptr,
                                        QStringLiteral("Save the DIY corpus as a file"));
    auto *files = new QHBoxLayout;
    for (QPushButton *b : {OpenDIYCorpusAdvGlowButton, AddtoDIYCorpusAdvGlowButton, SaveDIYCorpusAdvGlowButton})
        files->addWidget(b);
    files->addStretch(1);
    left->addWidget(group(QStringLiteral("DIY Corpus"), files));

    // The compare buttons share one place; the swap button stands beside the one shown.
    auto *compareRow = named(new QWidget, "DIYCompareCorpusButtonsPanel");
    // compareRow has no layout: its three buttons are its children and are placed by hand. That is
    // how two of them can share one place, but it also means that their sizes and the row's
    // minimum size have to be worked out below.
    DIYOpenCompareCorpusAdvGlowButton27 =
        button("DIYOpenCompareCorpusAdvGlowButton27", QStringLiteral("Open DIY Corpus for Comparing..."), compareRow,
               QStringLiteral("Open a saved DIY corpus as the second DIY corpus"));
    DIYCloseCompareCorpusAdvGlowButton27 =
        button("DIYCloseCompareCorpusAdvGlowButton27", QStringLiteral("Close DIY Compare Corpus"), compareRow,
               QStringLiteral("Close the second DIY corpus"));
    SwapDIYCorporaAdvGlowButton43 = button("SwapDIYCorporaAdvGlowButton43", QStringLiteral("Swap DIY Corpora"),
                                           compareRow, QStringLiteral("Exchange the DIY corpus and the second one"));
    // Ends up as the width of the widest of the three buttons, so the room kept does not depend on
    // which one is visible.
    int wide = 0;
    for (QPushButton *b :
         {DIYOpenCompareCorpusAdvGlowButton27, DIYCloseCompareCorpusAdvGlowButton27, SwapDIYCorporaAdvGlowButton43}) {
        // With no layout to size it, a button would keep the default size of a new widget,
        // whatever its caption needs.
        b->resize(b->sizeHint());
        wide = std::max(wide, b->sizeHint().width());
    }
    // No second corpus is open at the start, so "Open" holds the shared place and "Close" is
    // hidden. This comes before the swap button is placed, as its position depends on which of the
    // two is in view.
    DIYCloseCompareCorpusAdvGlowButton27->hide();
    // Room for the wider button plus 8, but at least 110, then the swap button and 4 more. With a
    // widest button of 200 and a swap button of 120 that makes 208 + 120 + 4 = 332 pixels; if the
    // widest were 90 and the swap button 80, the 110 would count and give 194. A layout sees just
    // this minimum, not the children inside.
    compareRow->setMinimumSize(std::max(110, wide + 8) + SwapDIYCorporaAdvGlowButton43->sizeHint().width() + 4,
                               DIYOpenCompareCorpusAdvGlowButton27->sizeHint().height() + 4);
    placeswapdiycorporabutton();
    auto *compare = new QHBoxLayout;
    compare->addWidget(compareRow);
    compare->addStretch(1);
    left->addWidget(group(QStringLiteral("Second DIY Corpus"), compare));

    // The texts, one at a time.
    auto *textsBox = new QGridLayout;
    // Both labels stay empty until binddiytextlabels ties them to the table of texts, which
    // happens when the page is shown.
    DBText1 = named(new QLabel, "DBText1");
    DBText2 = named(new QLabel, "DBText2");
    for (QLabel *l : {DBText1, DBText2}) {
        // File names and categories can hold characters that look like markup. A label left on
        // automatic detection might then treat them as rich text; this shows them as they are.
        l->setTextFormat(Qt::PlainText);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(260);
        // Lets the user mark and copy the name, though the text cannot be changed here; changes go
        // through the "Edit..." buttons.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    DIYfilenameeditAdvGlowButton27 = button("DIYfilenameeditAdvGlowButton27", QStringLiteral("Edit..."), nullptr,
                                            QStringLiteral("Edit filename for current DIY text"));
    DIYCategoryEditAdvGlowButton33 = button("DIYCategoryEditAdvGlowButton33", QStringLiteral("Edit..."), nullptr,
                                            QStringLiteral("Edit Category for current DIY text"));
    // The numbers do not follow the places: AdvGlowButton15 goes back and AdvGlowButton11 goes
    // forward.
    AdvGlowButton15 = button("AdvGlowButton15", QStringLiteral("<<"), nullptr, QStringLiteral("Previous text"));
    AdvGlowButton11 = button("AdvGlowButton11", QStringLiteral(">>"), nullptr, QStringLiteral("Next text"));
    textsBox->addWidget(new QLabel(QStringLiteral("Filename:")), 0, 0);
    textsBox->addWidget(DBText1, 0, 1);
    textsBox->addWidget(DIYfilenameeditAdvGlowButton27, 0, 2);
    textsBox->addWidget(new QLabel(QStringLiteral("Category:")), 1, 0);
    textsBox->addWidget(DBText2, 1, 1);
    textsBox->addWidget(DIYCategoryEditAdvGlowButton33, 1, 2);
    auto *walk = new QHBoxLayout;
    walk->addWidget(AdvGlowButton15);
    walk->addWidget(AdvGlowButton11);
    walk->addStretch(1);
    textsBox->addLayout(walk, 2, 1);
    textsBox->setColumnStretch(1, 1);
    left->addWidget(group(QStringLiteral("Texts"), textsBox));

    DIYCorpusFilesShowListAdvGlowButton26 =
        button("DIYCorpusFilesShowListAdvGlowButton26", QStringLiteral("Files && Statistics"), nullptr,
               QStringLiteral("List the texts of the DIY corpus with their statistics"));
    auto *stats = new QHBoxLayout;
    stats->addWidget(DIYCorpusFilesShowListAdvGlowButton26);
    stats->addStretch(1);
    left->addWidget(group(QStringLiteral("Statistics"), stats));

    // The research tools on the current text and its category.
    DIYWordListGetKeyWordsPerTextAdvGlowButton =
        button("DIYWordListGetKeyWordsPerTextAdvGlowButton", QStringLiteral("Keywords for this Text"), nullptr,
               QStringLiteral("Keywords of the current text against the reference corpus"));
    DIYWordListGetKeyWordsPerCategoryAdvGlowButton =
        button("DIYWordListGetKeyWordsPerCategoryAdvGlowButton", QStringLiteral("Keywords for Category"), nullptr,
               QStringLiteral("Keywords of the current text's category against the reference corpus"));
    DIYWordListGetWordListStatsPerTextAdvGlowButton =
        button("DIYWordListGetWordListStatsPerTextAdvGlowButton", QStringLiteral("Wordlist Stats for this Text"));
    DIYWordListGetWordListStatsPerCategoryAdvGlowButton =
        button("DIYWordListGetWordListStatsPerCategoryAdvGlowButton", QStringLiteral("Wordlist Stats for Category"));
    HighlightMWUinTextAdvglowbutton =
        button("HighlightMWUinTextAdvglowbutton", QStringLiteral("Highlight MWUs in Current Text"), nullptr,
               QStringLiteral("The multi-word units of the current text, sentence by sentence"));
    auto *textTools = new QGridLayout;
    textTools->addWidget(DIYWordListGetKeyWordsPerTextAdvGlowButton, 0, 0);
    textTools->addWidget(DIYWordListGetKeyWordsPerCategoryAdvGlowButton, 0, 1);
    textTools->addWidget(DIYWordListGetWordListStatsPerTextAdvGlowButton, 1, 0);
    textTools->addWidget(DIYWordListGetWordListStatsPerCategoryAdvGlowButton, 1, 1);
    textTools->addWidget(HighlightMWUinTextAdvglowbutton, 2, 0);
    // Column 2 holds nothing; it takes the spare width so that the buttons in columns 0 and 1 are
    // not pulled wide.
    textTools->setColumnStretch(2, 1);
    left->addStretch(1);
    page->addLayout(left);
    // Beside the texts, so that the page keeps its height.
    auto *right = new QVBoxLayout;
    right->addWidget(group(QStringLiteral("Compare Text or Category"), textTools));
    right->addStretch(1);
    page->addLayout(right);
    page->addStretch(1);

    // For handlers that need no argument: the button, the name given to guard and the member
    // function to call. A further button of this kind needs just a row here. Those whose handler
    // must know the button pressed are connected in the loops after it.
    const struct {
        QPushButton *button;
        const char *where;
        void (Form5DIYPart::*handler)();
    } handlers[] = {
        {SaveDIYCorpusAdvGlowButton, "SaveDIYCorpusAdvGlowButtonClick", &Form5DIYPart::SaveDIYCorpusAdvGlowButtonClick},
        {SwapDIYCorporaAdvGlowButton43, "SwapDIYCorporaAdvGlowButton43Click",
         &Form5DIYPart::SwapDIYCorporaAdvGlowButton43Click},
        {DIYCloseCompareCorpusAdvGlowButton27, "DIYCloseCompareCorpusAdvGlowButton27Click",
         &Form5DIYPart::DIYCloseCompareCorpusAdvGlowButton27Click},
        {AdvGlowButton11, "AdvGlowButton11Click", &Form5DIYPart::AdvGlowButton11Click},
        {AdvGlowButton15, "AdvGlowButton15Click", &Form5DIYPart::AdvGlowButton15Click},
        {DIYfilenameeditAdvGlowButton27, "DIYfilenameeditAdvGlowButton27Click",
         &Form5DIYPart::DIYfilenameeditAdvGlowButton27Click},
        {DIYCategoryEditAdvGlowButton33, "DIYCategoryEditAdvGlowButton33Click",
         &Form5DIYPart::DIYCategoryEditAdvGlowButton33Click},
        {DIYCorpusFilesShowListAdvGlowButton26, "DIYCorpusFilesShowListAdvGlowButton26Click",
         &Form5DIYPart::DIYCorpusFilesShowListAdvGlowButton26Click},
    };
    // The member function pointer is copied into the lambda, because the table and h are gone when
    // this function returns. The names are string literals and last for the whole run.
    for (const auto &h : handlers)
        connect(h.button, &QPushButton::clicked, this,
                kv::system::guard(h.where, [this, handler = h.handler] { (this->*handler)(); }));
    // Ten buttons share one handler: five made by buildDIYWordListPage for the whole corpus and
    // five made above for the current text or its category. The button is the handler's sole clue
    // to the tool and the range of texts wanted.
    for (QPushButton *b :
         {DIYWordListGetKeyWordsAdvGlowButton, DIYWordListGetKeyKeyWordsAdvGlowButton, DIYKeyAssociatesAdvGlowButton,
          DIYWordListGetWordListStatsAdvGlowButton, DIYGetMIScoresAdvGlowButton,
          DIYWordListGetKeyWordsPerTextAdvGlowButton, DIYWordListGetKeyWordsPerCategoryAdvGlowButton,
          DIYWordListGetWordListStatsPerTextAdvGlowButton, DIYWordListGetWordListStatsPerCategoryAdvGlowButton,
          HighlightMWUinTextAdvglowbutton})
        connect(b, &QPushButton::clicked, this,
                kv::system::guard("DIYWordListGetKeyWordsAdvGlowButtonClick",
                                  [this, b] { DIYWordListGetKeyWordsAdvGlowButtonClick(b); }));
    // Opening, adding and opening for comparison run through one handler, which learns from the
    // button what is to become of the chosen corpus.
    for (QPushButton *b :
         {OpenDIYCorpusAdvGlowButton, AddtoDIYCorpusAdvGlowButton, DIYOpenCompareCorpusAdvGlowButton27})
        connect(b, &QPushButton::clicked, this, kv::system::guard("OpenDIYCorpusAdvGlowButtonClick", [this, b] {
                    OpenDIYCorpusAdvGlowButtonClick(b);
                }));

    // Runs at each show of the page. The swap button is placed anew, as sizes measured while the
    // window was being built may no longer hold once fonts and styles are applied. The binding
    // does its work once and returns at once after that.
    SaveLoadDIYCorpusAdvOfficePage->installEventFilter(new ShowWatcher(SaveLoadDIYCorpusAdvOfficePage, [this] {
        placeswapdiycorporabutton();
        binddiytextlabels();
    }));
}

// Ties the two labels to the current record of the table of texts, once in the life of the page.
// From then on the watcher keeps them up to date and nothing has to call this again.
void Form5DIYPart::binddiytextlabels()
{
    // While Form2 does not exist the flag is left alone, so the next show of the page tries again.
    // Once the labels are bound, a second watcher would just do the same work twice.
    if (!Form2 || diytextlabelsbound)
        return;
    diytextlabelsbound = true;
    // Each label is paired with the name of the field it shows. The watcher fills both as soon as
    // it is created, so DBText1 and DBText2 show the current text without waiting for a move.
    auto *watcher = new DBTextWatcher(Form2->DIYCorpusTextsClientDataSet1, {{DBText1, QStringLiteral("filename")},
                                                                            {DBText2, QStringLiteral("textcategory")}});
    // Nothing else owns the watcher, so it is deleted when the page goes. The labels may already
    // be gone by then, which does no harm: the watcher's destructor touches the table and not the
    // labels, and the table only if it still exists.
    QObject::connect(SaveLoadDIYCorpusAdvOfficePage, &QObject::destroyed, [watcher] { delete watcher; });
}
