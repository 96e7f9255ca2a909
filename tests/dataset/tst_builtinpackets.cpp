/*
 * Checks the built-in data packets numbered 90 to 95 against expectations written out here: column
 * names and order, column types and sizes, the fifty tip rows of packet 92, and the bytes produced
 * when a loaded packet is saved again. Helpers in the unnamed namespace hold the expected lists
 * and turn packet 92 into plain structs. Most tests load a packet into a DataSet of their own,
 * while columnDetails() reads the packet's store directly to reach the field definitions. Tests
 * share no mutable state, so each can run alone. A slot ending in _data supplies the rows for the
 * slot of the same name without that ending.
 */
#include "dataset/builtinpackets.h"
#include "dataset/packet.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kv::dataset;

namespace {

// Qt::SkipEmptyParts drops the empty part that a double or trailing space would yield. Adjacent
// literals are joined by the compiler, so each line of a list needs its closing space: without it
// "SearchLimit " and "SearchResultsCount" would fuse into one name.
QStringList words(const char *spaceSeparated)
{
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The order is part of the expectation, because layouts() compares whole lists. The same holds for
// the other field lists below.
QStringList historyFields()
{
    return words(
        "HistoryID SearchCommand SearchDb SearchDisplay SearchDisplayCorpus SearchParams SearchLimit "
        "SearchResultsCount SearchDateTime LastViewDateTime SearchResults SearchPrimingsBlob "
        "SearchPrimingSummaryBlob SearchMWUListBlob SearchTagsBlob SearchSemanticTagsBlob SearchCategoriesBlob "
        "SearchAssociatesBlob SearchMICollocationsBlob SearchDeltaPCollocationsBlob SearchClustersBlob "
        "UserRanking ConfirmedFreq SearchIDs SearchType MWULimit CatID PrimingFilters AdvancedFilters "
        "CorpusPrimingFreqsBlob CorpusCategoriesBlob CorpusImageBlob CorpusInfoText SearchNodeString");
}

QStringList settingsFields()
{
    return words("DefaultIP similar_meanings ranking_method hide_duplicates default_tab limit_setting "
                 "show_full_context show_citation kwic_font show_bands other_tables_font show_bands_on_other "
                 "ShowArrowIndicators large_cloud_font small_cloud_font show_tables default_collocation_measure "
                 "chart_font ChartColour1 ChartColour2 ChartColour3 ChartColour4 ChartColour5 ChartColour6 "
                 "FreqTabDefault chart_fit_y chart_orientation access_codes GreyOutTags PlotBucketCount PlotLineWidth "
                 "PlotColours DIYSkipTags DIYProcessEntities DIYParagraph DIYSingleLineSpace DIYTagBreaks "
                 "DIYNoSentenceBreaks DIYGreyOutTags DIYSpeakerTag ExtraSetting1 ExtraSetting2 ExtraSetting3 "
                 "ExtraSetting4");
}

// The comparison is case-sensitive, so the lower-case g in Kvogreyouts has to stay.
QStringList corpusRecordFields()
{
    return words("KvoVersion KvoLexicon KvoWordInstances KvoTokenCount KvoTexts KvoSubTotals KvoSentences KvoPairs "
                 "KvoPairInstances Kvogreyouts KvoSpokenMode");
}

// Built in three parts whose order is the column order of packet 94: a fixed head, 25 generated
// names, and a fixed tail.
QStringList lineLayoutFields()
{
    QStringList names = words(
        "node_sent cb_rank idcb_corpus_words cb_word_number cb_lexical_item cb_word_start cb_word_end cb_kwic_start "
        "cb_kwic_end cb_word_feature_set cb_context_feature_set cb_bracket_quote_levels cb_additional_feature_set "
        "cb_word_position_set cb_good_for_dictionary cb_cohesive_bonds cb_conc_set_bonding cb_conc_set_bonding_stems "
        "cb_conc_mwu_rank cb_conc_mi_rank cb_conc_set_bonding_left cb_conc_set_bonding_right user_rating "
        "cb_conc_mwu_rank_left cb_conc_mwu_rank_right cb_left_right");
    // The column number is the outer loop, so all five names of col1 come before those of col2.
    // The run goes from col1_word_feature_set to col5_word_position_set; swapping the loops would
    // give the same names in an order that layouts() rejects.
    for (int k = 1; k <= 5; ++k) {
        for (const char *f : {"word_feature_set", "context_feature_set", "bracket_quote_levels",
                              "additional_feature_set", "word_position_set"})
            names << QStringLiteral("col%1_%2").arg(k).arg(QLatin1String(f));
    }
    names << words("cb_corpus_text cb_text_length cb_categoryid citationfield cb_exact_matches cb_sentence_number "
                   "cb_paragraph_number cb_sentence_position_set cb_sentence_feature_set cb_sentence_string cb_speaker "
                   "m1_paragraph_number m1_sentence_position_set m1_sentence_feature_set m1_sentence_string m1_speaker "
                   "p1_paragraph_number p1_sentence_position_set p1_sentence_feature_set p1_sentence_string p1_speaker "
                   "CardCaption ReversedLeftContext RevL2 RevL3 RevL4 R2 R3 R4 NodeString TopLineSpeaker NodeSpeaker "
                   "NodeAloneSpeaker BottomLineSpeaker LeftKWIC RightKWIC Category LeftFull RightFull TopLine "
                   "LineContainingNodeLeft LineContainingNode LineContainingNodeRight BottomLine rowid filteredout "
                   "l4colid l3colid l2colid l1colid r1colid r2colid r3colid r4colid");
    return names;
}

// This can't be derived by filtering lineLayoutFields(): the names recur there but in another
// order. For example, cb_corpus_text leads here, while node_sent leads there.
QStringList workingLineFields()
{
    return words("cb_corpus_text citationfield cb_word_number cb_sentence_string node_sent cb_rank idcb_corpus_words "
                 "cb_lexical_item cb_word_start cb_word_end cb_kwic_start cb_kwic_end cb_conc_mwu_rank "
                 "cb_conc_set_bonding cb_conc_set_bonding_left cb_conc_set_bonding_right user_rating "
                 "cb_conc_mwu_rank_left cb_conc_mwu_rank_right cb_left_right cb_paragraph_number "
                 "cb_sentence_position_set m1_paragraph_number m1_sentence_position_set m1_sentence_string "
                 "p1_paragraph_number p1_sentence_position_set p1_sentence_string Category l4colid l3colid l2colid "
                 "l1colid r1colid r2colid r3colid r4colid NodeString");
}

// Entry i is the heading of row i in packet 92. Two headings occur twice, "Just a moment" and
// "Collocations with priming summary information", so a heading doesn't identify a tip; idtips
// does. Adding or removing a tip means changing this table and the row count of 50 in
// layouts_data() and tipsInPacketOrder().
const char *const kTipHeadings[] = {
    "Frequency Information",
    "Research Base",
    "Home Network Access",
    "Suggestions and Comments?",
    "Using Kovaren for a paper?",
    "News Alerts",
    "Meanings",
    "Part of Speech",
    "Quotations",
    "Repeating words",
    "Prepositions",
    "Articles and possessives",
    "Is or Is Not?",
    "will, would shall",
    "must, should, need, ought",
    "can, could, may, might",
    "Modal verbs",
    "Passive voice?",
    "Simple or Complex Sentences?",
    "The start or end of a sentence",
    "Theme or Rheme",
    "The start or end of a paragraph",
    "The start or end of a text",
    "Titles and Headings",
    "Just a moment",
    "Just a moment",
    "Always check it out for yourself",
    "The Collocations Tab",
    "One sentence only?",
    "The Lines Tab",
    "Cards and Lines",
    "Source Information",
    "The British National Corpus",
    "Choose the corpus",
    "Collocations without priming summaries",
    "Collocations",
    "Collocations with priming summary information",
    "Collocations with priming summary information",
    "What is a word?",
    "Search suggestions",
    "Search History",
    "What are associates?",
    "Labels Tab",
    "Graphs Tab",
    "What can I use <I>Kovaren</I> for?",
    "Can I copy that word, please?",
    "Give me a copy of that!",
    "Engineering or Engin<i>eee</i> ring?",
    "Red lines may not be spelling mistakes...",
    "Let me guess what you are typing...",
};

// Holds one row of packet 92 by value, so the tests can search and compare tips after the DataSet
// they came from is gone. Members are filled by position in loadTips(), so their order matters.
struct Tip {
    int idtips = 0;
    int hintlevel = 0;
    QString topics, heading, message, imagefilelist;
};

// Loads the packet afresh on each call and walks it with the cursor, keeping the stored row order
// that tipsInPacketOrder() relies on.
QList<Tip> loadTips()
{
    DataSet table;
    loadBuiltinPacket(92, table);
    QList<Tip> tips;
    for (table.first(); !table.eof(); table.next()) {
        // The values must follow the member order of Tip. The last four are all strings, so
        // swapping two of them would still compile.
        tips.append({table.fieldByName(QStringLiteral("idtips")).asInteger(),
                     table.fieldByName(QStringLiteral("hintlevel")).asInteger(),
                     table.fieldByName(QStringLiteral("topics")).asString(),
                     table.fieldByName(QStringLiteral("heading")).asString(),
                     table.fieldByName(QStringLiteral("message")).asString(),
                     table.fieldByName(QStringLiteral("imagefilelist")).asString()});
    }
    return tips;
}

} // namespace

class TestBuiltinPackets : public QObject {
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void columnDetails_data();
    void columnDetails();
    void tipsInPacketOrder();
    void tellingTips_data();
    void tellingTips();
    void tipValues();
    void zeroByteTopicReadsEmpty();
    void resavesUnchanged_data();
    void resavesUnchanged();
    void loadingSwitchesChangeLogOff();
    void unknownNumberRaises();
};

// Packet 92 is the one expected to carry rows; the others are empty tables that supply just a
// layout.
void TestBuiltinPackets::layouts_data()
{
    // QFETCH looks columns up by these names and types, so a rename or type change has to be made
    // in the test function too.
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("rows");

    QTest::addRow("90 empty history") << 90 << historyFields() << 0;
    QTest::addRow("91 empty settings") << 91 << settingsFields() << 0;
    QTest::addRow("92 tips") << 92 << words("idtips hintlevel topics heading message imagefilelist") << 50;
    QTest::addRow("93 DIY corpus record") << 93 << corpusRecordFields() << 0;
    QTest::addRow("94 line layout") << 94 << lineLayoutFields() << 0;
    QTest::addRow("95 DIY working lines") << 95 << workingLineFields() << 0;
}

// A packet without rows must still give an open table with all its columns, which is why isOpen()
// is checked separately from the record count.
void TestBuiltinPackets::layouts()
{
    QFETCH(int, number);
    QFETCH(QStringList, fields);
    QFETCH(int, rows);

    DataSet table;
    loadBuiltinPacket(number, table);
    QVERIFY(table.isOpen());
    QCOMPARE(table.fieldNames(), fields);
    QCOMPARE(table.recordCount(), rows);
}

// Samples columns from each packet instead of listing them all. In size and prefix, 0 means "not
// compared", so a memo row states its 4-byte prefix and leaves the size unchecked.
void TestBuiltinPackets::columnDetails_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("field");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");   // WIDTH of a text column, else 0
    QTest::addColumn<int>("prefix"); // length prefix of a varying column, else 0
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("readOnly");

