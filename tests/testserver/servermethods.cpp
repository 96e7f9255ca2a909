/*
 * Turns a compact table of method signatures into a list of ServerMethod records and an index over
 * it by name. Each table row is expanded once per non-empty name, and its input and output texts
 * are parsed into typed parameters. The list is built on first use and then stays unchanged for
 * the rest of the run, so the index can hold plain pointers into it. Callers may ask for the list
 * or for a single name in either order, because the index pulls in the list while it is being
 * built. The type names at the end are a separate mapping from the parameter type to its spelling.
 */
#include "servermethods.h"

#include <QHash>

namespace kvtest {

namespace {

// One row per method or plain/L pair. Parameters read "<type> <name>" with the types
// I (Integer), S (string), B (Boolean) and P (data packet); "K" stands for the version
// code that opens every list but echoserver2's. A result is the out parameter "result".
struct Row {
    // Both name fields are dereferenced when the table is expanded, so an absent form has to be an
    // empty string and never a null pointer.
    const char *plain; // empty when there is only the L form
    const char *lform; // empty when there is only the plain form
    // Both names of a row get the same parameters, in the order written here. An empty text means
    // no parameters, as for the inputs of echoserver2.
    const char *inputs;
    const char *outputs;
};

constexpr Row kRows[] = {
    // start-up and corpus information
    {"echoserver2", "", "",
     "S serverversion, I servermaxallowedfiles, I servermaxallowedpairsorinstances, "
     "I servermaxallowedheadwords, I servermaxallowedmultisearchterms"},
    {"getstartupdata2", "getstartupdata2L", "K, S accesscodes, B getwordlists",
     "P availablecorpora, P maincorpusprimingfreqs, P maincorpuscategoryfreqs, P secondcorpusprimingfreqs, "
     "P secondcorpuscategoryfreqs, P wordlists, S newsalert"},
    {"getcorpusfreqs2", "getcorpusfreqs2L", "K, S maincorpus, S secondcorpus",
     "P maincorpusprimingfreqs, P maincorpuscategoryfreqs, P secondcorpusprimingfreqs, P secondcorpuscategoryfreqs"},
    {"getcorpusstatistics", "getcorpusstatisticsL", "K, S maincorpus, S secondcorpus, B includemttrs", "P result"},
    {"getcorpustextlist", "getcorpustextlistL", "K, S thedb", "P result"},
    // suggestions and lookups
    {"getallsuggestionsV3", "getallsuggestionsV3L",
     "K, S thedb, S partword, S thewholestring, I thedataset, I whichlanguages, I thelimit, "
     "I partwordcursorposition, I wholestringcursorposition, I knowntable, I knowntype, I knownnode, "
     "I knowncol1, I knowncol2, I knowncol3, I knowncol4",
     "P autocomplete, P automwu, P autostemandothermwu, P automeaning, B partwordexists"},
    {"gettagsuggestions2", "gettagsuggestions2L", "K, S thedb, S partstring, I linklevel", "P result"},
    {"getsoundslikesuggestionsandotherdb", "getsoundslikesuggestionsandotherdbL",
     "K, S thedb, S theword, S otherdblist", "P soundslike, S othercorpora"},
    {"getwordfamilysuggestions", "getwordfamilysuggestionsl", "K, S thedb, S thesetofwords", "S result"},
    {"checkformwuindbs", "checkformwuindbsL", "K, S thedbs, S themwu", "S result"},
    {"getfreqsofwords3", "getfreqsofwords3L", "K, S thedb, S lexiconlist",
     "S wordsnotfound, P wordsfound, P patternsfound"},
    {"checklexiconforseveralwords4", "checklexiconforseveralwords4L",
     "K, S theleftdb, S therightdb, S theleftstring, S therightstring, S theleftwords, S therightwords, "
     "I theleftdivider, I therightdivider",
     "S leftnodestring, S rightnodestring, S leftmatch, S rightmatch, S lefterror, S righterror, "
     "P leftsuggestions, P rightsuggestions"},
    // concordance and multiple search
    {"getallconcordancedata2", "getallconcordancedata2L",
     "K, I getwhat, S thedb, S concinstructions, S thenodeandcolids, S thecoltype, S thefeature, I thelimit",
     "S sleepnotification, P textconc, P primings, P primingsummaries, P mwulist, P keytags, P semantictags, "
     "P categorysummary, P keyassoc, P micollocations, P deltapcollocations, P clusters"},
    {"getinfofromsentenceid", "getinfofromsentenceidL", "K, S thedb, S thesentenceid, I theneighbourhoodbondlevel",
     "P thecorpustextdetails, P thecorpustextmetadata"},
    {"", "getmoresourcetextL", "K, S thedb, I thetextid, I thesentenceid", "P result"},
    {"getmultisearchconcordancedata2", "getmultisearchconcordancedata2L",
     "K, I getjustfrequencies, I nodeiswordno, S thedb, S thecommandwithlimits, S thenodes, S thecol1s, "
     "S thecol2s, S thecol3s, S thecol4s, S theexcludeids, S catids, S textmetaids, S sectionmetaids, "
     "S authormetaids, S sectionauthorids, S neighbourhoodids, S primingfilterids, S quotationoptions, "
     "B usewildcards, B isorderedlist, B nogapsallowed, B getfamilies, B overrideoptimization",
     "S formulatedcommand, P freqdata, I problemlists, I toomanywildcardlists, I changenodeto"},
    {"getmultisearchplots", "getmultisearchplotsL",
     "K, I nodeiswordno, S thedb, S thecommandwithlimits, S thenodes, S thecol1s, "
     "S thecol2s, S thecol3s, S thecol4s, S theexcludeids, S catids, S textmetaids, S sectionmetaids, "
     "S authormetaids, S sectionauthorids, S neighbourhoodids, S primingfilterids, S quotationoptions, "
     "B usewildcards, B isorderedlist, B nogapsallowed, B getfamilies, B overrideoptimization",
     "P freqdata, P textdata, I problemlists, I toomanywildcardlists, I changenodeto, I plotlimit"},
    // research tools and DIY corpora against a reference corpus
    {"getkeywords", "getkeywordsL",
     "K, S thedb, S theotherdb, S tagidstring, I getwhat, I thelimit, I thetagtype, I linklevel, "
     "I catidforkeykeywords",
     "P tagkeywords, P tagkeymwus"},
    {"getprimingkeywords", "getprimingkeywordsL", "K, S thedb, S featureidstring, I getwhat, I thelimit",
     "P primingkeywords, P primingkeymwus"},
    {"getclusters", "getclustersL", "K, S thedb, S thecatids, I getwhat, I thelimit, B mergecategoryresults",
     "P result"},
    {"getkeywordsforadataset", "getkeywordsforadatasetL", "K, S thedb, I wordcount, P lexicondataset", "P result"},
    {"getkeykeywordsforadataset", "getkeykeywordsforadatasetL",
     "K, S thedb, P textwordcountsdataset, P lexicondataset, P iteminstancesdataset", "P result"},
    {"gettextlistwherewordiskeyinadataset", "gettextlistwherewordiskeyinadatasetL",
     "K, S thedb, P textwordcountsdataset, P lexicondataset, P iteminstancesdataset", "P result"},
    {"getaveragemwustatsforadataset2", "getaveragemwustatsforadataset2L",
     "K, S thedb, B isfirstloop, P textlistdataset, P pairlistdataset, P pairinstancesdataset", "P result"},
    {"getmwuforasentence", "getmwuforasentenceL",
     "K, S thedb, I sentencenum, B isfollowon, B moretofollow, S sentencetoprocess", "P result"},
    {"getcollocationscoreranges", "getcollocationscorerangesL", "K, S thedb", "P result"},
    {"getmatchingclustersforadataset", "getmatchingclustersforadatasetL",
     "K, S thedb, I categoryid, I wordcount, P clustersdataset", "P result"},
    // word lists and DIY word-list statistics
    {"getawordlist", "getawordlistL", "K, I wordlistid", "S result"},
    {"getwordlistdata", "getwordlistdataL",
     "K, I getjustfrequencies, I wordlistid, S thedb, S concinstructions, S thecatid",
     "S formulatedcommand, P freqdata"},
    {"getwordlistplots", "getwordlistplotsl", "K, I wordlistid, S thedb, S concinstructions, S thecatid",
     "P freqdata, P textdata, I plotlimit"},
    {"getwordliststatsforadataset", "getwordliststatsforadatasetL", "K, S thedb, I wordcount, P lexicondataset",
     "P result"},
    {"getwordliststatsfortwodatasetstogether", "getwordliststatsfortwodatasetstogetherL",
     "K, S thedb, I wordcount1, I wordcount2, P lexicondataset1, P lexicondataset2", "P oneway, P otherway"},
};

// Parses one parameter text, keeping its order: "K, S thedb" gives an Integer named
// Kvoversioncode, then a String named thedb.
QList<Param> parseParams(const char *text)
{
    QList<Param> params;
    // Skipping empty parts makes an empty text give an empty list instead of one blank item that
    // the assertion below would reject.
    for (const QString &item : QString::fromLatin1(text).split(u',', Qt::SkipEmptyParts)) {
        const QString p = item.trimmed();
        // The shorthand has no type letter and name to split, so it must be handled before the
        // two-part form is checked.
        if (p == u"K") {
            params.append({ParamType::Integer, QStringLiteral("Kvoversioncode")});
            continue;
        }
        static const QHash<QChar, ParamType> types{{u'I', ParamType::Integer},
                                                   {u'S', ParamType::String},
                                                   {u'B', ParamType::Boolean},
                                                   {u'P', ParamType::Packet}};
        // Checked in debug builds only. In a release build an unknown letter would quietly get the
        // default ParamType value.
        Q_ASSERT(p.size() > 2 && types.contains(p[0]) && p[1] == u' ');
        // Position 0 is the type letter and position 1 the space, so the name starts at 2: "B
        // getwordlists" gives Boolean and "getwordlists".
        params.append({types.value(p[0]), p.mid(2)});
    }
    return params;
}

QList<ServerMethod> buildMethods()
{
    QList<ServerMethod> methods;
    for (const Row &row : kRows) {
        // A row with both names, such as getcorpusstatistics, yields two entries with equal
        // parameters; echoserver2 and getmoresourcetextL yield one each.
        for (const char *name : {row.plain, row.lform}) {
            if (*name)
                methods.append({QString::fromLatin1(name), parseParams(row.inputs), parseParams(row.outputs)});
        }
    }
    return methods;
}

} // namespace

// The returned reference stays valid until static destruction at program exit. The list must stay
// const, since growing it could move its elements and leave the pointers handed out by
// findServerMethod dangling.
const QList<ServerMethod> &serverMethods()
{
    static const QList<ServerMethod> methods = buildMethods();
    return methods;
}

// Returns null for an unknown name, so callers must check. The match is exact and case-sensitive:
// getwordlistplotsl is found, getwordlistplotsL is not. The method found still belongs to the
// shared list and must not be deleted.
const ServerMethod *findServerMethod(const QString &name)
{
    static const QHash<QString, const ServerMethod *> byName = [] {
        QHash<QString, const ServerMethod *> map;
        // Iterates by reference so that the stored address is that of the list element; a loop
        // copy would be gone after each pass. If a name occurred twice in the table, the later
        // entry would replace the earlier one here, while the list would keep both.
        for (const ServerMethod &m : serverMethods())
            map.insert(m.name, &m);
        return map;
    }();
    return byName.value(name, nullptr);
}

// The spellings differ in case, with "string" and "data packet" in lower case, so text compared
// with them has to match exactly.
QString paramTypeName(ParamType t)
{
    switch (t) {
    case ParamType::Integer:
        return QStringLiteral("Integer");
    case ParamType::String:
        return QStringLiteral("string");
    case ParamType::Boolean:
        return QStringLiteral("Boolean");
    case ParamType::Packet:
        return QStringLiteral("data packet");
    }
    // Reached only for a value outside the four enumerators, which gives a null string. The switch
    // has no default, so compilers that warn about unhandled enumerators can report a newly added
    // type.
    return {};
}

} // namespace kvtest
