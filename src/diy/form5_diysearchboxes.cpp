// The DIY text tools' search boxes beside the single box's own search: the pager's change and
// the multiple search's line runs.

#include "KovarenMainSearchScreenUnit5.h"
#include "diyquery.h"

#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <exception>

// Turns the multiple search's boxes and ticks into a query, and runs its buttons as one or two
// passes of diyconcordance. Each click shows the progress page, switches the run on with
// startprocess, searches, switches it off again and hands the outcome to enddiysearchclick. The
// sender alone decides the side, the second pass and whether the result is a tool's table. The
// pager's change only adjusts the right button and the focus.
kv::diy::DIYQuery Form5DIYPart::resolvediymultisearch(const kv::diy::DIYLexicon &lexicon, bool usecomparecorpus,
                                                      bool frequencies, QString &display)
{
    // A missing check box counts as not ticked.
    auto ticked = [](const QCheckBox *c) { return c && c->isChecked(); };
    kv::diy::DIYMultiSearchBoxes boxes = diymultisearchboxes();
    kv::diy::DIYSearchOptions options;
    options.usewildcards = ticked(DIYUseWildCardsCheckItem9);
    options.orderedlist = ticked(DIYMultiOrderedListiCheckItem16);
    options.nogaps = ticked(DIYMultiSearchNoGapsCheckBox1);
    options.usephrases = ticked(UsemixedphrasequeryCheckBox1);
    options.frequencies = frequencies;

    // A saved list without a name or words is not searched.
    const kv::diy::DIYMultiSearchDisplay shown = kv::diy::multisearchdisplaytext(boxes, options.usephrases);
    // The label's tag and the boxes take the same number, so the text shown and the query agree on
    // whether a saved list takes part.
    SavedWordlistLabelTag = shown.savedbox;
    boxes.savedbox = shown.savedbox;
    display = shown.text;
    kv::diy::DIYQuery query = kv::diy::resolvemultisearch(lexicon, boxes, options, usecomparecorpus);
    if (kv::diy::diyboxerrorsreported(query) && DIYMultiSearchHintLabel) {
        DIYMultiSearchHintLabel->setText(kv::diy::reportboxerrors(query, boxes));
        DIYMultiSearchHintLabel->show();
    }
    return query;
}

void Form5DIYPart::DIYMultiSendtoLeftAdvGlowButtonClick(QObject *Sender)
{
    TForm5 &w = form();
    // A running search is tested first, so no symbol question appears during one.
    if (diyrunning || !diymultisearchsymbolsaccepted())
        return;
    const bool right = Sender == DIYMultiSendtoRightAdvGlowButton;
    const bool compare = Sender == DIYMultiCompareAdvGlowButton;
    const bool tool = Sender == DIYMultiSearchFrequenciesAdvGlowButton || Sender == DIYMultiSearchPlotsAdvGlowButton;
    w.clearlinefilters();
    showdiysearchprogress();
    startprocess();
    bool ok = false;
    QString failure;
    try {
        ok = diyconcordance(QString(), right ? 2 : 1, false, Sender);
        // Side 2 is searched only if side 1 succeeded and the program is not closing.
        if (compare && ok && !applicationisclosing) {
            ProgressTabLabel->setText(QStringLiteral("Finding matches for node word(s)."));
            ProgressTabAdvSmoothProgressBar2->setValue(0);
            ok = diyconcordance(QString(), 2, true, Sender);
        }
    } catch (...) {
        // Ends as a run that found nothing, with one message, never on "Progress".
        failure = kv::system::reportfailure("diyconcordance", std::current_exception());
        ok = false;
    }
    // Reached after an exception too, since the catch above does not pass it on.
    stopprocess();
    if (right || compare) {
        jumptodualscreennext = true;
        w.setcomparelayout(false);
    }
    // A tool's table stands on the Search page's history side.
    enddiysearchclick(ok && !tool, failure);
}

void Form5DIYPart::DIYTextToolsAdvOfficePager1Change()
{
    if (DIYTextToolsAdvOfficePager1->activePage() == DIYTextMultiSearchAdvOfficePage1) {
        // Side B's lines are offered beside side A's only.
        DIYMultiSendtoRightAdvGlowButton->setEnabled(leftallfeatures[0] + leftfilterfeatures[0] > 0);
        return;
    }
    if (DIYTextToolsAdvOfficePager1->activePage() != DIYTextToolWordListAdvOfficePage || !DIYSearchAdvEdit3)
        return;
    // Focus moves only on the word list page. Selected text is kept, so typing replaces it;
    // otherwise the cursor goes to the end.
    DIYSearchAdvEdit3->setFocus();
    if (!DIYSearchAdvEdit3->hasSelectedText())
        DIYSearchAdvEdit3->end(false);
}