    // The defaults describe a fixed-size, optional, writable column, so the rows spell out just
    // what differs. The tag joins number and field, as in "94 cb_rank", which keeps columns that
    // occur in two packets apart in the test output.
    const auto add = [](int n, const char *field, FieldType type, int size = 0, int prefix = 0, bool required = false,
                        bool readOnly = false) {
        QTest::addRow("%d %s", n, field) << n << QString::fromLatin1(field) << type << size << prefix << required
                                         << readOnly;
    };
    // The sole row expecting a read-only column; note that it isn't required.
    add(90, "HistoryID", FieldType::AutoInc, 0, 0, false, true);
    add(90, "SearchCommand", FieldType::WideMemo, 0, 4);
    add(90, "SearchDb", FieldType::WideString, 90, 1);
    add(90, "SearchParams", FieldType::Memo, 0, 4);
    add(90, "LastViewDateTime", FieldType::DateTime);
    add(90, "SearchResults", FieldType::Blob, 0, 4);
    add(90, "UserRanking", FieldType::Int16);
    add(90, "SearchType", FieldType::WideString, 40, 1);
    add(90, "SearchNodeString", FieldType::String, 45, 1);
    add(91, "DefaultIP", FieldType::WideString, 510, 2);
    add(91, "similar_meanings", FieldType::UInt8);
    add(91, "ranking_method", FieldType::String, 20, 1);
    add(91, "limit_setting", FieldType::Int32);
    add(91, "access_codes", FieldType::WideMemo, 0, 4);
    add(91, "DIYTagBreaks", FieldType::Memo, 0, 4);
    add(91, "ExtraSetting4", FieldType::Int32);
    add(92, "idtips", FieldType::Int32, 0, 0, true);
    add(92, "hintlevel", FieldType::Int8);
    // Prefix length varies with the column: the 387-byte topics has two bytes of prefix, the
    // 135-byte heading below has one.
    add(92, "topics", FieldType::String, 387, 2);
    add(92, "heading", FieldType::String, 135, 1);
    add(92, "message", FieldType::String, 3072, 2);
    add(92, "imagefilelist", FieldType::String, 1536, 2);
    add(93, "KvoVersion", FieldType::String, 20, 1);
    add(93, "KvoLexicon", FieldType::Blob, 0, 4);
    add(93, "KvoTokenCount", FieldType::Int32);
    add(93, "Kvogreyouts", FieldType::Memo, 0, 4);
    add(93, "KvoSpokenMode", FieldType::UInt8);
    add(94, "cb_rank", FieldType::Int32, 0, 0, true);
    add(94, "cb_word_start", FieldType::Int32); // a very long sentence passes 32767 characters
    add(94, "p1_paragraph_number", FieldType::Int32);
    add(94, "cb_word_feature_set", FieldType::Float);
    add(94, "cb_good_for_dictionary", FieldType::Int8);
    add(94, "user_rating", FieldType::Int32, 0, 0, true);
    add(94, "col5_word_position_set", FieldType::Int32, 0, 0, true);
    add(94, "citationfield", FieldType::String, 6144, 2);
    add(94, "cb_sentence_string", FieldType::Memo, 0, 4);
    add(94, "cb_speaker", FieldType::String, 45, 1);
    add(94, "CardCaption", FieldType::String, 415, 2);
    add(94, "ReversedLeftContext", FieldType::String, 185, 1);
    add(94, "Category", FieldType::String, 32, 1);
    add(94, "BottomLine", FieldType::String, 4096, 2);
    add(94, "rowid", FieldType::Int64);
    // The same name can have a different type in another packet: citationfield and Category are
    // memos here but sized strings in packet 94.
    add(95, "citationfield", FieldType::Memo, 0, 4);
    add(95, "cb_word_start", FieldType::Int32);
    add(95, "cb_left_right", FieldType::Int32);
    add(95, "Category", FieldType::Memo, 0, 4);
    // A width of 255 comes with a 2-byte prefix, although 255 itself would fit in one byte;
    // ReversedLeftContext, at 185, has a 1-byte prefix.
    add(95, "NodeString", FieldType::String, 255, 2);
}

