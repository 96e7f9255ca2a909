// The DIY corpus file without the window: the record written and read back, the merge against
// one import of all the texts, older and damaged files, and the text statistics with the MTTR.

#include "damagedrecord.h"
#include "diydamagedfiles.h"
#include "diytestcorpus.h"

#include "dataset/builtinpackets.h"
#include "diycorpuscheck.h"
#include "diycorpusfile.h"
#include "diystatistics.h"

#include <QRandomGenerator>
#include <QtTest>
#include <set>
#include <utility>

using namespace diychecks;
using namespace Qt::StringLiterals;
using kv::diy::DIYCorpusValues;

namespace {

const QStringList kBodies = {
    u"The cat sat on the mat. The dog sat too.\n\nA new paragraph starts here."_s,
    u"Dogs and cats are friends. Cats sleep a lot."_s,
    u"The river ran cold. Fish swam in the river, and the cat watched."_s,
    u"Zebras graze. The zebra's stripes are bold!\n\nNothing more."_s,
};

kv::diy::DIYCorpusTables tablesof(Corpus &c)
{
    return {&c.texts, &c.sentences, &c.words, &c.instances, &c.pairs, &c.pairInstances, &c.counts};
}

std::vector<QByteArray> packets(const kv::diy::DIYCorpusTables &t)
{
    std::vector<QByteArray> out;
    for (DataSet *d : t.all())
        out.push_back(d->isOpen() ? d->data() : QByteArray());
    return out;
}

QByteArray filebytes(Corpus &c, const QStringList &greyouts = {}, quint8 spoken = 0)
{
    DataSet wrapper;
    return kv::diy::diycorpusfilebytes(wrapper, kv::dataset::builtinPacket(93), tablesof(c),
                                       {qint32(c.tokens), greyouts, spoken});
}

// The file's record with one field changed, or left out.
QByteArray alteredfile(const QByteArray &file, const QString &field, const QByteArray &blob, bool drop = false)
{
    DataSet record;
    record.setData(file);
    record.first();
    DataSet out;
    for (const kv::dataset::FieldDef &d : std::as_const(record).fieldDefs())
        if (!(drop && d.name == field))
            out.fieldDefs() << kv::dataset::FieldDef(d.name, d.type, d.size);
    out.createDataSet();
    out.append();
    for (const kv::dataset::FieldDef &d : std::as_const(out).fieldDefs())
        out.fieldByName(d.name).setValue(d.name == field ? QVariant(blob) : record.fieldByName(d.name).value());
    out.post();
    return out.data();
}

// Loads the file into the tables as the window's replace does, restoring them on failure.
bool replaceinto(Corpus &c, const QByteArray &file, DIYCorpusValues &values, bool merge = false,
                 bool *converted = nullptr)
{
    DataSet wrapper;
    try {
        kv::diy::readdiycorpusfile(wrapper, file);
    } catch (const kv::diy::DIYCorpusFileInvalid &) {
        return false;
    }
    const kv::diy::DIYCorpusSnapshot snapshot(tablesof(c), values, merge);
    kv::diy::DIYLoadProgress progress;
    progress.converting = [converted] {
        if (converted)
            *converted = true;
    };
    try {
        if (merge) {
            Corpus scratch({});
            kv::diy::diymergecorpus(wrapper, tablesof(c), tablesof(scratch), values, progress);
        } else {
            kv::diy::diyreplacecorpus(wrapper, tablesof(c), values, progress);
        }
        kv::diy::setdiystandardindexes(tablesof(c), nullptr);
        return true;
    } catch (const std::exception &) {
        snapshot.restore(tablesof(c), values, nullptr);
        return false;
    }
}

std::optional<double> bruteforcemttr(const std::vector<qint32> &ids)
{
    if (ids.size() < 400)
        return std::nullopt;
    double sum = 0;
    std::size_t windows = 0;
    for (std::size_t start = 0; start + 400 <= ids.size(); ++start, ++windows)
        sum += double(std::set<qint32>(ids.begin() + qsizetype(start), ids.begin() + qsizetype(start) + 400).size()) /
               400.0;
    return sum / double(windows);
}

} // namespace

