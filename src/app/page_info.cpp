// The Corpus Info. and Text Info. pages.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"
#include "textinfo.h"

#include "dataset/datasetmodel.h"
#include "ui/pager.h"

#include <QGridLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>

#include "system/guard.h"

#include <QPushButton>

using namespace kv::form;

// Builds the bar, the corpus label and two side-by-side panels, but writes no corpus data: the
// labels stay empty until a corpus is shown. CorpusInfoTab has no parent yet, so the caller has to
// place it.
void TForm5::buildCorpusInfoPage()
{
    // ---- Corpus information
    CorpusInfoTab = panel("CorpusInfoTab");
    {
        CorpusInfoTopPanel = topBar("CorpusInfoTopPanel");
        MainCorpusWebsiteLinkButton = button("MainCorpusWebsiteLinkButton", QStringLiteral("Open website..."));
        barLayout(CorpusInfoTopPanel)->addWidget(MainCorpusWebsiteLinkButton);
        barLayout(CorpusInfoTopPanel)->addStretch(1);
        auto *l = pageLayout(CorpusInfoTab, CorpusInfoTopPanel);
        auto *row = new QHBoxLayout;
        CurrentCorpusHTMLStaticText1 = named(new kv::ui::MiniHtmlLabel, "CurrentCorpusHTMLStaticText1");
        l->addWidget(CurrentCorpusHTMLStaticText1);
        AdvSmoothPanel3 = panel("AdvSmoothPanel3");
        CompareCorpusInfoAdvSmoothPanel18 = panel("CompareCorpusInfoAdvSmoothPanel18");
        CurrentCorpusTotalSizeLabel = named(new QLabel, "CurrentCorpusTotalSizeLabel");
        CompareCorpusTotalSizeLabel = named(new QLabel, "CompareCorpusTotalSizeLabel");
        // Placed over the compare panel by the drawing, which shows it with the panel.
        OpenCompareCorpusWebsitelinkButton =
            button("OpenCompareCorpusWebsitelinkButton", QStringLiteral("Open website..."), CorpusInfoTopPanel);
        // This button is a child of the bar but not part of its layout, so nothing else gives it a
        // size. Its x stays 0 until it is placed over the compare panel.
        OpenCompareCorpusWebsitelinkButton->adjustSize();
        // topBar() fixes the height at 40, so y is (40 - 28) / 2 = 6, which centres a button 28
        // high.
        OpenCompareCorpusWebsitelinkButton->move(0, (CorpusInfoTopPanel->height() - 28) / 2);
        OpenCompareCorpusWebsitelinkButton->hide();
        const QString hint =
            QStringLiteral("Open the website associated with this corpus (typically an external website)");
        MainCorpusWebsiteLinkButton->setToolTip(hint);
        OpenCompareCorpusWebsitelinkButton->setToolTip(hint);
        QObject::connect(
            MainCorpusWebsiteLinkButton, &QPushButton::clicked, this,
            kv::system::guard("MainCorpusWebsiteLinkButtonClick", [this] { MainCorpusWebsiteLinkButtonClick(); }));
        QObject::connect(OpenCompareCorpusWebsitelinkButton, &QPushButton::clicked, this,
                         kv::system::guard("OpenCompareCorpusWebsitelinkButtonClick",
                                           [this] { OpenCompareCorpusWebsitelinkButtonClick(); }));
        // Dresses both sides alike, pairing each panel with its size label. The equal stretch of 1
        // gives the panels the same share of the row when both are visible.
        for (auto [w, size] : {std::pair{AdvSmoothPanel3, CurrentCorpusTotalSizeLabel},
                               std::pair{CompareCorpusInfoAdvSmoothPanel18, CompareCorpusTotalSizeLabel}}) {
            auto *pl = new QVBoxLayout(w);
            pl->setContentsMargins(0, 0, 0, 0);
            size->setContentsMargins(8, 4, 8, 4);
            pl->addWidget(size);
            row->addWidget(w, 1);
        }
        // A hidden widget takes no room in a layout, so the main corpus has the full width until
        // the compare panel is shown.
        CompareCorpusInfoAdvSmoothPanel18->hide();
        // Adding the row makes its panels children of the page. The stretch gives them the height
        // left below the bar and the corpus label.
        l->addLayout(row, 1);
    }
}