void TestBuiltinPackets::columnDetails()
{
    QFETCH(int, number);
    QFETCH(QString, field);
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(int, prefix);
    QFETCH(bool, required);
    QFETCH(bool, readOnly);

    // Goes through readPacket() instead of a DataSet, because the check needs the FieldDef entries
    // as they were read from the packet.
    const auto store = readPacket(builtinPacket(number));
    const int c = store->fieldIndex(field);
    // QVERIFY leaves the function on failure, so an unknown name with a negative index doesn't
    // reach the array access below.
    QVERIFY(c >= 0);
    const FieldDef &def = store->fields[c];
    QCOMPARE(def.type, type);
    if (size > 0)
        QCOMPARE(def.size, size);
    // QCOMPARE wants both sides to have the same type, hence the cast to int.
    if (prefix > 0)
        QCOMPARE(int(packetFieldLength(def)), prefix);
    QCOMPARE(def.required, required);
    QCOMPARE(def.readOnly, readOnly);
}

// Row order is descending idtips, from 99 to 4. With 50 rows in that span the ids have gaps, so an
// id can't be worked out from a row's position.
void TestBuiltinPackets::tipsInPacketOrder()
{
    const QList<Tip> tips = loadTips();
    // Must come before the loop: it stops the test if there are more rows than kTipHeadings has
    // entries.
    QCOMPARE(tips.size(), 50);
    for (int i = 0; i < tips.size(); ++i) {
        QCOMPARE(tips[i].heading, QString::fromLatin1(kTipHeadings[i]));
        // The strict comparison also proves that no id occurs twice, which lets tellingTips() look
        // a tip up by id.
        if (i > 0)
            QVERIFY2(tips[i].idtips < tips[i - 1].idtips, qPrintable(tips[i].heading));
    }
    QCOMPARE(tips.first().idtips, 99);
    QCOMPARE(tips.last().idtips, 4);
}

