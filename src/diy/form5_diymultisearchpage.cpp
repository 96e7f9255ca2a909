// The DIY multiple search's page: the node slider and its labels, the saved word list's moves,
// "Use _ phrases", the clear buttons, the symbol question, the comparison's start, the copy of a
// server word list into the boxes, and the DIY pager's rule for the buttons that need the server.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "multisearchcheck.h"

#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>

// Keeps the five word boxes, their panels, the node slider and the one saved-list panel of the
// multiple search in step, and starts the comparison. Boxes count from 1 to 5 in arguments and
// from 0 to 4 in the arrays, so code that crosses over subtracts or adds one. The place of the
// saved list is read from its panel's parent widget, and the edit in that box is hidden while the
// list stands there. A comparison passes its checks first, then either runs here through the left
// button's handler or goes to the request machine.
std::array<kv::ui::AdvEdit *, 5> Form5DIYPart::diymultisearchedits() const
{
    return {DIYMultiSearchAdvEdit1, DIYMultiSearchAdvEdit2, DIYMultiSearchAdvEdit3, DIYMultiSearchAdvEdit4,
            DIYMultiSearchAdvEdit5};
}

// Same order as diymultisearchedits(): movesavedwordlist uses one index for a panel here and the
// edit that belongs to it, so both lists must change together.
std::array<QWidget *, 5> Form5DIYPart::diymultisearchpanels() const
{
    return {AdvSmoothPanel96, AdvSmoothPanel97, AdvSmoothPanel98, AdvSmoothPanel99, AdvSmoothPanel100};
}

// Finds the box from the panel's current parent, not from a stored number. Without a panel, or
// with a parent outside the five, the answer is 1, so callers can use the result minus one as an
// index.
int Form5DIYPart::savedwordlistbox() const
{
    const std::array<QWidget *, 5> panels = diymultisearchpanels();
    for (int n = 0; n < 5; ++n)
        if (SavedWordlistforDIYPanel && panels[std::size_t(n)] &&
            SavedWordlistforDIYPanel->parentWidget() == panels[std::size_t(n)])
            return n + 1;
    return 1;
}

// ---- the node and the boxes

void Form5DIYPart::DIYMultiSearchAdvTrackBar1Change()
{
    const int node = DIYMultiSearchAdvTrackBar1->value();
    const std::array<QString, 5> captions = kv::search::multisearchboxlabels(node);
    QLabel *labels[] = {DIYMultiSearchLabel1, DIYMultiSearchLabel2, DIYMultiSearchLabel3, DIYMultiSearchLabel4,
                        DIYMultiSearchLabel5};
    for (int n = 0; n < 5; ++n) {
        QLabel *l = labels[n];
        if (!l)
            continue;
        l->setText(captions[std::size_t(n)]);
        QFont f = l->font();
        // Set for every label, so the former node loses its bold: with node 3 only n = 2 gives
        // true.
        f.setBold(n + 1 == node);
        l->setFont(f);
    }
}

void Form5DIYPart::DIYMultiSearchAdvEdit1Change()
{
    // A changed box makes the server's node advice stale.
    DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(false);
    DIYMultiClickAgainLabel33->hide();
    DIYMultiSearchHintLabel->clear();
}

void Form5DIYPart::DIYMultiOptimizeNodeAdvGlowButton34Click()
{
    // Disabled before the slider moves, so one piece of advice is applied once. A tag of zero or
    // less holds no node, and the slider stays where it is.
    DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(false);
    DIYMultiSearchHintLabel->setText(QStringLiteral(" "));
    if (DIYMultiOptimizeNodeAdvGlowButton34Tag > 0)
        DIYMultiSearchAdvTrackBar1->setValue(DIYMultiOptimizeNodeAdvGlowButton34Tag);
}

// ---- the saved word list

