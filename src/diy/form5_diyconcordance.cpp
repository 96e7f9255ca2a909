// The DIY corpus's own concordance: the single box's search and compare, and the run that walks
// the corpus on the Progress page and fills a side's line table.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checkdiyconcsamplesizeunit.h"
#include "diyconcordance.h"
#include "diywordlistindex.h"

#include "dataset/builtinpackets.h"
#include "querysyntax.h"
#include "system/guard.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <exception>
#include <functional>

using kv::dataset::DataSet;

namespace {

QString toomanymatches()
{
    return kv::diy::diytoomanymatchestext();
}

// Throws away the side's summary and makes it again with a fixed set of fields. The twelve
// category columns match the loop in diyconcordance that fills them.
void recreatesummary(DataSet &t)
{
    using kv::dataset::FieldDef;
    using kv::dataset::FieldType;
    t.close();
    QList<FieldDef> f{kv::dataset::intField("issearchterm"), kv::dataset::stringField("themwu", 255),
                      kv::dataset::intField("cb_freq")};
    for (int k = 1; k <= 12; ++k)
        f << FieldDef(QStringLiteral("category%1").arg(k), FieldType::Int32);
    f << kv::dataset::intField("text_range") << kv::dataset::stringField("text_range_note", 255)
      << FieldDef(QStringLiteral("ll"), FieldType::Float) << kv::dataset::intField("cb_class");
    t.fieldDefs() = f;
    t.createDataSet();
    t.setLogChanges(false);
}

// The Progress page of a walk over the node's instances, and the walk's progress callback: the
// bar moved, events let through so that "Stop Process" is heard.
std::function<bool(qint64)> showwalkprogress(Form5DIYPart &w, qint64 nodetotal)
{
    w.showdiyprogresspage(QStringLiteral("Checking ") + kv::diy::formatthousands(nodetotal) +
                          QStringLiteral(" concordances for matches..."));
    w.ProgressTabAdvSmoothProgressBar2->setProperty("Tag", nodetotal);
    QCoreApplication::processEvents();
    // The callback outlives this function, so nodetotal is held by value. w is a reference and
    // must last as long as the walk. The flags are read after the events, so a stop handled in
    // this call counts at once.
    return [&w, nodetotal](qint64 walked) {
        const int at = kv::diy::diyprogressposition(walked, nodetotal);
        if (w.ProgressTabAdvSmoothProgressBar2->value() != at)
            w.ProgressTabAdvSmoothProgressBar2->setValue(at);
        QCoreApplication::processEvents();
        return w.processgoeson && !w.applicationisclosing;
    };
}

// Every line into the side's line table, with the fields the views read and the rest at 0.
void filllinetable(DataSet &lines, const std::vector<kv::diy::DIYLine> &rows)
{
    // findField gives an invalid field when the table has no such name, and the two setters below
    // skip those, so a table without some of these fields can still be filled.
    auto field = [&lines](const char *name) { return lines.findField(QString::fromLatin1(name)); };
    const kv::dataset::Field text = field("cb_corpus_text"), citation = field("citationfield"),
                             wordno = field("cb_word_number"), sentence = field("cb_sentence_string"),
                             nodesent = field("node_sent"), rank = field("cb_rank"),
                             wordid = field("idcb_corpus_words"), lexical = field("cb_lexical_item"),
                             wstart = field("cb_word_start"), wend = field("cb_word_end"),
                             kstart = field("cb_kwic_start"), kend = field("cb_kwic_end"),
                             bonding = field("cb_conc_set_bonding"), mwu = field("cb_conc_mwu_rank"),
                             bleft = field("cb_conc_set_bonding_left"), bright = field("cb_conc_set_bonding_right"),
                             mleft = field("cb_conc_mwu_rank_left"), mright = field("cb_conc_mwu_rank_right"),
                             leftright = field("cb_left_right"), para = field("cb_paragraph_number"),
                             pos = field("cb_sentence_position_set"), m1para = field("m1_paragraph_number"),
                             m1pos = field("m1_sentence_position_set"), m1text = field("m1_sentence_string"),
                             p1para = field("p1_paragraph_number"), p1pos = field("p1_sentence_position_set"),
                             p1text = field("p1_sentence_string"), category = field("Category");
    // Same order as l.window: entry 0 is the fourth word to the left, entry 7 the fourth to the
    // right.
    static const char *const slotnames[] = {"l4colid", "l3colid", "l2colid", "l1colid",
                                            "r1colid", "r2colid", "r3colid", "r4colid"};
    std::vector<kv::dataset::Field> window;
    for (const char *s : slotnames)
        window.push_back(field(s));
    // Fields for which a DIY line carries no value. They are written as 0 so that they do not stay
    // null.
    std::vector<kv::dataset::Field> zeros;
    for (const char *n :
         {"cb_word_Feature_set", "cb_context_Feature_set", "cb_bracket_quote_levels", "cb_additional_feature_set",
          "cb_word_position_set", "cb_good_for_dictionary", "cb_cohesive_bonds", "cb_conc_set_bonding_stems",
          "cb_conc_mi_rank", "user_rating", "cb_text_length", "cb_categoryid", "cb_exact_matches", "cb_sentence_number",
          "cb_sentence_feature_set", "m1_sentence_feature_set", "p1_sentence_feature_set", "rowid", "filteredout"})
        zeros.push_back(field(n));
    // Adds col1 to col5 with five suffixes each, for example col1_word_feature_set: 25 more fields
    // set to 0.
    for (int c = 1; c <= 5; ++c)
        for (const char *n : {"word_feature_set", "context_feature_set", "bracket_quote_levels",
                              "additional_feature_set", "word_position_set"})
            zeros.push_back(lines.findField(QStringLiteral("col%1_%2").arg(c).arg(QString::fromLatin1(n))));
    auto setint = [](kv::dataset::Field f, qint32 v) {
        if (f.isValid())
            f.setInteger(v);
    };
    auto settext = [](kv::dataset::Field f, const QString &v) {
        if (f.isValid())
            f.setString(v);
    };
    for (const kv::diy::DIYLine &l : rows) {
        lines.append();
        for (const kv::dataset::Field &z : zeros)
            setint(z, 0);
        setint(text, l.textid);
        settext(citation, l.filename);
        setint(wordno, l.word_number);
        settext(sentence, l.sentence);
        setint(nodesent, l.sentenceid);
        // cb_rank takes the word id, the same value that idcb_corpus_words gets on the next line.
        setint(rank, l.wordid);
        setint(wordid, l.wordid);
        setint(lexical, l.lex_id);
        setint(wstart, l.word_start);
        setint(wend, l.word_end);
        setint(kstart, l.kwic_start);
        setint(kend, l.kwic_end);
        // The bonding value may be absent; the field is then left unset rather than written as 0.
        if (l.bonding)
            setint(bonding, *l.bonding);
        setint(mwu, l.score.total);
        setint(bleft, l.bonding_left);
        setint(bright, l.bonding_right);
        setint(mleft, l.score.left);
        setint(mright, l.score.right);
        setint(leftright, l.score.mask);
        setint(para, l.paragraphno);
        setint(pos, l.paragraphfeature);
        setint(m1para, l.m1_paragraphno);
        settext(m1text, l.m1_sentence);
        // The position is written just when there is a previous sentence to describe. The
        // paragraph number above goes in regardless, and the following sentence is handled the
        // same way.
        if (!l.m1_sentence.isEmpty())
            setint(m1pos, l.m1_paragraphfeature);
        setint(p1para, l.p1_paragraphno);
        settext(p1text, l.p1_sentence);
        if (!l.p1_sentence.isEmpty())
            setint(p1pos, l.p1_paragraphfeature);
        settext(category, l.category);
        for (std::size_t k = 0; k < 8; ++k)
            setint(window[k], l.window[k]);
        lines.post();
    }
}

} // namespace

