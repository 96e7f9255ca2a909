/*
 * Holds the program's shared data in one object, as members by value. Two macro lists drive the
 * declarations: an entry of the first becomes a table whose name string equals its identifier, and
 * an entry of the second becomes a data source built with the address of its table. Code elsewhere
 * reaches the members directly through the global Form2 pointer, as the main window does, or asks
 * for them by name. Because the sources take addresses of tables, the order of the declarations
 * inside the class matters.
 */
#pragma once

// The data hub: every shared in-memory table of the program, the data sources that
// bind them to controls, the three server connections, and the hub's sort orders.

#include "dataset/dataset.h"
#include "dataset/datasource.h"
#include "remote/sqlconnection.h"

#include <QObject>

// Every table of the hub, by its design name.
#define KV_HUB_TABLES(X)                                                                                               \
    X(CorporaAvailableClientDataSet)                                                                                   \
    X(CorporaAvailableCloneClientDataSet)                                                                              \
    X(CorporaAvailableCloneClientDataSet2)                                                                             \
    X(PrimingFreqsClientDataSet)                                                                                       \
    X(PrimingFreqsClientDataSet2)                                                                                      \
    X(CategoriesClientDataSet)                                                                                         \
    X(CategoriesClientDataSet2)                                                                                        \
    X(ClonedCategoriesClientDataSet1)                                                                                  \
    X(WordListsClientDataSet)                                                                                          \
    X(LeftLinesClientDataSet1)                                                                                         \
    X(RightLinesClientDataSet1)                                                                                        \
    X(PrimingsClientDataSet1)                                                                                          \
    X(PrimingsClientDataSet2)                                                                                          \
    X(PrimingSummaryClientDataSet1)                                                                                    \
    X(PrimingSummaryClientDataSet2)                                                                                    \
    X(KeyTagClientDataSet1)                                                                                            \
    X(KeyTagClientDataSet2)                                                                                            \
    X(SemanticTagsClientDataSet1)                                                                                      \
    X(SemanticTagsClientDataSet2)                                                                                      \
    X(MWUListClientDataSet1)                                                                                           \
    X(MWUListClientDataSet2)                                                                                           \
    X(MiCollocationsClientDataSet1)                                                                                    \
    X(MiCollocationsClientDataSet2)                                                                                    \
    X(DeltapCollocationsClientDataSet1)                                                                                \
    X(DeltapCollocationsClientDataSet2)                                                                                \
    X(CategorySummaryClientDataSet1)                                                                                   \
    X(CategorySummaryClientDataSet2)                                                                                   \
    X(KeyAssocClientDataSet1)                                                                                          \
    X(KeyAssocClientDataSet2)                                                                                          \
    X(ClustersClientDataSet1)                                                                                          \
    X(ClustersClientDataSet2)                                                                                          \
    X(LeftCorpusPrimingFreqsClientDataSet1)                                                                            \
    X(RightCorpusPrimingFreqsClientDataSet2)                                                                           \
    X(LeftCorpusCategoriesClientDataSet1)                                                                              \
    X(RightCorpusCategoriesClientDataSet2)                                                                             \
    X(KeyWordClientDataSet)                                                                                            \
    X(KeyMWUClientDataSet)                                                                                             \
    X(CorpusTextListClientDataSet)                                                                                     \
    X(TextConcClientDataSet1)                                                                                          \
    X(GeneralPurposeClientDataSet)                                                                                     \
    X(AutoCompleteClientDataSet)                                                                                       \
    X(AutoCompleteClientDataSet2)                                                                                      \
    X(AutoMWUClientDataSet)                                                                                            \
    X(SimilarMeaningClientDataSet)                                                                                     \
    X(AutoTagClientDataSet)                                                                                            \
    X(SentenceBreakdownClientDataSet1)                                                                                 \
    X(SentenceBreakdownStemsClientDataSet)                                                                             \
    X(SentenceBreakdownOtherClientDataSet)                                                                             \
    X(BrokenDownPartsFoundClientDataSet1)                                                                              \
    X(ClonedSentenceBreakdownClientDataSet1)                                                                           \
    X(BrokenDownSentenceSuggestionsClientDataSet1)                                                                     \
    X(UserSettings)                                                                                                    \
    X(TipsClientDataSet)                                                                                               \
    X(EmptyClientDataSet1)                                                                                             \
    X(LexiconLookupClientDataSet)                                                                                      \
    X(ConcBondsClientDataSet1)                                                                                         \
    X(DIYCorpusTextsClientDataSet1)                                                                                    \
    X(DIYCorpusSentencesClientDataSet1)                                                                                \
    X(DIYCorpusSentencesClientDataSet2)                                                                                \
    X(DIYCorpusWordsClientDataSet1)                                                                                    \
    X(DIYCorpusWordInstancesClientDataSet1)                                                                            \
    X(DIYCorpusPairsClientDataSet1)                                                                                    \
    X(DIYCorpusPairInstancesClientDataSet1)                                                                            \
    X(DIYCorpusSubTotalCountsClientDataSet1)                                                                           \
    X(DIYCorpusSubTotalCountsClientDataSet2)                                                                           \
    X(DIYCollocationResultsClientDataSet1)                                                                             \
    X(DIYWordsCloneClientDataSet1)                                                                                     \
    X(DIYCorpusTextsClientDataSet2)                                                                                    \
    X(DIYCorpusWordsClientDataSet2)                                                                                    \
    X(DIYCorpusPairsClientDataSet2)                                                                                    \
    X(DIYCorpusPairsClientDataSet3)                                                                                    \
    X(DIYCorpusWordInstancesClientDataSet2)                                                                            \
    X(DIYCorpusPairInstancesClientDataSet2)                                                                            \
    X(DIYCorpusWrapperClientDataSet1)                                                                                  \
    X(DIYCompareCorpusTextsClientDataSet)                                                                              \
    X(DIYCompareCorpusSentencesClientDataSet)                                                                          \
    X(DIYCompareCorpusWordsClientDataSet)                                                                              \
    X(DIYCompareCorpusWordInstancesClientDataSet)                                                                      \
    X(DIYCompareCorpusPairsClientDataSet)                                                                              \
    X(DIYCompareCorpusSubTotalCountsClientDataSet)                                                                     \
    X(DIYCompareCorpusPairInstancesClientDataSet)