void Form5DIYPart::movesavedwordlist(int tobox)
{
    // tobox must be 1 to 5, since it is used as an index without a check.
    const std::array<QWidget *, 5> panels = diymultisearchpanels();
    const std::array<kv::ui::AdvEdit *, 5> edits = diymultisearchedits();
    const int from = savedwordlistbox();
    // Read before setParent, which hides a widget in Qt. isHidden tells whether the panel itself
    // was hidden, so a panel on a page that is not in front still counts as shown.
    const bool shown = !SavedWordlistforDIYPanel->isHidden();
    // The old box's edit returns before the new one's is hidden. If both are the same box, this
    // order leaves the edit hidden under the list.
    edits[std::size_t(from - 1)]->show();
    QWidget *target = panels[std::size_t(tobox - 1)];
    SavedWordlistforDIYPanel->setParent(target);
    target->layout()->addWidget(SavedWordlistforDIYPanel);
    SavedWordlistforDIYPanel->setVisible(shown);
    edits[std::size_t(tobox - 1)]->hide();
    SavedWordlistLabelTag = tobox;
    SavedWordlistforDIYPanel->update();
}

void Form5DIYPart::SavedWordlistforDIYDownAdvGlowButtonClick()
{
    // Wraps downwards: box 2 gives 3, and box 5 gives 5 % 5 + 1 = 1.
    movesavedwordlist(savedwordlistbox() % 5 + 1);
}

void Form5DIYPart::SavedWordlistforDIYUpAdvGlowButtonClick()
{
    // Adding 3 steps back by one without going negative: box 3 gives 6 % 5 + 1 = 2, and box 1
    // gives 4 % 5 + 1 = 5.
    movesavedwordlist((savedwordlistbox() + 3) % 5 + 1);
}

void Form5DIYPart::AdvGlowButton39Click()
{
    SavedWordlistforDIYPanel->hide();
    SavedWordlistLabel->clear();
    SavedWordlistLabel->setToolTip(QString());
    // Goes through all five edits, so the one the list had replaced comes back whichever box it
    // was.
    for (kv::ui::AdvEdit *e : diymultisearchedits())
        if (e->isHidden())
            e->show();
}

// ---- options

void Form5DIYPart::UsemixedphrasequeryCheckBox1Click()
{
    // Phrases are searched from box 1 alone, as typed.
    const bool on = UsemixedphrasequeryCheckBox1->isChecked();
    const std::array<kv::ui::AdvEdit *, 5> edits = diymultisearchedits();
    // edits[0] is left out because box 1 stays usable for the phrases.
    for (QWidget *c : std::initializer_list<QWidget *>{
             SavedWordlistforDIYUpAdvGlowButton, SavedWordlistforDIYDownAdvGlowButton, edits[1], edits[2], edits[3],
             edits[4], DIYMultiSearchAdvTrackBar1, DIYMultiSearchNoGapsCheckBox1, DIYUseWildCardsCheckItem9,
             DIYMultiOrderedListiCheckItem16})
        c->setEnabled(!on);
    if (on) {
        // The node must point at box 1, the only one still searched. Unticking enables the slider
        // again but does not bring back the earlier node.
        DIYMultiSearchAdvTrackBar1->setValue(1);
        DIYMultiOptimizeNodeAdvGlowButton34->setEnabled(false);
    }
}

// ---- clearing

void Form5DIYPart::AdvGlowButton28Click(int box)
{
    // box must be 1 to 5; the index is not checked.
    diymultisearchedits()[std::size_t(box - 1)]->clear();
}

void Form5DIYPart::AdvGlowButton35Click()
{
    for (kv::ui::AdvEdit *e : diymultisearchedits())
        e->clear();
    // Back to an ordered search with gaps allowed and box 1 as node. The wildcard and phrase ticks
    // keep their state.
    DIYMultiOrderedListiCheckItem16->setChecked(true);
    DIYMultiSearchNoGapsCheckBox1->setChecked(false);
    DIYMultiSearchAdvTrackBar1->setValue(1);
}

// ---- the runs