// Decides what a compare runs against. 0 means there is nothing to compare with, 2 the loaded DIY
// compare corpus and 3 that the user cancelled. 1 means the online corpus when connected but the
// loaded compare corpus when not, so a caller has to read it together with ConnectionStatus.
int Form5DIYPart::askreferencecorpus()
{
    // The open of a compare corpus leaves its token count in the Tag; without it the corpus's
    // figures would be read against a size of 0.
    DataSet &compare = Form2->DIYCompareCorpusWordsClientDataSet;
    const bool loaded = compare.isOpen() && compare.recordCount() > 0 && DIYOpenCompareCorpusAdvGlowButton27Tag > 0;
    // Not connected: the loaded compare corpus is the one choice left, so no question is asked.
    if (ConnectionStatus == 255)
        return loaded ? 1 : 0;
    // Connected with no usable compare corpus: the online one is taken without asking.
    if (!loaded)
        return 1;
    QString name;
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    if (corpora.isOpen() && !corpora.isEmpty()) {
        const kv::dataset::Field f = corpora.findField(QStringLiteral("corpus_display_name"));
        if (f.isValid())
            name = f.asString();
    }
    // Asked when both are at hand. Cancel is the default button, and an answer other than Yes or
    // No counts as Cancel.
    const int answer = kv::ui::messageBox(
        QStringLiteral("Use ") + name + QStringLiteral(" as the reference corpus?") + QStringLiteral("\r\r") +
            QStringLiteral("You are online but you also have a DIY Compare Corpus loaded.") + QStringLiteral("\r\r") +
            QStringLiteral("Do you want to use the online corpus as the reference corpus for this operation?"),
        kv::ui::MsgType::Information, kv::ui::Yes | kv::ui::No | kv::ui::Cancel, {}, kv::ui::Cancel);
    return answer == kv::ui::Yes ? 1 : answer == kv::ui::No ? 2 : 3;
}