class TestDiyCorpusFile : public QObject {
    Q_OBJECT
private slots:
    void recordlayout();
    void saveandopen();
    void mergeequalsoneimport();
    void olderinstancelayouts();
    void damagedfiles_data();
    void damagedfiles();
    void damagedvalues_data();
    void damagedvalues();
    void soundfilechecks();
    void emptyblob();
    void mttr();
    void statistics();
};

// The built-in record is the eleven fields of the file, and a written file has one row.
void TestDiyCorpusFile::recordlayout()
{
    DataSet record;
    kv::dataset::loadBuiltinPacket(93, record);
    QCOMPARE(record.fieldNames(), kv::diy::diycorpusfilefields());
    QCOMPARE(record.fieldByName(u"KvoVersion"_s).size(), 20);
    Corpus c(kBodies);
    DataSet file;
    file.setData(filebytes(c));
    QCOMPARE(file.recordCount(), 1);
    QCOMPARE(file.fieldByName(u"KvoVersion"_s).asString(), u"3.30"_s);
}

void TestDiyCorpusFile::saveandopen()
{
    Corpus c(kBodies);
    const QByteArray file = filebytes(c, {u"grey one"_s, u"grey two"_s}, 3);
    Corpus other({u"Something else entirely."_s});
    DIYCorpusValues values{7, {u"old"_s}, 1};
    QVERIFY(replaceinto(other, file, values));
    QCOMPARE(packets(tablesof(other)), packets(tablesof(c)));
    QCOMPARE(values.tokenCount, qint32(c.tokens));
    QCOMPARE(values.greyouts, (QStringList{u"grey one"_s, u"grey two"_s}));
    QCOMPARE(values.spokenMode, quint8(3));
    QCOMPARE(other.words.indexName(), u"bylexform"_s);
    QCOMPARE(other.instances.indexName(), u"bylexid"_s);
}

// The first two texts in the corpus, the last two merged from a file: the same counts as one
// import of all four, with the file's ids after the corpus's.
void TestDiyCorpusFile::mergeequalsoneimport()
{
    Corpus whole(kBodies), first(kBodies.mid(0, 2)), second(kBodies.mid(2));
    const qint32 firstSentences = maxOf(first.sentences, "sentenceno");
    const qint32 firstForms = maxOf(first.words, "lex_id");
    const QMap<QString, int> firstFreqs = formFrequencies(first.words);
    DIYCorpusValues values{qint32(first.tokens), {}, 0};
    QVERIFY(replaceinto(first, filebytes(second), values, true));

    QCOMPARE(values.tokenCount, qint32(whole.tokens));
    QCOMPARE(formFrequencies(first.words), formFrequencies(whole.words));
    QCOMPARE(pairCounts(first.pairs), pairCounts(whole.pairs));
    QCOMPARE(ints(first.texts, "idcorpustexts"), (std::vector<qint32>{1, 2, 3, 4}));
    QCOMPARE(strings(first.texts, "filename"), (QStringList{u"t1"_s, u"t2"_s, u"t1"_s, u"t2"_s}));
    QCOMPARE(ints(first.counts, "textid"), (std::vector<qint32>{1, 2, 3, 4}));
    QCOMPARE(ints(first.counts, "subtotal"), ints(whole.counts, "subtotal"));
    const std::vector<qint32> sentences = ints(first.sentences, "sentenceno");
    QCOMPARE(sentences.size(), ints(whole.sentences, "sentenceno").size());
    QCOMPARE(sentences[std::size_t(firstSentences)], firstSentences + 1);
    // Forms new to the corpus take ids after its largest.
    const QMap<int, QString> ids = formsById(first.words);
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        if (!firstFreqs.contains(it.value()))
            QVERIFY2(it.key() > firstForms, qPrintable(it.value()));
    checkInvariants(tablesof(first), values.tokenCount);
}

