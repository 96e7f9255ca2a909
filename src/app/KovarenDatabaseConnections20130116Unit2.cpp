/*
 * Holds the program's tables and data sources in one object reached through Form2, and prepares
 * them before use. The constructor hooks the table events, then defineDesignLayouts sets field
 * layouts and creates the local tables, then FormCreate adds indexes, a cursor clone and
 * change-log settings. The lookups by name, the list of tables and their count are expanded from
 * the macros KV_HUB_TABLES and KV_HUB_SOURCES, so they stay in step with those lists. Later the
 * object reacts to events: opened tables get text handlers, and scrolling in three tables is
 * passed on to Form5.
 */
#include "KovarenDatabaseConnections20130116Unit2.h"

#include "KovarenMainSearchScreenUnit5.h"
#include "KovarenThreadConnectionErrorHandler.h"
#include "diycollocations.h"
#include "diycorpusbuilder.h"
#include "lineorders.h"

#include <QHash>
#include <utility>

using kv::dataset::DataSet;
using kv::dataset::Field;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::dataset::intField;
using kv::dataset::stringField;

TForm2 *Form2 = nullptr;

namespace {

FieldDef memoField(const char *name)
{
    return FieldDef(QString::fromLatin1(name), FieldType::Memo);
}
FieldDef byteField(const char *name)
{
    return FieldDef(QString::fromLatin1(name), FieldType::UInt8);
}

// Only records the layout; creating the table is left to the createDataSet loop at the end of
// defineDesignLayouts.
void design(DataSet &t, QList<FieldDef> fields)
{
    t.fieldDefs() = std::move(fields);
}

} // namespace

TForm2::TForm2(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Form2"));
    Form2 = this;
    // A name that matches no table is skipped without a message, so a misspelt entry in
    // utf8DisplayTables shows up only as a table lacking its text handlers.
    for (const QString &name : utf8DisplayTables()) {
        if (DataSet *t = table(name))
            t->afterOpen = [this](DataSet &ds) { ClientDataSet1AfterOpen(ds); };
    }
    WordListsClientDataSet.afterScroll = [this](DataSet &ds) { WordListsClientDataSetAfterScroll(ds); };
    CorporaAvailableClientDataSet.afterScroll = [this](DataSet &ds) { CorporaAvailableClientDataSetAfterScroll(ds); };
    CorpusTextListClientDataSet.afterScroll = [this](DataSet &ds) { CorpusTextListClientDataSetAfterScroll(ds); };
    // The order matters: FormCreate indexes and clones tables that defineDesignLayouts has to
    // create first.
    defineDesignLayouts();
    FormCreate();
}