// Checks the query, then either hands an online compare to the request machine or runs the DIY
// concordance here, once for a search and twice for a compare. Messages about the query text come
// before the line filters are cleared, so a refused query leaves the shown results as they were.
void Form5DIYPart::DIYCorpusConcordanceButtonAdvGlowButton27Click(QObject *Sender)
{
    TForm5 &w = form();
    if (diyrunning)
        return;
    const bool compare = Sender == DIYCorpusConcordanceCompareButtonAdvGlowButton27;
    int reference = 0;
    if (compare) {
        // The reference corpus is settled before the text is checked, so a cancel here shows no
        // message about the query.
        reference = askreferencecorpus();
        if (reference == 3)
            return;
        if (reference == 0) {
            kv::ui::messageBox(QStringLiteral("Connect to the Kvo Server or open a previously saved DIY corpus for "
                                              "comparing."),
                               kv::ui::MsgType::Information, kv::ui::Ok, QStringLiteral("No Reference Corpus"));
            return;
        }
    }
    const QString text = DIYSearchAdvEdit3->text();
    // Code 0 lets the query through. Code 1 gets its own wording because dot dot searches are
    // refused for DIY corpora; the other codes use the shared messages.
    const int code = kv::search::checkquerydividers(text, true, false, false);
    if (code == 1) {
        DIYWordListSearchBoxLabel->setText(QStringLiteral("Dot dot (..) searches not permitted on DIY corpora"));
        return;
    }
    if (code != 0) {
        DIYWordListSearchBoxLabel->setText(kv::search::dividererrormessage(code));
        return;
    }
    if (text.trimmed().isEmpty()) {
        DIYWordListSearchBoxLabel->setText(QStringLiteral("You need to enter at least one word."));
        return;
    }
    DataSet &list = Form2->DIYWordsCloneClientDataSet1;
    // An early refusal for the plain case where the text is exactly the selected word and its
    // frequency is already over the limit. Other queries meet the same limit in diyconcordance,
    // once their node total is known.
    if (list.isOpen() && !list.isEmpty() && list.fieldByName(QStringLiteral("lex_form")).asString() == text.trimmed() &&
        list.fieldByName(QStringLiteral("lex_freq")).asInteger() > kv::diy::kDIYMaxNodeTotal) {
        kv::ui::messageBox(toomanymatches(), kv::ui::MsgType::Information, kv::ui::Ok, {}, kv::ui::Ok);
        return;
    }
    w.clearlinefilters();
    // When connected, 1 means the online corpus. This path returns without running anything here:
    // the state fields are set first and the request machine is started last.
    if (compare && ConnectionStatus != 255 && reference == 1) {
        DIYCorpusConcordanceCompareButtonAdvGlowButton27->setEnabled(false);
        lastsearchbutton = lsmDIYCompareWithOnlineCorpusStep1Go;
        jumptodualscreennext = true;
        startrequestmachine();
        return;
    }
    showdiysearchprogress();
    startprocess();
    bool ok = false;
    QString failure;
    try {
        // Controls are off for the first run and come back straight after it. If the run throws,
        // the catch block below turns them on.
        Form2->DIYCorpusTextsClientDataSet1.disableControls();
        // The first run is on the left and takes the plain search button as sender, even for a
        // compare. It reads the main DIY corpus.
        ok = diyconcordance(QString(), 1, false, DIYCorpusConcordanceButtonAdvGlowButton27);
        Form2->DIYCorpusTextsClientDataSet1.enableControls();
        // The second side is run just when the first gave lines, since diyconcordance returns
        // false for an empty result.
        if (compare && ok && !applicationisclosing) {
            // The first run can have led to another page; if the Progress page is still up,
            // resetting its label and bar is enough.
            if (MainOfficePager->activePage() != ProgressTabAdvOfficePage)
                showdiysearchprogress();
            else {
                ProgressTabLabel->setText(QStringLiteral("Finding matches for node word(s)."));
                ProgressTabAdvSmoothProgressBar2->setValue(0);
            }
            startprocess();
            // Side 2 reads the compare corpus. Sender is the compare button here, which
            // diyconcordance also counts as a single-box search. Its result replaces ok, so the
            // page shown at the end depends on the second run.
            ok = diyconcordance(QString(), 2, true, Sender);
            jumptodualscreennext = true;
            w.setcomparelayout(false);
        }
    } catch (...) {
        failure = kv::system::reportfailure("diyconcordance", std::current_exception());
        // The exception may have come before or after the controls were given back, so their state
        // is tested first.
        if (Form2->DIYCorpusTextsClientDataSet1.controlsDisabled())
            Form2->DIYCorpusTextsClientDataSet1.enableControls();
        ok = false;
    }
    stopprocess();
    enddiysearchclick(ok, failure);
}