// Builds a pager with two pages, Information and Metadata, and leaves them without content. No
// signals are connected here, so the Up, Down and website buttons need their handlers attached
// separately. Run it before anything writes to these members.
void TForm5::buildTextInfoPage()
{
    // ---- Text information
    TextInfoTab = panel("TextInfoTab");
    {
        TextInfoTopPanel = topBar("TextInfoTopPanel");
        ScrollCurrentCardUpButton = button("ScrollCurrentCardUpButton", QStringLiteral("Up"));
        ScrollCurrentCardDownButton = button("ScrollCurrentCardDownButton", QStringLiteral("Down"));
        barLayout(TextInfoTopPanel)->addWidget(ScrollCurrentCardUpButton);
        barLayout(TextInfoTopPanel)->addWidget(ScrollCurrentCardDownButton);
        barLayout(TextInfoTopPanel)->addStretch(1);
        auto *l = pageLayout(TextInfoTab, TextInfoTopPanel);
        TextInfoTabAdvOfficePager1 = named(new kv::ui::Pager, "TextInfoTabAdvOfficePager1");
        l->addWidget(TextInfoTabAdvOfficePager1, 1);

        // Information: the card and where it stands in its text on the left, the text's details
        // and header on the right.
        TextInformationTab = panel("TextInformationTab");
        {
            auto *row = new QHBoxLayout(TextInformationTab);
            auto *left = new QVBoxLayout;
            // The left and right halves both have stretch 1 and so share the width evenly.
            row->addLayout(left, 1);
            TextInfoCardPanel = panel("TextInfoCardPanel");
            auto *card = new QVBoxLayout(TextInfoCardPanel);
            card->setContentsMargins(0, 0, 0, 0);
            // The expanded card, on white in a sunken frame, scrolled when longer than the panel.
            auto *cardScroll = new QScrollArea;
            cardScroll->setObjectName(QStringLiteral("HTMLabel1Scroll"));
            // Lets the label follow the width of the scroll area, so its text wraps to fit and a
            // long card scrolls downwards. The header label further down relies on the same
            // setting.
            cardScroll->setWidgetResizable(true);
            cardScroll->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            cardScroll->setLineWidth(1);
            HTMLabel1 = named(new kv::ui::MiniHtmlLabel, "HTMLabel1");
            HTMLabel1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            HTMLabel1->setWordWrap(true);
            HTMLabel1->setContentsMargins(8, 8, 8, 8);
            HTMLabel1->setAutoFillBackground(true);
            // palette() gives a read-only reference, so a copy is changed and set back. The white
            // shows only because the label fills its own background, as switched on above.
            QPalette white = HTMLabel1->palette();
            white.setColor(QPalette::Window, Qt::white);
            HTMLabel1->setPalette(white);
            // The scroll area takes ownership of the label, so HTMLabel1 is valid only as long as
            // the scroll area exists.
            cardScroll->setWidget(HTMLabel1);
            card->addWidget(cardScroll, 1);
            left->addWidget(TextInfoCardPanel, 1);
            auto *bars = new QGridLayout;
            bars->addWidget(new QLabel(QStringLiteral("Card opened at:")), 0, 0);
            TextInfoStartingPositionAdvSmoothProgressBar =
                named(new QProgressBar, "TextInfoStartingPositionAdvSmoothProgressBar");
            // By its tooltip the bar is longest at the start of the text, so 100 stands for the
            // beginning. Code that sets the value has to count down as the sentence lies further
            // on.
            TextInfoStartingPositionAdvSmoothProgressBar->setRange(0, 100);
            TextInfoStartingPositionAdvSmoothProgressBar->setValue(0);
            TextInfoStartingPositionAdvSmoothProgressBar->setTextVisible(false);
            TextInfoStartingPositionAdvSmoothProgressBar->setToolTip(QStringLiteral(
                "Where the card's sentence stands in its text: the longer the bar, the nearer the start"));
            bars->addWidget(TextInfoStartingPositionAdvSmoothProgressBar, 0, 1);
            bars->addWidget(new QLabel(QStringLiteral("Now showing:")), 1, 0);
            TextInfoCurrentPositionAdvTrackBar =
                named(new QSlider(Qt::Horizontal), "TextInfoCurrentPositionAdvTrackBar");
            // Uses the same 0 to 100 scale as the bar above, so positions have to be scaled to the
            // length of the text first.
            TextInfoCurrentPositionAdvTrackBar->setRange(0, 100);
            TextInfoCurrentPositionAdvTrackBar->setEnabled(false); // it shows the position; it does not move the card
            TextInfoCurrentPositionAdvTrackBar->setToolTip(
                QStringLiteral("Where the middle sentence of the card stands in its text"));
            bars->addWidget(TextInfoCurrentPositionAdvTrackBar, 1, 1);
            // Only the second column grows, so the captions keep their natural width and the two
            // indicators line up at both ends.
            bars->setColumnStretch(1, 1);
            left->addLayout(bars);

            auto *right = new QVBoxLayout;
            row->addLayout(right, 1);
            TextInfoAdvStringGrid1 = stringGrid("TextInfoAdvStringGrid1");
            // The header list decides the number of rows and their order. Row r belongs to
            // headers[r], so code that fills the values in column 1 has to follow the same order.
            const QStringList &headers = kv::search::textinforowheaders();
            TextInfoAdvStringGrid1->setColumnCount(2);
            TextInfoAdvStringGrid1->setRowCount(int(headers.size()));
            TextInfoAdvStringGrid1->horizontalHeader()->setVisible(false);
            for (int r = 0; r < headers.size(); ++r) {
                // The grid's cell methods take the column first, then the row: (0, r) is the
                // header cell of row r.
                TextInfoAdvStringGrid1->setCellText(0, r, headers[r]);
                TextInfoAdvStringGrid1->setCellBold(0, r, true);
            }
            // The long dimension headers wrap in a header column of fixed width.
            TextInfoAdvStringGrid1->setWordWrap(true);
            TextInfoAdvStringGrid1->setColumnWidth(0, 260);
            // Must come after the texts, the bold type, the wrapping and the width of 260, since
            // all of them affect how many lines a header needs. Values written to column 1 later
            // are not counted, so long ones need another fit.
            TextInfoAdvStringGrid1->fitRowHeights();
            // Column 1 takes the width that the fixed header column leaves. This works although
            // the horizontal header is hidden, because it still manages the column sizes.
            TextInfoAdvStringGrid1->horizontalHeader()->setStretchLastSection(true);
            TextInfoAdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
            right->addWidget(TextInfoAdvStringGrid1, 3);
            OpenTextWebsiteAdvGlowButton =
                button("OpenTextWebsiteAdvGlowButton", QStringLiteral("Open website..."), nullptr,
                       QStringLiteral("Open the web page this text was taken from"));
            // Disabled from the start, as no text has been chosen yet and there is no page to
            // open.
            OpenTextWebsiteAdvGlowButton->setEnabled(false);
            right->addWidget(OpenTextWebsiteAdvGlowButton, 0, Qt::AlignLeft);
            auto *headerScroll = new QScrollArea;
            headerScroll->setWidgetResizable(true);
            headerScroll->setFrameShape(QFrame::StyledPanel);
            CorpusTextHeaderHTMLabel = named(new kv::ui::MiniHtmlLabel, "CorpusTextHeaderHTMLabel");
            CorpusTextHeaderHTMLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            CorpusTextHeaderHTMLabel->setWordWrap(true);
            CorpusTextHeaderHTMLabel->setContentsMargins(6, 6, 6, 6);
            headerScroll->setWidget(CorpusTextHeaderHTMLabel);
            // Shares the spare height 3 to 2 with the table above: of 500 free pixels the table
            // gets about 300 and the header 200, unless a minimum size prevents it.
            right->addWidget(headerScroll, 2);
        }
        // Added before Metadata, which makes Information the first page of the pager.
        TextInfoTabAdvOfficePager1->addPage(TextInformationTab, QStringLiteral("Information"));

        // Metadata: every field the server keeps on the text, as its table comes.
        MetadataTab = panel("MetadataTab");
        {
            auto *ml = new QVBoxLayout(MetadataTab);
            DBAdvGrid4 = named(new QTableView, "DBAdvGrid4");
            DBAdvGrid4->verticalHeader()->setVisible(false);
            DBAdvGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
            DBAdvGrid4->setAlternatingRowColors(true);
            DBAdvGrid4->horizontalHeader()->setStretchLastSection(true);
            // The form owns the model; setModel() does not pass ownership to the table. No data
            // set is attached here, so the table has nothing to show until one is given to the
            // model.
            GeneralPurposeModel = new kv::dataset::DataSetModel(this);
            DBAdvGrid4->setModel(GeneralPurposeModel);
            ml->addWidget(DBAdvGrid4, 1);
        }
        TextInfoTabAdvOfficePager1->addPage(MetadataTab, QStringLiteral("Metadata"));
    }
}