// Picks one tip for each hintlevel from 0 to 3 and compares the short columns in full; the message
// text is left to tipValues().
void TestBuiltinPackets::tellingTips_data()
{
    QTest::addColumn<int>("idtips");
    QTest::addColumn<int>("hintlevel");
    QTest::addColumn<QString>("topics");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("imagefilelist");

    QTest::addRow("97") << 97 << 0 << "Searching"
                        << "Home Network Access"
                        << "ConnectHomeNetwork_256.png";
    // The picture list names the same entry three times, so this row would catch a loader that
    // removes duplicates.
    QTest::addRow("39") << 39 << 1 << "Searching"
                        << "Search History"
                        << "GeneralMessage:12;GeneralMessage:12;GeneralMessage:12";
    // The entries run 16, 18, 17, 19: the stored order counts and isn't sorted.
    QTest::addRow("33") << 33 << 2 << "Tags and Associates"
                        << "Labels Tab"
                        << "GeneralMessage:33;RightClick:16;RightClick:18;RightClick:17;RightClick:19";
    QTest::addRow("59") << 59 << 3 << "Cards and Lines"
                        << "Cards and Lines"
                        << "Size32:00;Size32:05;Size32:08;Size32:18";
}

void TestBuiltinPackets::tellingTips()
{
    QFETCH(int, idtips);
    QFETCH(int, hintlevel);
    QFETCH(QString, topics);
    QFETCH(QString, heading);
    QFETCH(QString, imagefilelist);

    const QList<Tip> tips = loadTips();
    // The iterator points into the local list, so that list has to stay alive until the last
    // comparison.
    const auto it = std::find_if(tips.begin(), tips.end(), [&](const Tip &t) { return t.idtips == idtips; });
    QVERIFY(it != tips.end());
    QCOMPARE(it->hintlevel, hintlevel);
    QCOMPARE(it->topics, topics);
    QCOMPARE(it->heading, heading);
    QCOMPARE(it->imagefilelist, imagefilelist);
}