void Form5DIYPart::showdiysearchprogress()
{
    ProgressTabLabel->setText(QStringLiteral("Finding matches for node word(s)."));
    ProgressTabAdvSmoothProgressBar2->setValue(0);
    // The flag is up just for the length of the page change, so that during the run the tabs stay
    // as they are set here.
    allowmaintabchanges = true;
    TipupdateTimer1->setEnabled(false);
    MainOfficePager->setActivePage(ProgressTabAdvOfficePage);
    allowmaintabchanges = false;
}

// Goes to the lines after a run that gave some and back to the search page otherwise.
// allowmaintabchanges is left true here, unlike in showdiysearchprogress, as the run is over.
void Form5DIYPart::enddiysearchclick(bool ok, const QString &failure)
{
    if (!applicationisclosing) {
        allowmaintabchanges = true;
        MainOfficePager->setActivePage(ok ? KWICTab : SearchTab);
        TipupdateTimer1->setEnabled(false);
    }
    showrequestfailure(failure);
}

// Bundles pointers to one corpus's tables with its token count. Nothing is copied, so the view is
// good as long as Form2 is.
kv::diy::DIYCorpusView Form5DIYPart::diycorpusview(bool comparecorpus)
{
    // N is each corpus's token count as its import or open left it.
    if (!comparecorpus)
        return {&Form2->DIYCorpusTextsClientDataSet1, &Form2->DIYCorpusSentencesClientDataSet1,
                &Form2->DIYCorpusWordsClientDataSet1, &Form2->DIYCorpusWordInstancesClientDataSet1,
                &Form2->DIYCorpusPairsClientDataSet1, DIYWordlistSummaryLabelTag};
    // The same order as above: texts, sentences, words, word instances, pairs, token count. The
    // two lists have to be changed together.
    return {&Form2->DIYCompareCorpusTextsClientDataSet, &Form2->DIYCompareCorpusSentencesClientDataSet,
            &Form2->DIYCompareCorpusWordsClientDataSet, &Form2->DIYCompareCorpusWordInstancesClientDataSet,
            &Form2->DIYCompareCorpusPairsClientDataSet, DIYOpenCompareCorpusAdvGlowButton27Tag};
}

// One cache for the main corpus and one for the compare corpus, each made on first use. The
// returned reference stays good while the member keeps its pointer.
kv::diy::DIYCorpusCache &Form5DIYPart::diycache(bool comparecorpus)
{
    // A reference to the member, not a copy of the pointer, so that a cache made below is stored
    // in the part.
    std::shared_ptr<kv::diy::DIYCorpusCache> &cache = comparecorpus ? diycomparecorpuscache : diycorpuscache;
    if (!cache)
        cache = std::make_shared<kv::diy::DIYCorpusCache>();
    return *cache;
}

// Brings the pair index up to date and returns it from inside the cache, so the result should be
// used before the pairs are refreshed again.
const kv::diy::DIYPairIndex &Form5DIYPart::opendiycollocationcursors(bool comparecorpus)
{
    kv::diy::DIYCorpusCache &cache = diycache(comparecorpus);
    cache.refreshpairs(diycorpusview(comparecorpus));
    return cache.pairs();
}