// Every data source of the hub and the table it binds.
#define KV_HUB_SOURCES(X)                                                                                              \
    X(CorporaAvailableDataSource, CorporaAvailableClientDataSet)                                                       \
    X(CorporaAvailableCloneDataSource, CorporaAvailableCloneClientDataSet)                                             \
    X(CorporaAvailableCloneDataSource2, CorporaAvailableCloneClientDataSet2)                                           \
    X(CategoriesDataSource, CategoriesClientDataSet)                                                                   \
    X(ClonedCategoriesDataSource1, ClonedCategoriesClientDataSet1)                                                     \
    X(WordListsDataSource, WordListsClientDataSet)                                                                     \
    X(LeftLinesDataSource1, LeftLinesClientDataSet1)                                                                   \
    X(RightLinesDataSource1, RightLinesClientDataSet1)                                                                 \
    X(CorpusTextListDataSource, CorpusTextListClientDataSet)                                                           \
    X(GeneralPurposeDataSource1, GeneralPurposeClientDataSet)                                                          \
    X(AutoCompleteDataSource, AutoCompleteClientDataSet)                                                               \
    X(RightSideAutoCompleteDataSource, AutoCompleteClientDataSet2)                                                     \
    X(AutoMWUDataSource1, AutoMWUClientDataSet)                                                                        \
    X(RightSideSimilarMeadningDataSource1, SimilarMeaningClientDataSet)                                                \
    X(AutoTagDataSource, AutoTagClientDataSet)                                                                         \
    X(TipsDataSource, TipsClientDataSet)                                                                               \
    X(SentenceBreakdownDataSource1, SentenceBreakdownClientDataSet1)                                                   \
    X(SentenceBreakDownStemsDataSource1, SentenceBreakdownStemsClientDataSet)                                          \
    X(SentenceBreakdownOtherDataSource, SentenceBreakdownOtherClientDataSet)                                           \
    X(BrokenDownSentenceSuggestionsDataSource1, BrokenDownSentenceSuggestionsClientDataSet1)                           \
    X(DIYCorpusTextsDataSource1, DIYCorpusTextsClientDataSet1)                                                         \
    X(DIYCorpusWordsDataSource1, DIYWordsCloneClientDataSet1)