TForm2::~TForm2()
{
    // Runs while Form2 is still set and the tables still exist, so code called from FormDestroy
    // can reach them.
    FormDestroy();
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::defineDesignLayouts()
{
    design(EmptyClientDataSet1, {intField("idcounter")});
    design(BrokenDownSentenceSuggestionsClientDataSet1,
           {stringField("TheWordorMWU", 255), FieldDef(QStringLiteral("ISMWU"), FieldType::Boolean),
            intField("TheOrder"), intField("cb_freq")});
    // Builds fourteen integer fields in a fixed order: idcorpuswords, links1 to links5, leftlinks1
    // to leftlinks4, rightlinks1 to rightlinks4.
    QList<FieldDef> bonds{intField("idcorpuswords")};
    for (int k = 1; k <= 5; ++k)
        bonds << FieldDef(QStringLiteral("links%1").arg(k), FieldType::Int32);
    for (int k = 1; k <= 4; ++k)
        bonds << FieldDef(QStringLiteral("leftlinks%1").arg(k), FieldType::Int32);
    for (int k = 1; k <= 4; ++k)
        bonds << FieldDef(QStringLiteral("rightlinks%1").arg(k), FieldType::Int32);
    design(ConcBondsClientDataSet1, bonds);

    using kv::diy::DIYTable;
    using kv::diy::diytablelayout;
    design(DIYCorpusTextsClientDataSet1, diytablelayout(DIYTable::Texts));
    design(DIYCorpusSentencesClientDataSet1, diytablelayout(DIYTable::Sentences));
    design(DIYCorpusSentencesClientDataSet2,
           {intField("idcorpustexts"), intField("paragraphno"), intField("sentenceno"), memoField("cb_string"),
            byteField("paragraphfeature")});
    design(DIYCorpusWordsClientDataSet1, diytablelayout(DIYTable::Words));
    design(DIYCorpusWordInstancesClientDataSet1, diytablelayout(DIYTable::WordInstances));
    design(DIYCorpusPairsClientDataSet1, diytablelayout(DIYTable::Pairs));
    design(DIYCorpusPairInstancesClientDataSet1, diytablelayout(DIYTable::PairInstances));
    design(DIYCorpusSubTotalCountsClientDataSet1, diytablelayout(DIYTable::SubTotalCounts));
    design(DIYCorpusSubTotalCountsClientDataSet2, {intField("textid"), intField("subtotal")});
    design(DIYCollocationResultsClientDataSet1, kv::diy::diycollocationlayout());

    // Designed but closed until a packet replaces them.
    design(PrimingFreqsClientDataSet, {intField("PrimingFreqsClientDataSetField1")});
    design(TipsClientDataSet, {intField("ImageID"), stringField("Heading", 45), stringField("Message", 100)});

    // Creation needs the definitions set above, so this loop comes last. A table that is designed
    // above but left off this list is not created here.
    for (DataSet *t :
         {&EmptyClientDataSet1, &BrokenDownSentenceSuggestionsClientDataSet1, &ConcBondsClientDataSet1,
          &DIYCorpusTextsClientDataSet1, &DIYCorpusSentencesClientDataSet1, &DIYCorpusSentencesClientDataSet2,
          &DIYCorpusWordsClientDataSet1, &DIYCorpusWordInstancesClientDataSet1, &DIYCorpusPairsClientDataSet1,
          &DIYCorpusPairInstancesClientDataSet1, &DIYCorpusSubTotalCountsClientDataSet1,
          &DIYCorpusSubTotalCountsClientDataSet2, &DIYCollocationResultsClientDataSet1})
        t->createDataSet();
}

void TForm2::FormCreate()
{
    for (DataSet *t : {&LeftCorpusCategoriesClientDataSet1, &RightCorpusCategoriesClientDataSet2,
                       &CategoriesClientDataSet, &CategoriesClientDataSet2})
        t->setIndexFieldNames(QStringLiteral("idcb_text_categories"));

    // Gives each table seven indexes, one for each of the fields ll2 to ll8; n = 2 makes index
    // thell2 on field ll2. They are only made available here, and none is selected.
    for (DataSet *t : {&SemanticTagsClientDataSet1, &SemanticTagsClientDataSet2})
        for (int n = 2; n <= 8; ++n)
            t->addIndex(QStringLiteral("thell%1").arg(n), QStringLiteral("ll%1").arg(n), kv::dataset::ixNone,
                        QStringLiteral("ll%1").arg(n));

    kv::concordance::addlineorderindexes(LeftLinesClientDataSet1);
    // The right table takes its definitions from the left one, so this must stay after the call
    // that fills them. Both sides then offer the same line orders.
    RightLinesClientDataSet1.indexDefs() = std::as_const(LeftLinesClientDataSet1).indexDefs();

    // issearchterm is the leading key, so themwu decides the order only among rows with the same
    // issearchterm value.
    CategorySummaryClientDataSet1.addIndex(QStringLiteral("termthenalphabetical"),
                                           QStringLiteral("issearchterm;themwu"), kv::dataset::ixNone,
                                           QStringLiteral("issearchterm"));
    CategorySummaryClientDataSet2.indexDefs() = std::as_const(CategorySummaryClientDataSet1).indexDefs();
    // The index is selected by name, so both tables must have its definition before these two
    // calls.
    CategorySummaryClientDataSet1.setIndexName(QStringLiteral("termthenalphabetical"));
    CategorySummaryClientDataSet2.setIndexName(QStringLiteral("termthenalphabetical"));

    // Keeps the rows of one lex_id together, ordered by textid inside the group: (7, 2), (3, 5),
    // (7, 1) come out as (3, 5), (7, 1), (7, 2).
    DIYCorpusWordInstancesClientDataSet1.addIndex(QStringLiteral("bylexid"), QStringLiteral("lex_id;textid"));
    DIYCorpusWordInstancesClientDataSet1.setIndexName(QStringLiteral("bylexid"));
    // The text comes first in the key, so the sentences of one text form a single run in
    // sentenceno order.
    DIYCorpusSentencesClientDataSet1.addIndex(QStringLiteral("bysentid"), QStringLiteral("idcorpustexts;sentenceno"));
    DIYCorpusSentencesClientDataSet1.setIndexName(QStringLiteral("bysentid"));

    DIYWordsCloneClientDataSet1.cloneCursor(DIYCorpusWordsClientDataSet1, false, false);

    // Covers the clone and the tables created in defineDesignLayouts, except EmptyClientDataSet1
    // and BrokenDownSentenceSuggestionsClientDataSet1, which keep their logging setting.
    for (DataSet *t :
         {&DIYWordsCloneClientDataSet1, &DIYCorpusWordsClientDataSet1, &DIYCorpusTextsClientDataSet1,
          &DIYCorpusSentencesClientDataSet1, &DIYCorpusSentencesClientDataSet2, &DIYCorpusSubTotalCountsClientDataSet1,
          &DIYCorpusSubTotalCountsClientDataSet2, &DIYCorpusPairsClientDataSet1, &DIYCorpusWordInstancesClientDataSet1,
          &DIYCorpusPairInstancesClientDataSet1, &ConcBondsClientDataSet1, &DIYCollocationResultsClientDataSet1})
        t->setLogChanges(false);
}

void TForm2::FormDestroy()
{
    // The try sits inside the loop, so a failure to close one connection still lets the loop go on
    // to the next.
    for (kv::remote::SQLConnection *c : {&SQLConnection1, &SQLConnection2, &SQLConnection3}) {
        // A connection that will not close must not stop the shut-down; the reset leaves every
        // connection disconnected and starts nothing.
        try {
            if (c->connected())
                c->close();
        } catch (...) {
            resetserverconnection(100);
        }
    }
    for (DataSet *t :
         {&DIYCorpusPairsClientDataSet1, &DIYCorpusPairInstancesClientDataSet1, &DIYCorpusWordInstancesClientDataSet1,
          &DIYCorpusWordsClientDataSet1, &DIYCorpusTextsClientDataSet1, &DIYCorpusSentencesClientDataSet1,
          &DIYCorpusSubTotalCountsClientDataSet1})
        if (t->isOpen())
            t->emptyDataSet();
}

DataSet *TForm2::table(const QString &name)
{
// An entry X in the list expands to a test of name against the string "X" and a return of &X. The
// match is exact, case included, and a name not in the list gives null.
#define KV_MATCH_TABLE(n)                                                                                              \
    if (name == QLatin1String(#n))                                                                                     \
        return &n;
    KV_HUB_TABLES(KV_MATCH_TABLE)
#undef KV_MATCH_TABLE
    return nullptr;
}

kv::dataset::DataSource *TForm2::dataSource(const QString &name)
{
// The list passes two arguments per source, but only the first, the name, takes part in the match.
#define KV_MATCH_SOURCE(n, t)                                                                                          \
    if (name == QLatin1String(#n))                                                                                     \
        return &n;
    KV_HUB_SOURCES(KV_MATCH_SOURCE)
#undef KV_MATCH_SOURCE
    return nullptr;
}

QList<DataSet *> TForm2::tables()
{
    // The pointers come out in the order of KV_HUB_TABLES. They refer to tables this object owns,
    // so a caller must not delete them.
    QList<DataSet *> out;
#define KV_LIST_TABLE(n) out << &n;
    KV_HUB_TABLES(KV_LIST_TABLE)
#undef KV_LIST_TABLE
    return out;
}

QList<DataSet *> TForm2::sideresulttables(bool right)
{
    // Both lists hold ten tables in the same order, so an index means the same kind of result on
    // either side: 0 is MWUList and 9 is Clusters. Keep the two in step when adding one.
    if (right)
        return {&MWUListClientDataSet2,      &MiCollocationsClientDataSet2,  &DeltapCollocationsClientDataSet2,
                &PrimingsClientDataSet2,     &PrimingSummaryClientDataSet2,  &KeyTagClientDataSet2,
                &SemanticTagsClientDataSet2, &CategorySummaryClientDataSet2, &KeyAssocClientDataSet2,
                &ClustersClientDataSet2};
    return {&MWUListClientDataSet1,      &MiCollocationsClientDataSet1,  &DeltapCollocationsClientDataSet1,
            &PrimingsClientDataSet1,     &PrimingSummaryClientDataSet1,  &KeyTagClientDataSet1,
            &SemanticTagsClientDataSet1, &CategorySummaryClientDataSet1, &KeyAssocClientDataSet1,
            &ClustersClientDataSet1};
}

int TForm2::tableCount()
{
    // Each list entry expands to one ++n, so the count follows the macro and there is no number to
    // maintain.
    int n = 0;
#define KV_COUNT_TABLE(x) ++n;
    KV_HUB_TABLES(KV_COUNT_TABLE)
#undef KV_COUNT_TABLE
    return n;
}

const QStringList &TForm2::utf8DisplayTables()
{
    // The pieces join into one string that is split at single spaces, so each piece but the last
    // must end with a space. Without it, the names on either side would merge into one that
    // table() does not find. The list is built once, on the first call.
    static const QStringList names =
        QStringLiteral(
            "CorporaAvailableClientDataSet LexiconLookupClientDataSet AutoCompleteClientDataSet AutoMWUClientDataSet "
            "SimilarMeaningClientDataSet PrimingsClientDataSet1 KeyTagClientDataSet1 SemanticTagsClientDataSet1 "
            "MWUListClientDataSet1 PrimingSummaryClientDataSet1 TipsClientDataSet MWUListClientDataSet2 "
            "PrimingsClientDataSet2 PrimingSummaryClientDataSet2 SemanticTagsClientDataSet2 KeyTagClientDataSet2 "
            "GeneralPurposeClientDataSet AutoCompleteClientDataSet2 AutoTagClientDataSet KeyWordClientDataSet "
            "KeyMWUClientDataSet CategoriesClientDataSet CategorySummaryClientDataSet1 CategorySummaryClientDataSet2 "
            "KeyAssocClientDataSet1 KeyAssocClientDataSet2 TextConcClientDataSet1 MiCollocationsClientDataSet1 "
            "MiCollocationsClientDataSet2 CategoriesClientDataSet2 ClustersClientDataSet1 ClustersClientDataSet2 "
            "DeltapCollocationsClientDataSet1 DeltapCollocationsClientDataSet2 SentenceBreakdownClientDataSet1 "
            "SentenceBreakdownStemsClientDataSet SentenceBreakdownOtherClientDataSet")
            .split(u' ');
    return names;
}

// Runs through the afterOpen hooks the constructor sets on the tables in utf8DisplayTables.
// Handlers are installed by field position, so no field names are needed.
void TForm2::ClientDataSet1AfterOpen(DataSet &table)
{
    // Fields are made anew with every packet, so the handler goes on again each time.
    for (int i = 0; i < table.fieldCount(); ++i)
        table.setTextHandler(i, &TForm2::OnGetText);
}

QString TForm2::OnGetText(const Field &field)
{
    // 8-bit fields hold UTF-8, so the plain value already is the decoded text.
    return field.asString();
}

void TForm2::WordListsClientDataSetAfterScroll(DataSet &table)
{
    // Form5 can be null while a table moves its cursor; the event is then dropped. The two
    // handlers below follow the same rule.
    if (Form5)
        Form5->wordListScrolled(table);
}

void TForm2::CorporaAvailableClientDataSetAfterScroll(DataSet &table)
{
    if (Form5)
        Form5->corpusScrolled(table);
}

void TForm2::CorpusTextListClientDataSetAfterScroll(DataSet &table)
{
    if (Form5)
        Form5->textListScrolled(table);
}