// Runs one DIY query for one side. It resolves the query, refuses what is too large, branches off
// to the multi-search tools, and otherwise clears the side, walks the corpus, settles the sample
// question and fills the line table. The result is true just when lines were kept. startprocess
// must have been called before, since a cleared processgoeson ends it at once.
bool Form5DIYPart::diyconcordance(const QString &searchstring, int side, bool usecomparecorpus, QObject *sender)
{
    // A hook that is set takes over the whole call, including the checks below.
    if (diyconcordancehook)
        return diyconcordancehook(searchstring, side, usecomparecorpus, sender);
    TForm5 &w = form();
    // The sender decides where the query comes from: the two single-box buttons read
    // DIYSearchAdvEdit3, while other senders go through the multi search.
    const bool singlebox = sender == DIYCorpusConcordanceButtonAdvGlowButton27 ||
                           sender == DIYCorpusConcordanceCompareButtonAdvGlowButton27;
    const bool frequencies = sender == DIYMultiSearchFrequenciesAdvGlowButton;
    const bool tool = frequencies || sender == DIYMultiSearchPlotsAdvGlowButton;
    if (diyrunning || (singlebox && !DIYSearchAdvEdit3))
        return false;
    // Side 2 is the right; other values are treated as the left.
    const bool left = side != 2;
    const kv::diy::DIYCorpusView view = diycorpusview(usecomparecorpus);
    QCoreApplication::processEvents();

    // Resolution and the refusal come before anything of the side changes.
    const kv::diy::DIYLexicon lexicon(*view.words);
    kv::diy::DIYQuery query;
    QString display;
    if (singlebox) {
        query = kv::diy::resolvesinglebox(lexicon, DIYSearchAdvEdit3->text(), searchstring, usecomparecorpus);
        // The message goes under the search box, and the side's earlier results stay, as nothing
        // has been closed yet.
        if (!query.errortext.isEmpty()) {
            DIYWordListSearchBoxLabel->setText(query.errortext);
            return false;
        }
        display = DIYSearchAdvEdit3->text();
    } else {
        query = resolvediymultisearch(lexicon, usecomparecorpus, frequencies, display);
    }
    // Resolution can take place after events were let through, so a stop or a closing program is
    // looked for here, before tables are touched.
    if (!query.runnable() || !processgoeson || applicationisclosing)
        return false;
    // The limit is on instances of the node, before they are checked for matches. Phrase queries
    // are let past it.
    if (query.nodetotal > kv::diy::kDIYMaxNodeTotal && !query.options.usephrases) {
        kv::ui::messageBox(toomanymatches(), kv::ui::MsgType::Information, kv::ui::Ok, {}, kv::ui::Ok);
        // A tool reads no instance and shows its table without rows.
        if (tool)
            diymultisearchtooltable(frequencies, {}, display);
        return false;
    }
    // The tools have tables of their own, so they leave before the side's lines, the sample dialog
    // and ResultSource are touched.
    if (tool)
        return diymultisearchtoolrun(query, view, frequencies, display);

    DataSet &lines = left ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
    DataSet &summary = left ? Form2->CategorySummaryClientDataSet1 : Form2->CategorySummaryClientDataSet2;
    DataSet &results = Form2->DIYCollocationResultsClientDataSet1;
    // Step 8's clean-up, also when something raises.
    struct Cleanup {
        Form5DIYPart *part;
        DataSet &lines;
        // Runs on the way out whether by return or by exception: the flag is cleared, the sample
        // dialog hidden, and the line table's controls turned on unless the normal path already
        // did so.
        ~Cleanup()
        {
            part->diyrunning = false;
            if (Form10 && Form10->isVisible())
                Form10->hide();
            if (lines.controlsDisabled())
                lines.enableControls();
        }
    };
    // Raised directly before Cleanup is built, so no return lies between them that could leave the
    // flag set.
    diyrunning = true;
    Cleanup cleanup{this, lines};

    if (left) {
        // Adds the left side to what is recorded: neither becomes left, right becomes both, and
        // left or both stay as they are. The other branch mirrors this for the right.
        ResultSource = ResultSource == rsNeitherDIY ? rsLeftDIY : ResultSource == rsRightDIY ? rsBothDIY : ResultSource;
        LeftDIYwasCompareDIYCorpus = false;
    } else {
        ResultSource = ResultSource == rsNeitherDIY ? rsRightDIY : ResultSource == rsLeftDIY ? rsBothDIY : ResultSource;
        RightDIYwasCompareDIYCorpus = usecomparecorpus;
    }
    // This side's old results are closed before its line table is loaded again. From here on the
    // earlier search on this side is gone, even if the walk is stopped.
    for (DataSet *t : Form2->sideresulttables(!left))
        if (t->isOpen())
            t->close();
    // Off while the table is loaded and filled. A successful run turns them on before the ranking
    // is applied; on other ways out Cleanup does it.
    if (!lines.controlsDisabled())
        lines.disableControls();
    lines.setIndexName(QString());
    // The packet gives the table the layout whose fields filllinetable looks up by name.
    kv::dataset::loadBuiltinPacket(94, lines);
    lines.setLogChanges(false);
    lines.setFiltered(false);

    // Compares the node's instances, not the matching lines, which are not known yet. After the
    // walk the question can therefore turn out to be needless.
    const bool mayask = query.nodetotal > kv::diy::kDIYSampleThreshold;
    // 2 stands for not answered yet and 0 for refused. It is set even when no question is asked,
    // because the tests after the walk go on with a Tag other than 0.
    Form10->Tag = 2;
    if (mayask) {
        Form10->setWindowTitle(usecomparecorpus ? QStringLiteral("DIY Compare Corpus Sample Size")
                                                : QStringLiteral("DIY Corpus Sample Size"));
        // "No sample" can be chosen up to the show-all threshold. Phrase queries may choose it now
        // whatever their node total, and the real number of lines is tested again after the walk.
        const bool all = query.nodetotal <= kv::diy::kDIYShowAllThreshold || query.options.usephrases;
        Form10->NoSampleRadioButton2->setEnabled(all);
        // A disabled choice must not stay checked, so the sample option takes its place.
        if (!all && Form10->NoSampleRadioButton2->isChecked())
            Form10->UseSampleRadioButton1->setChecked(true);
        // Shown without blocking, so the user can answer while the walk goes on; the callbacks
        // below let its events through.
        Form10->show();
        QCoreApplication::processEvents();
    }
    kv::diy::DIYRunCallbacks callbacks;
    callbacks.progress = showwalkprogress(*this, query.nodetotal);

    kv::diy::DIYCorpusCache &cache = diycache(usecomparecorpus);
    // False when Tag is 0, a refusal. An unanswered 2 still gives true.
    callbacks.sampleanswered = [] { return Form10->Tag != 0; };
    callbacks.tick = [] { QCoreApplication::processEvents(); };
    kv::diy::DIYWalk walk = kv::diy::diywalk(query, view, cache, kv::diy::DIYRunKind::Lines, callbacks);
    ProgressTabAdvSmoothProgressBar2->setValue(50);
    // Emptied after a stopped walk as well. The collocation page finds no kept rows afterwards and
    // computes them anew.
    if (results.isOpen()) {
        results.setIndexName(QString());
        results.emptyDataSet();
    }

    // A walk can run to its end with a stop arriving just after, so both flags are tested along
    // with walk.stopped.
    bool ok = !walk.stopped && processgoeson && !applicationisclosing;
    std::vector<kv::diy::DIYLine> keep;
    if (ok) {
        ProgressTabLabel->setText(QStringLiteral("Finishing up..."));
        ProgressTabAdvSmoothProgressBar2->setValue(0);
        QCoreApplication::processEvents();
        if (!mayask || Form10->Tag != 0) {
            // The summary covers a query with a single node entry. It is made before the sample is
            // drawn and before the lines are moved away, so its figures stand for the full result
            // and not for the sample.
            if (query.nodeentries.size() == 1 && !walk.lines.empty()) {
                const kv::diy::DIYSearchTermSummary s = kv::diy::diylinesummary(
                    walk.lines, usecomparecorpus ? DIYothercategorynamelist : DIYCategoryNameList, cache.textcount());
                recreatesummary(summary);
                summary.append();
                summary.fieldByName(QStringLiteral("issearchterm")).setInteger(1);
                summary.fieldByName(QStringLiteral("themwu")).setString(display);
                summary.fieldByName(QStringLiteral("cb_freq")).setInteger(s.cb_freq);
                // Entry k goes to the field numbered one higher: category[0] to category1 and
                // category[11] to category12.
                for (int k = 0; k < 12; ++k)
                    summary.fieldByName(QStringLiteral("category%1").arg(k + 1)).setInteger(s.category[std::size_t(k)]);
                summary.fieldByName(QStringLiteral("text_range")).setInteger(s.text_range);
                summary.fieldByName(QStringLiteral("text_range_note")).setString(s.text_range_note);
                summary.post();
            }
            // If fewer lines matched than the threshold, the dialog is dropped and the lines are
            // kept in full, whatever was answered in it meanwhile.
            if (walk.lines.size() < std::size_t(kv::diy::kDIYSampleThreshold) || !mayask) {
                if (Form10->isVisible())
                    Form10->hide();
                keep = std::move(walk.lines);
            } else {
                // Still unanswered: the dialog is hidden first, because Qt does not apply a change
                // of modality to a visible window until it is hidden and shown again.
                if (Form10->Tag == 2) {
                    // Not answered during the walk: asked now, and waited for.
                    Form10->hide();
                    QCoreApplication::processEvents();
                    ProgressTabLabel->setText(QStringLiteral("Results ready"));
                    ProgressTabAdvSmoothProgressBar2->setValue(50);
                    // Decided again from the number of lines found. This can allow "no sample"
                    // where the node total did not, or withdraw it from a phrase query.
                    const bool all = walk.lines.size() <= std::size_t(kv::diy::kDIYShowAllThreshold);
                    Form10->NoSampleRadioButton2->setEnabled(all);
                    if (!all && Form10->NoSampleRadioButton2->isChecked())
                        Form10->UseSampleRadioButton1->setChecked(true);
                    // A dialog closed without acceptance and without setting Tag counts as
                    // refused.
                    if (kv::ui::execModal(Form10) != QDialog::Accepted && Form10->Tag == 2)
                        Form10->Tag = 0;
                }
                if (Form10->Tag != 0 && processgoeson) {
                    // The sample is drawn in walk.lines itself, before the move. Without the
                    // sample option the lines pass on in full. The clock's milliseconds are passed
                    // as the seed, next to the fixed-random choice.
                    if (Form10->UseSampleRadioButton1->isChecked())
                        kv::diy::diydrawsample(walk.lines, Form10->SpinEdit1->value(),
                                               Form10->FixedRandomCheckBox1->isChecked(),
                                               quint64(QDateTime::currentMSecsSinceEpoch()));
                    keep = std::move(walk.lines);
                }
            }
        }
        // Tested once more, because the dialog let events through and a refusal or a stop may have
        // come since.
        ok = ok && Form10->Tag != 0 && processgoeson;
    }
    // Done even when the run did not succeed: with nothing kept, the side is left with an open
    // table without rows.
    filllinetable(lines, keep);
    // Set after the fill, so the index is not in force while rows are appended.
    lines.setIndexName(QStringLiteral("Random Order"));
    if (ok) {
        const QString corpus = usecomparecorpus ? DIYCompareCorpusDisplayname : DIYCorpusDisplayname;
        const QString title = QStringLiteral("<FONT size=\"12\"> ") + corpus + QStringLiteral(": <b>") + display +
                              QStringLiteral("</b></FONT>");
        if (left) {
            w.preparelinefields(1);
            leftsidemicoldisplay.clear();
            leftsidesearchdisplaying = display;
            if (LeftLinesHTMLabel3)
                LeftLinesHTMLabel3->setHtml(title);
            // The frequencies title changes under the same single-entry condition as the summary,
            // so a query with several entries leaves the old title.
            if (query.nodeentries.size() == 1 && LeftFrequenciesHTMLabel1)
                LeftFrequenciesHTMLabel1->setHtml(title);
        } else {
            rightsidemicoldisplay.clear();
            rightsidesearchdisplaying = display;
            if (RightLinesHTMLabel4)
                RightLinesHTMLabel4->setHtml(title);
            w.preparelinefields(2);
            if (query.nodeentries.size() == 1 && RightFrequenciesHTMLabel2)
                RightFrequenciesHTMLabel2->setHtml(title);
        }
        // Controls come back before the ranking handler is called. Cleanup then finds them on and
        // leaves them.
        lines.enableControls();
        if (left)
            w.RankingMethodAdvSmoothComboBox1CloseUp();
        else
            w.RightSideRankingAdvSmoothComboBox2CloseUp();
    }
    // A run that finished without a line also gives false, which sends the single-box click back
    // to the search page.
    return ok && !keep.empty();
}