// Checks rules that hold for every tip, where tellingTips() compares single rows exactly.
void TestBuiltinPackets::tipValues()
{
    const QStringList allowedTopics = {QStringLiteral("Searching"),           QStringLiteral("Cards and Lines"),
                                       QStringLiteral("Collocations"),        QStringLiteral("Primings"),
                                       QStringLiteral("Tags and Associates"), QStringLiteral("Settings and Exporting"),
                                       QStringLiteral("Linguistic Theory"),   QStringLiteral("Statistical Formulae")};
    // An entry must match as a whole, in one of three forms: a known prefix with exactly two
    // digits, such as Size32:05; a file name ending in .png; or an angle-bracketed Form with a
    // number and at least one part after a bar, such as <Form3|a_1>. <Form3> alone fails.
    const QRegularExpression picture(QStringLiteral(
        "^((GeneralMessage|RightClick|Size32):\\d\\d|[A-Za-z0-9_]+\\.png|<Form\\d+(\\|[A-Za-z0-9_]+)+>)$"));

    int general = 0;
    for (const Tip &tip : loadTips()) {
        const bool waiting = tip.heading == QLatin1String("Just a moment");
        // A "Just a moment" tip must have level 127, the largest value its Int8 column can hold;
        // any other tip must lie between 0 and 5.
        QVERIFY2(waiting ? tip.hintlevel == 127 : tip.hintlevel >= 0 && tip.hintlevel <= 5, qPrintable(tip.heading));
        // Empty topics are counted and not split, since splitting an empty string yields one empty
        // part, which isn't among the allowed topics.
        if (tip.topics.isEmpty())
            ++general;
        else {
            for (const QString &topic : tip.topics.split(QLatin1Char(',')))
                QVERIFY2(allowedTopics.contains(topic), qPrintable(tip.heading + QLatin1String(": ") + topic));
        }
        // The limit is the width of the message column, 3072, and it is measured in UTF-8 bytes:
        // an accented letter such as é counts as two.
        QVERIFY2(!tip.message.isEmpty() && tip.message.toUtf8().size() <= 3072, qPrintable(tip.heading));
        if (!tip.imagefilelist.isEmpty()) {
            for (const QString &entry : tip.imagefilelist.split(QLatin1Char(';')))
                QVERIFY2(picture.match(entry).hasMatch(), qPrintable(entry));
        }
        QVERIFY(tip.imagefilelist.toUtf8().size() <= 1536);
    }
    // These are the three tips whose topics read as empty; resavesUnchanged() expects the same
    // number.
    QCOMPARE(general, 3);
}