// A new table needs one line in KV_HUB_TABLES. A new source needs one in KV_HUB_SOURCES, and its
// second argument must be a table of the first list. A table may go without a source, as
// KeyWordClientDataSet does. The pairing cannot be read off the names: DIYCorpusWordsDataSource1
// binds DIYWordsCloneClientDataSet1, not DIYCorpusWordsClientDataSet1. Being a QObject, the hub
// cannot be copied, so its tables are shared by pointer or reference.
class TForm2 : public QObject {
    Q_OBJECT
public:
    // The member initialisers below run before the constructor's body, so the tables, sources and
    // connections are already built, with their names set, when the body starts. A hub given a
    // parent is deleted by that parent, so it must then be created with new and not deleted twice.
    explicit TForm2(QObject *parent = nullptr);
    // The body runs while the members are still alive. After it they go in reverse order of
    // declaration: the connections first, then the sources, then the tables, so a source never
    // outlasts the table it points to.
    ~TForm2() override;

// The macro turns the identifier into its own design name. For example, X(UserSettings) becomes a
// DataSet member UserSettings built with the string "UserSettings". Renaming an entry therefore
// changes the member and the lookup name together, and code that asks for the old string has to be
// changed too.
#define KV_DECLARE_TABLE(n) kv::dataset::DataSet n{QStringLiteral(#n)};
    // Must stay ahead of the KV_HUB_SOURCES expansion. Members are initialised in the order they
    // are declared, and a source's initialiser takes the address of a table; with the two swapped,
    // sources would be handed tables whose constructors had not run yet.
    KV_HUB_TABLES(KV_DECLARE_TABLE)
#undef KV_DECLARE_TABLE

#define KV_DECLARE_SOURCE(n, t) kv::dataset::DataSource n{QStringLiteral(#n), &t};
    KV_HUB_SOURCES(KV_DECLARE_SOURCE)
#undef KV_DECLARE_SOURCE

    kv::remote::SQLConnection SQLConnection1{QStringLiteral("SQLConnection1")};
    // The connections are written out by hand and not generated from a list, so here the member
    // name and the string have to be kept equal by whoever edits them.
    kv::remote::SQLConnection SQLConnection2{QStringLiteral("SQLConnection2")};
    kv::remote::SQLConnection SQLConnection3{QStringLiteral("SQLConnection3")};

    // Lookups by design name; nullptr for a name the hub does not hold.
    kv::dataset::DataSet *table(const QString &name);
    // Expects the source's own name, not that of its table: "LeftLinesDataSource1", not
    // "LeftLinesClientDataSet1". The hub's sources are members, so the pointer is borrowed: the
    // caller must not delete it, nor keep it beyond the life of the hub. Test for nullptr before
    // use when the name comes from data.
    kv::dataset::DataSource *dataSource(const QString &name);
    // The list is returned by value, so a caller may reorder or shorten it freely. The pointers in
    // it lead to the shared tables, though, and closing or emptying one through the list affects
    // the whole program.
    QList<kv::dataset::DataSet *> tables();
    // Static, so the count can be asked for without a hub, even while Form2 is null.
    static int tableCount();
    // A side's result tables besides its lines, in the order new lines close them.
    QList<kv::dataset::DataSet *> sideresulttables(bool right);

    // The tables whose text is decoded as UTF-8 for display each time they open.
    static const QStringList &utf8DisplayTables();

    // Receives the opened table as its argument, so one handler can serve many tables and must not
    // assume a particular one.
    void ClientDataSet1AfterOpen(kv::dataset::DataSet &table);
    // Static and given a const field: it has no hub to read from, and it returns the text to show
    // instead of writing it back into the field.
    static QString OnGetText(const kv::dataset::Field &field);

    // The row that counts is the one the cursor stands on when this is called. The main window's
    // wordListScrolled takes the same kind of argument and reads display_name, details and status
    // from it, so those fields have to exist in the table.
    void WordListsClientDataSetAfterScroll(kv::dataset::DataSet &table);
    // The main window's counterpart, corpusScrolled, closes CorpusTextListClientDataSet when it
    // handles a corpus row. Code that walks through the corpora must therefore not count on the
    // text list staying open if its moves reach that method.
    void CorporaAvailableClientDataSetAfterScroll(kv::dataset::DataSet &table);
    // The matching textListScrolled in the main window takes its permission from a button set for
    // the current corpus, so a corpus row has to be handled before a text row.
    void CorpusTextListClientDataSetAfterScroll(kv::dataset::DataSet &table);

private:
    // Private, like the two methods after it, so set-up and tear-down stay in the hub's own hands
    // and no outside code can run them a second time on live tables.
    void FormCreate();
    void FormDestroy();
    void defineDesignLayouts();
};

// The main window checks this pointer for null while closing, but uses it directly when it is
// first shown and when a corpus row is scrolled to. The hub must therefore exist before the main
// window is shown, and stay until that window no longer handles scrolling.
extern TForm2 *Form2;