// The walk behind the multi-search frequencies and plots. It has no sample question and fills no
// side. False means stopped or closing, with both tool tables left closed.
bool Form5DIYPart::diymultisearchtoolrun(const kv::diy::DIYQuery &query, const kv::diy::DIYCorpusView &view,
                                         bool frequencies, const QString &display)
{
    const DIYRunningScope running(diyrunning);
    // Both tables are closed before the walk, so a stopped run leaves no rows of an earlier tool.
    for (DataSet *t : {&Form2->KeyWordClientDataSet, &Form2->KeyMWUClientDataSet}) {
        t->close();
        t->setIndexFieldNames(QString());
    }
    kv::diy::DIYRunCallbacks callbacks;
    callbacks.progress = showwalkprogress(*this, query.nodetotal);
    const kv::diy::DIYWalk walk =
        kv::diy::diywalk(query, view, diycache(query.comparecorpus),
                         frequencies ? kv::diy::DIYRunKind::Frequencies : kv::diy::DIYRunKind::Plots, callbacks);
    ProgressTabAdvSmoothProgressBar2->setValue(50);
    if (walk.stopped || !processgoeson || applicationisclosing)
        return false;
    ProgressTabLabel->setText(QStringLiteral("Finishing up..."));
    ProgressTabAdvSmoothProgressBar2->setValue(0);
    QCoreApplication::processEvents();
    diymultisearchtooltable(frequencies, walk.lines, display);
    return true;
}