bool Form5DIYPart::diymultisearchsymbolsaccepted()
{
    if (UsemixedphrasequeryCheckBox1->isChecked())
        return true;
    // Six places for five boxes: the last text stays empty here.
    std::array<QString, 6> texts;
    const std::array<kv::ui::AdvEdit *, 5> edits = diymultisearchedits();
    for (std::size_t i = 0; i < edits.size(); ++i)
        texts[i] = edits[i]->text();
    const bool wildcards = DIYUseWildCardsCheckItem9->isChecked();
    const unsigned mask = kv::search::multisearchsymbolmask(texts, wildcards);
    if (mask == 0)
        return true;
    // Only a Yes lets the search go on; any other answer stops it.
    return kv::ui::messageBox(kv::search::multisearchsymbolquestion(mask, wildcards), kv::ui::MsgType::Confirmation,
                              kv::ui::Yes | kv::ui::No, {}, kv::ui::No) == kv::ui::Yes;
}

void Form5DIYPart::DIYMultiCompareAdvGlowButtonClick()
{
    TForm5 &w = form();
    if (diyrunning)
        return;
    const int reference = askreferencecorpus();
    // Answer 3 leaves without a word, while 0 explains what is needed. Of the rest, only 1 with a
    // live connection goes to the server.
    if (reference == 3)
        return;
    if (reference == 0) {
        kv::ui::messageBox(
            QStringLiteral("Connect to the Kvo Server or open a previously saved DIY corpus for comparing."),
            kv::ui::MsgType::Information, kv::ui::Ok, QStringLiteral("No Reference Corpus"));
        return;
    }
    const bool online = ConnectionStatus != 255 && reference == 1;
    if (online && multisearchboxesinvalid(true))
        return;
    if (!diymultisearchsymbolsaccepted())
        return;
    w.clearlinefilters();
    // The compare button as sender makes that handler search side 1 and then side 2.
    if (!online) {
        DIYMultiSendtoLeftAdvGlowButtonClick(DIYMultiCompareAdvGlowButton);
        return;
    }
    // Side B comes from the server first; the state machine then searches the DIY corpus for A.
    DIYMultiCompareAdvGlowButton->setEnabled(false);
    // The step and the jump flag are set before the machine starts.
    lastsearchbutton = lsmDIYMultiSearchCompareWithOnlineCorpusStep1Go;
    jumptodualscreennext = true;
    startrequestmachine();
}

// ---- a server word list for the boxes

void Form5DIYPart::CopyWordlistforDIYSearchAdvGlowButton33Click()
{
    // Comes before the checks, so the boxes are emptied even when no list is then copied.
    AdvGlowButton35Click();
    if (performinglookup)
        return;
    // Without a chosen list there is nothing to fetch.
    kv::dataset::DataSet &lists = Form2->WordListsClientDataSet;
    if (!lists.isOpen() || lists.isEmpty())
        return;
    copywordlistfordiy();
    ResearchToolsAdvOfficePager1->setActivePage(DIYTextToolsOfficePage1);
    kv::dataset::DataSet &lexicon = Form2->DIYCorpusWordsClientDataSet1;
    // The search page needs a loaded lexicon; without one the user lands on the import page first.
    DIYTextToolsAdvOfficePager1->setActivePage(lexicon.isOpen() && !lexicon.isEmpty() ? DIYTextMultiSearchAdvOfficePage1
                                                                                      : DIYToolImportTextAdvOfficePage);
}

// ---- the pager's rule

void Form5DIYPart::DIYTextToolsAdvOfficePager1Changing(int, int to)
{
    // Judged by the page about to open, so its buttons are right before it is seen.
    const QWidget *page = DIYTextToolsAdvOfficePager1->page(to);
    if (!page)
        return;
    const bool online = ConnectionStatus != 255;
    if (page == DIYTextToolWordListAdvOfficePage)
        enablediywordlisttools();
    if (page == DIYTextToolWordListAdvOfficePage || page == SaveLoadDIYCorpusAdvOfficePage) {
        enablediyservertools(online);
    } else if (page == DIYClustersAdvOfficePage && RefCorpusClusterMatchSingleCategoryCheckItem9) {
        RefCorpusClusterMatchSingleCategoryCheckItem9->setEnabled(online);
        // Offline the tick is removed as well, so a disabled option cannot stay chosen. It does
        // not return with the connection.
        if (!online)
            RefCorpusClusterMatchSingleCategoryCheckItem9->setChecked(false);
    }
}