// Word instances from an older layout: copied where name and type agree, and a layout with
// every current name (and more) kept as it was stored.
void TestDiyCorpusFile::olderinstancelayouts()
{
    Corpus c(kBodies);
    for (bool extra : {false, true}) {
        DataSet older;
        for (const kv::dataset::FieldDef &d : std::as_const(c.instances).fieldDefs())
            if (extra || d.name != u"word_number_in_text"_s)
                older.fieldDefs() << kv::dataset::FieldDef(d.name, d.type, d.size);
        if (extra)
            older.fieldDefs() << kv::dataset::FieldDef(u"note"_s, kv::dataset::FieldType::Int32);
        older.createDataSet();
        for (c.instances.first(); !c.instances.eof(); c.instances.next()) {
            older.append();
            for (const kv::dataset::FieldDef &d : std::as_const(older).fieldDefs())
                if (d.name != u"note"_s)
                    older.fieldByName(d.name).setValue(c.instances.fieldByName(d.name).value());
            older.post();
        }
        const QByteArray file = alteredfile(filebytes(c), u"KvoWordInstances"_s, older.data());
        Corpus target({u"x"_s});
        DIYCorpusValues values;
        bool converted = false;
        QVERIFY(replaceinto(target, file, values, false, &converted));
        QCOMPARE(converted, !extra);
        QCOMPARE(target.instances.fieldCount(), extra ? 12 : 11);
        QCOMPARE(ints(target.instances, "lex_id"), ints(c.instances, "lex_id"));
        QCOMPARE(ints(target.instances, "word_end"), ints(c.instances, "word_end"));
        if (!extra)
            QVERIFY(
                std::ranges::all_of(ints(target.instances, "word_number_in_text"), [](qint32 v) { return v == 0; }));
    }
}

void TestDiyCorpusFile::damagedfiles_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<bool>("invalid"); // refused before anything is read
    for (bool merge : {false, true}) {
        const char *mode = merge ? "merge" : "replace";
        QTest::addRow("%s: truncated", mode) << 0 << merge << true;
        QTest::addRow("%s: no KvoSpokenMode", mode) << 1 << merge << true;
        QTest::addRow("%s: a blob that is no packet", mode) << 2 << merge << false;
        QTest::addRow("%s: pairs without their forms", mode) << 3 << merge << false;
        QTest::addRow("%s: no texts", mode) << 4 << merge << false;
    }
    // Every word list sorts on the frequencies (a merge adds them up, and always needed them).
    QTest::addRow("replace: a lexicon without frequencies") << 5 << false << false;
}

// A damaged file leaves the corpus exactly as it was.
void TestDiyCorpusFile::damagedfiles()
{
    QFETCH(int, damage);
    QFETCH(bool, merge);
    QFETCH(bool, invalid);
    Corpus source(kBodies.mid(2));
    const QByteArray good = filebytes(source);
    QByteArray file;
    switch (damage) {
    case 0:
        file = good.left(good.size() / 2);
        break;
    case 1:
        file = alteredfile(good, u"KvoSpokenMode"_s, {}, true);
        break;
    case 2:
        file = alteredfile(good, u"KvoSentences"_s, "no packet at all");
        break;
    case 4:
        file = kvtest::damagedrecord(good, u"KvoTexts"_s);
        break;
    case 5:
        file = kvtest::damagedrecord(good, u"KvoLexicon"_s, u"lex_freq"_s);
        break;
    default: {
        DataSet pairs;
        pairs.fieldDefs() << kv::dataset::FieldDef(u"pair_id"_s, kv::dataset::FieldType::Int32);
        pairs.createDataSet();
        pairs.appendRecord({1});
        file = alteredfile(good, u"KvoPairs"_s, pairs.data());
        break;
    }
    }
    Corpus c(kBodies.mid(0, 2));
    const std::vector<QByteArray> before = packets(tablesof(c));
    DIYCorpusValues values{qint32(c.tokens), {u"g"_s}, 2};
    DataSet wrapper;
    bool refused = false;
    try {
        kv::diy::readdiycorpusfile(wrapper, file);
    } catch (const kv::diy::DIYCorpusFileInvalid &) {
        refused = true;
    }
    QCOMPARE(refused, invalid);
    QVERIFY(!replaceinto(c, file, values, merge));
    QCOMPARE(packets(tablesof(c)), before);
    QCOMPARE(values.tokenCount, qint32(c.tokens));
    QCOMPARE(values.greyouts, QStringList{u"g"_s});
    QCOMPARE(values.spokenMode, quint8(2));
}