// Turns the found instances into what the results grid reads. For frequencies the instances pass
// through KeyMWUClientDataSet and end as one row per pattern in KeyWordClientDataSet. For plots
// the instances stay in KeyWordClientDataSet and the text lengths go into KeyMWUClientDataSet.
void Form5DIYPart::diymultisearchtooltable(bool frequencies, const std::vector<kv::diy::DIYLine> &rows,
                                           const QString &display)
{
    DataSet &hits = frequencies ? Form2->KeyMWUClientDataSet : Form2->KeyWordClientDataSet;
    // Closed here too, because diyconcordance also calls this directly, with no rows, when a query
    // is over the limit.
    hits.close();
    hits.setIndexFieldNames(QString());
    kv::dataset::loadBuiltinPacket(95, hits);
    hits.setLogChanges(false);
    hits.setFiltered(false);
    {
        // This set of fields goes out of scope before the table is indexed; the frequencies branch
        // fetches its pattern field again.
        kv::dataset::Field text = hits.fieldByName(QStringLiteral("cb_corpus_text")),
                           citation = hits.fieldByName(QStringLiteral("citationfield")),
                           wordno = hits.fieldByName(QStringLiteral("cb_word_number")),
                           pattern = hits.findField(QStringLiteral("NodeString"));
        for (const kv::diy::DIYLine &l : rows) {
            hits.append();
            text.setInteger(l.textid);
            citation.setString(l.filename);
            wordno.setInteger(l.word_number);
            if (frequencies && pattern.isValid())
                pattern.setString(l.nodestring);
            hits.post();
        }
    }
    using kv::dataset::FieldDef;
    using kv::dataset::FieldType;
    if (frequencies) {
        // One row per pattern, counted over the instances in pattern order.
        hits.addIndex(QStringLiteral("bynodestring"), QStringLiteral("nodestring"));
        // The order by pattern is what puts equal patterns next to each other, and the counting
        // loop depends on it.
        hits.setIndexName(QStringLiteral("bynodestring"));
        DataSet &patterns = Form2->KeyWordClientDataSet;
        patterns.close();
        patterns.fieldDefs() = {kv::dataset::stringField("Word", 255), kv::dataset::intField("Frequency"),
                                FieldDef(QStringLiteral("Per_Million"), FieldType::Float)};
        patterns.createDataSet();
        patterns.setLogChanges(false);
        const qint64 tokens = DIYWordlistSummaryLabelTag;
        kv::dataset::Field pattern = hits.fieldByName(QStringLiteral("NodeString"));
        kv::dataset::Field word = patterns.fieldByName(QStringLiteral("Word")),
                           frequency = patterns.fieldByName(QStringLiteral("Frequency")),
                           permillion = patterns.fieldByName(QStringLiteral("Per_Million"));
        hits.first();
        // Takes one group of equal patterns at a time: cat, cat, dog gives cat 2 and dog 1. The
        // inner loop moves the table on, so the outer loop has no step of its own.
        while (!hits.eof()) {
            // Copied, because the field follows the current record and would change as the inner
            // loop moves.
            const QString text = pattern.asString();
            qint32 count = 0;
            // The end is tested before the field is read, so the last group stops at the end of
            // the table.
            for (; !hits.eof() && pattern.asString() == text; hits.next())
                ++count;
            patterns.append();
            word.setString(text);
            frequency.setInteger(count);
            // 5 hits in 2000000 tokens give 2.5. Without a token count the field is left unset.
            if (tokens > 0)
                permillion.setFloat(double(count) / double(tokens) * 1000000.0);
            patterns.post();
        }
        // The instances have been counted, so the table gives up its index and its rows; the grid
        // is filled from the patterns.
        hits.setIndexName(QString());
        hits.clearIndexDefs();
        hits.emptyDataSet();
        populateresearchtoolsresultsgrid(4, QStringLiteral("Frequencies for ") + display, QString());
        return;
    }
    // Plots: each text's length in tokens beside the hits.
    DataSet &texts = Form2->KeyMWUClientDataSet;
    // Free to be rebuilt here, as the plots' hits are in the other table.
    texts.close();
    texts.fieldDefs() = {kv::dataset::intField("idcb_corpus_texts"), kv::dataset::intField("cb_max_word_number")};
    texts.createDataSet();
    texts.setLogChanges(false);
    DataSet &counts = Form2->DIYCorpusSubTotalCountsClientDataSet1;
    // Without the subtotals the lengths table stays open and empty, and the grid call is still
    // made.
    if (counts.isOpen()) {
        const auto textid = int(counts.fieldNames().indexOf(QStringLiteral("textid")));
        const auto subtotal = int(counts.fieldNames().indexOf(QStringLiteral("subtotal")));
        kv::dataset::Field id = texts.fieldByName(QStringLiteral("idcb_corpus_texts")),
                           length = texts.fieldByName(QStringLiteral("cb_max_word_number"));
        // Read by row number, so the subtotals table is not stepped through.
        for (int row = 0; row < counts.recordCount(); ++row) {
            texts.append();
            id.setInteger(counts.valueAt(row, textid).toInt());
            length.setInteger(counts.valueAt(row, subtotal).toInt());
            texts.post();
        }
    }
    populateresearchtoolsresultsgrid(20, QStringLiteral("Plots for ") + display, QString());
}