// The length of 29 is passed explicitly because the literal contains zero bytes, at which a plain
// C string would end. It adds up as 2 prefix bytes, 1 zero byte, 1 heading prefix and 25
// characters of heading; 25 is the \x19 in the literal.
void TestBuiltinPackets::zeroByteTopicReadsEmpty()
{
    // The packet holds topics as the one byte 0 (2-byte prefix 1), followed by the heading.
    const QByteArray stored("\x01\x00\x00\x19Suggestions and Comments?", 29);
    // Confirms that the stored form is really in the packet; otherwise the check on the loaded tip
    // could pass on a topic stored as plain empty.
    QVERIFY(builtinPacket(92).contains(stored));

    const QList<Tip> tips = loadTips();
    const auto it = std::find_if(tips.begin(), tips.end(),
                                 [](const Tip &t) { return t.heading == QLatin1String("Suggestions and Comments?"); });
    QVERIFY(it != tips.end());
    // QString treats null and empty as equal here, so either result passes.
    QCOMPARE(it->topics, QString());
}

void TestBuiltinPackets::resavesUnchanged_data()
{
    QTest::addColumn<int>("number");
    // The tag is the bare number, and resavesUnchanged() compares it with "92" to choose its
    // expectation, so changing the format would break that test.
    for (int n = 90; n <= 95; ++n)
        QTest::addRow("%d", n) << n;
}

void TestBuiltinPackets::resavesUnchanged()
{
    QFETCH(int, number);
    const QByteArray resource = builtinPacket(number);
    DataSet table;
    loadBuiltinPacket(number, table);
    // Saved straight after loading, with no edit in between, so any difference comes from reading
    // and writing alone.
    const QByteArray saved = table.data();

    // Field definitions and packet properties come back byte for byte.
    const int metadataLength = quint8(resource[22]) | quint8(resource[23]) << 8;
    // The length is a little-endian 16-bit value at offsets 22 and 23: bytes 0x2C and 0x01 give 44
    // + 256 = 300. The quint8 casts matter where char is signed, as a byte of 0x80 or more would
    // otherwise turn negative and spoil the result. The count starts at the first byte of the
    // packet.
    QCOMPARE(saved.left(metadataLength), resource.left(metadataLength));

    // A text stored as one zero byte reads as empty and is written back as an empty value, one
    // byte shorter; the tips carry three such topics. Every other byte comes back as it was.
    const int zeroByteTexts = qstrcmp(QTest::currentDataTag(), "92") == 0 ? 3 : 0;
    QCOMPARE(saved.size(), resource.size() - zeroByteTexts);
    if (zeroByteTexts == 0)
        QCOMPARE(saved, resource);
    else {
        // Packet 92 can't equal its resource byte for byte, so the test asks for stability
        // instead: loading the saved bytes and saving again must change nothing further.
        DataSet again;
        again.setData(saved);
        QCOMPARE(again.data(), saved);
    }
}

// Starts from a table with one column and its change log on, so that both the layout and the log
// setting have something to be replaced by the load.
void TestBuiltinPackets::loadingSwitchesChangeLogOff()
{
    DataSet table;
    table.fieldDefs() = {FieldDef(QStringLiteral("x"), FieldType::Int32)};
    table.createDataSet();
    table.setLogChanges(true);

    loadBuiltinPacket(92, table);
    QVERIFY(!table.logChanges());
    QCOMPARE(table.fieldCount(), 6);
    table.first();
    // Level 77 is outside what tipValues() accepts, so it differs from the stored value and the
    // post is a real change. A count of 0 then shows that the edit wasn't logged, beyond what the
    // flag reports.
    table.edit();
    table.fieldByName(QStringLiteral("hintlevel")).setInteger(77);
    table.post();
    QCOMPARE(table.changeCount(), 0);
}

// Tries the numbers directly below and above the range 90 to 95, where an off-by-one in the bounds
// would show.
void TestBuiltinPackets::unknownNumberRaises()
{
    QVERIFY_THROWS_EXCEPTION(DataSetError, builtinPacket(89));
    QVERIFY_THROWS_EXCEPTION(DataSetError, builtinPacket(96));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBuiltinPackets)
#include "tst_builtinpackets.moc"