void TestDiyCorpusFile::damagedvalues_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("mode"); // 0 replace, 1 merge, 2 compare
    const std::vector<DamagedCorpusFile> files = damagedcorpusfiles();
    for (std::size_t d = 0; d < files.size(); ++d)
        for (int mode : {0, 1, 2})
            QTest::addRow("%s: %s",
                          mode == 0   ? "replace"
                          : mode == 1 ? "merge"
                                      : "compare",
                          files[d].name)
                << int(d) << mode;
}

// A file whose values no saved corpus holds is refused, and the corpus stays exactly as it was
// (a merge would have added its counts to the corpus's, a compare corpus given keyness from them).
void TestDiyCorpusFile::damagedvalues()
{
    QFETCH(int, damage);
    QFETCH(int, mode);
    Corpus source(kBodies.mid(2));
    const QByteArray file = damagedcorpusfiles()[std::size_t(damage)].make(filebytes(source));
    QVERIFY(file != filebytes(source));
    if (mode == 2) {
        Corpus compare({});
        for (DataSet *t : tablesof(compare).all())
            t->close();
        DataSet wrapper;
        kv::diy::readdiycorpusfile(wrapper, file);
        DIYCorpusValues values;
        QVERIFY_THROWS_EXCEPTION(
            kv::diy::DIYCorpusFileInvalid,
            kv::diy::diyloadcomparecorpus(wrapper, tablesof(compare), values,
                                          kv::diy::diytablelayout(kv::diy::DIYTable::WordInstances), {}));
        return;
    }
    Corpus c(kBodies.mid(0, 2));
    const std::vector<QByteArray> before = packets(tablesof(c));
    DIYCorpusValues values{qint32(c.tokens), {u"g"_s}, 2};
    QVERIFY(!replaceinto(c, file, values, mode == 1));
    QCOMPARE(packets(tablesof(c)), before);
    QCOMPARE(values.tokenCount, qint32(c.tokens));
}

// Sound corpora pass: one import, a merge of two, and an empty one.
void TestDiyCorpusFile::soundfilechecks()
{
    Corpus first(kBodies.mid(0, 2)), second(kBodies.mid(2));
    kv::diy::checkdiycorpustables(tablesof(first), first.tokens);
    DIYCorpusValues values{qint32(first.tokens), {}, 0};
    QVERIFY(replaceinto(first, filebytes(second), values, true));
    kv::diy::checkdiycorpustables(tablesof(first), values.tokenCount);
    Corpus none({});
    kv::diy::checkdiycorpustables(tablesof(none), 0);
    QVERIFY_THROWS_EXCEPTION(kv::diy::DIYCorpusFileInvalid,
                             kv::diy::checkdiycorpustables(tablesof(first), values.tokenCount + 1));
}

// A table whose blob is empty opens empty, in its current layout (the pair tables, left out
// together); a file without any table is an empty corpus.
void TestDiyCorpusFile::emptyblob()
{
    Corpus c(kBodies);
    const QByteArray file = alteredfile(alteredfile(filebytes(c), u"KvoPairs"_s, {}), u"KvoPairInstances"_s, {});
    Corpus target({u"Some pairs here."_s});
    const QStringList layout = target.pairs.fieldNames();
    DIYCorpusValues values;
    QVERIFY(replaceinto(target, file, values));
    QVERIFY(target.pairs.isOpen());
    QCOMPARE(target.pairs.recordCount(), 0);
    QCOMPARE(target.pairs.fieldNames(), layout);
    QCOMPARE(target.words.data(), c.words.data());

    Corpus none({});
    for (DataSet *t : tablesof(none).all())
        t->close();
    QVERIFY(replaceinto(target, filebytes(none), values));
    QCOMPARE(target.words.recordCount(), 0);
    QCOMPARE(target.texts.recordCount(), 0);
    QCOMPARE(values.tokenCount, 0);
}