void Form5DIYPart::cleardiysearchboxmessage()
{
    // A single space is the label's blank state. The test saves setting it again on each change of
    // the text.
    if (DIYWordListSearchBoxLabel && DIYWordListSearchBoxLabel->text() != QStringLiteral(" "))
        DIYWordListSearchBoxLabel->setText(QStringLiteral(" "));
}

// Moves the word list along with what is typed. It changes just the list's current row, and
// without a matching form the row stays where it is.
void Form5DIYPart::DIYSearchAdvEdit3Change()
{
    cleardiysearchboxmessage();
    if (!Form2 || !DIYSearchAdvEdit3)
        return;
    DataSet &list = Form2->DIYWordsCloneClientDataSet1;
    if (!list.isOpen() || list.isEmpty())
        return;
    const QString text = DIYSearchAdvEdit3->text();
    // If the current row already has exactly this form it is kept, so typing does not jump to
    // another row that differs in case alone.
    if (list.fieldByName(QStringLiteral("lex_form")).asString() == text)
        return;
    // The first form equal to the text regardless of case, else the first that begins with it,
    // found by key; the index is made again only when the list's rows or order changed.
    if (!diywordlistindex || !diywordlistindex->current(list))
        diywordlistindex = std::make_shared<kv::diy::DIYWordListIndex>(list, QStringLiteral("lex_form"));
    const int row = diywordlistindex->find(text);
    // find counts rows from 0 and setRecNo from 1, so row 0 becomes record 1. A negative result
    // means nothing was found.
    if (row >= 0)
        list.setRecNo(row + 1);
}

void Form5DIYPart::DIYSearchAdvEdit3KeyDown(int key)
{
    // 13 is Enter. this is not the compare button, so the click method takes it as a plain search.
    if (key == 13)
        DIYCorpusConcordanceButtonAdvGlowButton27Click(this);
}