void TestDiyCorpusFile::mttr()
{
    std::vector<qint32> ids;
    for (int i = 0; i < 399; ++i)
        ids.push_back(i % 150);
    QVERIFY(!kv::diy::diymttr(ids));
    ids.push_back(7);
    QCOMPARE(*kv::diy::diymttr(ids), 150.0 / 400.0); // one window
    ids.push_back(399);
    QCOMPARE(*kv::diy::diymttr(ids), *bruteforcemttr(ids)); // two windows
    QRandomGenerator random(11);
    for (int i = 0; i < 3000; ++i)
        ids.push_back(qint32(random.bounded(600)));
    QVERIFY(qFuzzyCompare(*kv::diy::diymttr(ids), *bruteforcemttr(ids)));
}

// Cells of the texts and of the total row under their conditions.
void TestDiyCorpusFile::statistics()
{
    // Two texts of one sentence each: no sentence total; a third sentence makes one.
    for (bool third : {false, true}) {
        Corpus c({u"One short sentence."_s, third ? u"Two here. And three."_s : u"Only one."_s});
        const auto rows =
            kv::diy::diystatisticsrows({&c.texts, &c.counts, &c.words, &c.instances}, true, true, u"Total"_s);
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows[0].size(), std::size_t(33));
        QCOMPARE(rows[0][10].toLongLong(), 1); // "Sentences"
        QVERIFY(!rows[0][11].isValid());       // its mean needs two
        QCOMPARE(rows[2][1].toString(), u"Total"_s);
        QCOMPARE(rows[2][3].toLongLong(), c.tokens);
        QCOMPARE(rows[2][4].toLongLong(), qint64(c.words.recordCount()));
        QCOMPARE(rows[2][10].isValid(), third);
        QCOMPARE(rows[2][11].isValid(), third);
        QVERIFY(!rows[2][12].isValid() && !rows[2][13].isValid()); // one paragraph per text
        QCOMPARE(rows[0][9].toLongLong(), 0);                      // no MTTR under 400 tokens
        QCOMPARE(rows[2][9].toLongLong(), 0);
        QVERIFY(!rows[2][8].isValid());
        QCOMPARE(rows[0][6].toLongLong(), 400);
        QVERIFY(!rows[2][6].isValid()); // no complete block in either text
    }
    // Texts with different block sizes leave the total's block size and STTR empty.
    Corpus c(kBodies);
    c.counts.first();
    c.counts.edit();
    c.counts.fieldByName(u"SBlockSize"_s).setInteger(200);
    c.counts.post();
    const auto rows = kv::diy::diystatisticsrows({&c.texts, &c.counts, &c.words, &c.instances}, true, false, u"T"_s);
    QCOMPARE(rows[0].size(), std::size_t(31));
    QVERIFY(!rows.back()[6].isValid() && !rows.back()[7].isValid());
    QCOMPARE(rows.back()[10].toLongLong(), 6); // two texts of two paragraphs: a paragraph total
    QVERIFY(rows.back()[11].isValid());
    // A short counts layout gives four columns.
    DataSet shortcounts;
    shortcounts.fieldDefs() << kv::dataset::FieldDef(u"textid"_s, kv::dataset::FieldType::Int32)
                            << kv::dataset::FieldDef(u"subtotal"_s, kv::dataset::FieldType::Int32);
    shortcounts.createDataSet();
    shortcounts.appendRecord({1, 9});
    QVERIFY(!kv::diy::diyhasextendedcounts(shortcounts));
    const auto four = kv::diy::diystatisticsrows({&c.texts, &shortcounts, &c.words, &c.instances}, false, true, u"T"_s);
    QCOMPARE(four.size(), std::size_t(kBodies.size() + 1));
    QCOMPARE(four[0].size(), std::size_t(4));
    QCOMPARE(four[0][3].toLongLong(), 9);
    // A text without a counts row has no token count, and adds nothing to the total.
    QVERIFY(!four[1][3].isValid());
    QCOMPARE(four.back()[3].toLongLong(), 9);
}

QTEST_GUILESS_MAIN(TestDiyCorpusFile)
#include "tst_diycorpusfile.moc"
