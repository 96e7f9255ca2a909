/*
 * Gives each word of a sentence a part-of-speech tag, then packs what can be read from tags, words
 * and punctuation into small bit sets for sentences and words. tagSentence guesses tags from word
 * lists and word shape and corrects them by their neighbours; wordTags prefers tags the corpus
 * already holds. Word sets also need the words met earlier in the text, so an EarlierWords record
 * passes from sentence to sentence in text order. Sentence indexes count from 0 through the whole
 * corpus, while text, paragraph and sentence numbers count from 1.
 */
#include "linefeatures.h"

#include <QHash>
#include <QSet>
#include <QStringView>

namespace kvtest {

namespace {

using Words = QSet<QString>;

Words wordsOf(std::initializer_list<const char *> list)
{
    // Matching is exact, case included, so list entries are in lower case and a word must be
    // lower-cased before it is looked up.
    Words set;
    for (const char *w : list)
        set.insert(QString::fromLatin1(w));
    return set;
}

// ---- The tagger's word lists (closed classes first, then a few open-class hints)

const QHash<QString, QString> &closedClass()
{
    // Built once, on the first call. A word holds one tag, and adding it again replaces the
    // earlier tag. "to", "that", "her", "there" and "need" are not listed, because tagSentence
    // chooses their tags by the next word.
    static const QHash<QString, QString> tags = [] {
        QHash<QString, QString> t;
        auto add = [&t](const char *tag, std::initializer_list<const char *> words) {
            for (const char *w : words)
                t.insert(QString::fromLatin1(w), QString::fromLatin1(tag));
        };
        // "no" and "every" share the article tag, so articleCode has to compare the word itself to
        // tell "the", "a" and "an" from them; "no" and "every" end up as code 6 there.
        add("at", {"the", "a", "an", "no", "every"});
        add("dt",
            {"this", "these", "those", "each", "some", "any", "all", "both", "another", "either", "neither", "such"});
        add("ap", {"many", "few", "several", "other", "more", "most", "much", "less", "least"});
        add("pp$", {"my", "your", "his", "its", "our", "their"});
        add("pps", {"he", "she", "it"});
        add("ppss", {"i", "you", "we", "they"});
        add("ppo", {"me", "him", "us", "them"});
        add("ppl", {"myself", "yourself", "himself", "herself", "itself", "ourselves", "themselves"});
        add("pp$$", {"mine", "yours", "hers", "ours", "theirs"});
        add("pn", {"someone", "something", "anyone", "anything", "everyone", "everything", "nobody", "nothing",
                   "somebody", "everybody", "anybody", "none"});
        add("wps", {"who", "whom", "what", "whose"});
        add("wdt", {"which", "whichever"});
        add("in",
            {"of",      "in",     "on",      "at",      "by",     "for",    "with",    "from",    "into",    "onto",
             "over",    "under",  "between", "through", "across", "along",  "behind",  "beside",  "beyond",  "near",
             "towards", "toward", "about",   "after",   "before", "during", "without", "within",  "against", "among",
             "around",  "above",  "below",   "upon",    "past",   "inside", "outside", "beneath", "despite", "per"});
        add("rp", {"up", "down", "out", "off"});
        add("cc", {"and", "or", "but", "nor", "yet"});
        add("cs", {"because", "although", "though", "while", "if", "unless", "whether", "whereas", "as", "than",
                   "since", "until", "till"});
        add("wrb", {"how", "where", "why", "when", "whenever", "wherever"});
        add("md", {"can", "could", "may", "might", "must", "should", "ought", "will", "would", "shall", "dare"});
        add("be", {"be"});
        add("bem", {"am"});
        add("bez", {"is"});
        add("ber", {"are"});
        add("bedz", {"was"});
        add("bed", {"were"});
        add("ben", {"been"});
        add("beg", {"being"});
        add("hv", {"have"});
        add("hvz", {"has"});
        add("hvd", {"had"});
        add("hvg", {"having"});
        add("do", {"do"});
        add("doz", {"does"});
        add("dod", {"did"});
        // Negations have a tag of their own, but isAdverbish accepts it, so "did not go" still
        // links "go" to "did".
        add("*", {"not", "never"});
        add("ql", {"very", "too", "quite", "rather", "so", "almost", "enough"});
        add("rb", {"also",    "only",    "even",    "still",    "then",      "now",   "here", "again",    "always",
                   "often",   "soon",    "already", "away",     "back",      "ever",  "once", "together", "perhaps",
                   "later",   "today",   "tonight", "tomorrow", "yesterday", "far",   "well", "just",     "sometimes",
                   "usually", "instead", "indeed",  "however",  "forward",   "abroad"});
        add("cd", {"one",       "two",      "three",    "four",    "five",     "six",      "seven",   "eight",
                   "nine",      "ten",      "eleven",   "twelve",  "thirteen", "fourteen", "fifteen", "sixteen",
                   "seventeen", "eighteen", "nineteen", "twenty",  "thirty",   "forty",    "fifty",   "sixty",
                   "seventy",   "eighty",   "ninety",   "hundred", "thousand", "million",  "dozen"});
        add("od", {"first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth",
                   "eleventh", "twelfth"});
        // Mostly irregular pasts, which the "-ed" rule of shapeTag cannot find. Forms that also
        // serve as participles, such as "found" or "built", stand here and become "vbn" after "be"
        // or "have" in tagSentence.
        add("vbd",
            {"came",   "went",       "saw",   "took",  "gave",    "made",    "said",   "told",   "found", "stood",
             "sat",    "lay",        "ran",   "began", "brought", "thought", "knew",   "left",   "felt",  "kept",
             "held",   "wrote",      "heard", "met",   "got",     "became",  "grew",   "threw",  "drew",  "fell",
             "led",    "paid",       "sent",  "spent", "built",   "caught",  "taught", "bought", "sold",  "won",
             "lost",   "wore",       "woke",  "rose",  "broke",   "spoke",   "chose",  "drove",  "ate",   "hid",
             "shook",  "struck",     "sang",  "rang",  "fed",     "slept",   "swept",  "wept",   "lit",   "meant",
             "forgot", "understood", "hung",  "dug",   "laughed", "smiled"});
        // Participles that differ from their past form, so they need no context to be told apart
        // from "vbd".
        add("vbn", {"done",   "gone",   "seen",      "taken",  "given",  "written", "known", "grown",  "thrown",
                    "drawn",  "fallen", "broken",    "spoken", "chosen", "driven",  "eaten", "hidden", "shaken",
                    "stolen", "frozen", "forgotten", "worn",   "torn",   "born",    "sung",  "begun",  "risen"});
        // Base forms only. "walks" is not found here: it starts as an open plural noun and becomes
        // "vbz" after a word such as "she". A listed verb after an article or adjective becomes a
        // noun in tagSentence.
        add("vb", {"go",      "come",    "see",      "take",       "give",   "make",   "say",    "tell",    "find",
                   "know",    "think",   "get",      "keep",       "let",    "help",   "bring",  "sing",    "play",
                   "stay",    "meet",    "hear",     "read",       "learn",  "hold",   "leave",  "begin",   "become",
                   "live",    "believe", "remember", "understand", "forget", "buy",    "sell",   "walk",    "talk",
                   "work",    "move",    "reach",    "show",       "try",    "want",   "look",   "ask",     "use",
                   "call",    "feel",    "build",    "carry",      "change", "watch",  "wait",   "write",   "speak",
                   "answer",  "pay",     "plant",    "practise",   "dance",  "eat",    "drink",  "sleep",   "run",
                   "stand",   "sit",     "turn",     "follow",     "return", "visit",  "share",  "join",    "listen",
                   "fix",     "protect", "improve",  "grow",       "catch",  "send",   "spend",  "lose",    "win",
                   "start",   "finish",  "cross",    "plan",       "save",   "reduce", "repair", "collect", "prepare",
                   "explain", "check",   "clean",    "count",      "climb",  "wash",   "cook",   "teach"});
        add("jj",
            {"old",       "new",       "good",      "bad",     "great",    "small",     "big",     "large",   "long",
             "short",     "high",      "low",       "little",  "young",    "cold",      "warm",    "hot",     "dark",
             "black",     "white",     "red",       "blue",    "green",    "yellow",    "grey",    "brown",   "silver",
             "soft",      "hard",      "calm",      "slow",    "fast",     "quiet",     "loud",    "narrow",  "wide",
             "flat",      "deep",      "heavy",     "kind",    "happy",    "sad",       "strange", "plain",   "pale",
             "empty",     "full",      "busy",      "early",   "late",     "whole",     "free",    "safe",    "clear",
             "real",      "true",      "sure",      "ready",   "able",     "main",      "local",   "strong",  "special",
             "different", "important", "common",    "simple",  "easy",     "difficult", "best",    "better",  "worse",
             "worst",     "poor",      "rich",      "glad",    "wet",      "dry",       "thick",   "thin",    "bright",
             "fresh",     "fine",      "nice",      "lovely",  "friendly", "lonely",    "ill",     "patient", "silent",
             "certain",   "possible",  "likely",    "recent",  "last",     "next",      "same",    "own",     "proud",
             "afraid",    "alone",     "tired",     "angry",   "gentle",   "huge",      "tiny",    "open",    "close",
             "public",    "general",   "new-found", "elderly", "daily",    "weekly",    "holy",    "ugly",    "silly"});
        return t;
    }();
    return tags;
}

const Words &nounExceptions()
{
    // shapeTag looks here before it tries suffixes. Without the list "morning" would be tagged
    // "vbg", "family" "rb" and "archive" "jj".
    static const Words w = wordsOf(
        {"morning",  "evening", "thing",    "king",    "ring",   "spring",  "string", "wing",   "ceiling", "wedding",
         "building", "railing", "pudding",  "family",  "supply", "reply",   "rally",  "belly",  "jelly",   "lily",
         "bed",      "shed",    "speed",    "need",    "music",  "traffic", "topic",  "clinic", "logic",   "olive",
         "archive",  "forest",  "interest", "harvest", "chest",  "guest",   "nest",   "rest",   "west",    "test"});
    return w;
}

const Words &verbExceptions()
{
    // Keeps verbs in "-ive" from the adjective rule of shapeTag. "survive" then falls through to
    // an open noun guess, which "they survive" turns into a verb.
    static const Words w =
        wordsOf({"give", "live", "drive", "arrive", "receive", "forgive", "survive", "dive", "thrive", "leave"});
    return w;
}

bool endsWithAny(const QString &w, std::initializer_list<const char *> ends)
{
    for (const char *e : ends) {
        if (w.endsWith(QLatin1StringView(e)))
            return true;
    }
    return false;
}

bool isBe(const QString &tag)
{
    // The prefix covers each form of "be" in closedClass and its negated tags such as "bez*". A
    // joined tag such as "pps+bez" starts with the pronoun and does not match.
    return tag.startsWith(u"be");
}
bool isHave(const QString &tag)
{
    return tag.startsWith(u"hv");
}
bool isDo(const QString &tag)
{
    return tag.startsWith(u"do");
}
bool isModal(const QString &tag)
{
    return tag.startsWith(u"md");
}
bool isMainVerb(const QString &tag)
{
    // Matches "vb", "vbd", "vbg", "vbn" and "vbz". Forms of "be", "have" and "do" and the modals
    // have other prefixes, which lets clauseContext tell a full verb from an auxiliary.
    return tag.startsWith(u"vb");
}
bool isAdverbish(const QString &tag)
{
    // These are the words that may stand between an auxiliary or subject and its verb; the
    // searches for a verb's neighbour step over them.
    return tag == u"*" || tag.startsWith(u"rb") || tag.startsWith(u"ql");
}
bool isSubjectPronoun(const QString &tag)
{
    // An exact match, so "it's" ("pps+bez") is not a subject still waiting for its verb, and a
    // noun after it stays a noun.
    return tag == u"pps" || tag == u"ppss";
}

// The tag of a word with an apostrophe ending ("didn't", "father's", "it's").
QString contractionTag(const QString &lower, bool capitalised)
{
    const auto &closed = closedClass();
    if (lower.endsWith(u"n't") || lower.endsWith(u"n\u2019t")) {
        // Cutting three characters would leave "ca" and "wo", which are in no list, so these two
        // are answered first. Both the straight and the curly apostrophe are accepted.
        if (lower == u"can't" || lower == u"won't" || lower == u"can\u2019t" || lower == u"won\u2019t")
            return QStringLiteral("md*");
        // "didn't" leaves "did", tagged "dod", and gives "dod*". When the rest is not in the
        // closed lists the result is a bare "*".
        const QString base = closed.value(lower.chopped(3));
        return base.isEmpty() ? QStringLiteral("*") : base + u'*';
    }
    // The caller has made sure that there is an apostrophe. lastIndexOf gives -1 for the kind that
    // is absent, so the larger value is the last apostrophe of either kind.
    const qsizetype apostrophe = qMax(lower.lastIndexOf(u'\''), lower.lastIndexOf(u'\u2019'));
    const QString base = lower.left(apostrophe);
    const QString tail = lower.mid(apostrophe + 1);
    const QString baseTag = closed.value(base);
    // After a pronoun, "there", "that" or "what" the ending is a shortened verb, not a possessive:
    // "it's" gives "pps+bez" and "we'll" gives "ppss+md". "there" and "that" have no closed tag
    // and take "pn" as their first part.
    if (baseTag.startsWith(u"pp") || baseTag == u"pn" || base == u"there" || base == u"that" || base == u"what")
        return (baseTag.isEmpty() ? QStringLiteral("pn") : baseTag) +
               (tail == u"s" ? QStringLiteral("+bez") : QStringLiteral("+md"));
    if (tail == u"s")
        return capitalised ? QStringLiteral("np$") : QStringLiteral("nn$");
    // An empty tag means no decision, as for "o'clock"; tagSentence then goes on to the name and
    // shape rules with the whole word.
    return QString();
}

struct Guess {
    QString tag;
    bool open = false; // a guess from the word's shape, which the context may change
};

// The first rule that matches wins: closed lists, noun exceptions, suffixes, then plain noun. The
// tags from lists and suffixes are marked as settled; the noun guesses stay open, and tagSentence
// may turn them into verbs.
Guess shapeTag(const QString &lower)
{
    const auto &closed = closedClass();
    if (const auto it = closed.constFind(lower); it != closed.cend())
        return {*it, false};
    if (nounExceptions().contains(lower))
        return {lower.endsWith(u's') ? QStringLiteral("nns") : QStringLiteral("nn"), true};
    const qsizetype n = lower.size();
    // The length limits keep short words, whose ending is part of the word itself, out of the
    // suffix rules: "music" has five letters and is not taken for an adjective in "-ic".
    if (n > 5 && !verbExceptions().contains(lower) &&
        endsWithAny(lower, {"ous", "ful", "less", "able", "ible", "ive", "ic", "ical", "ish"}))
        return {QStringLiteral("jj"), false};
    if (n > 4 && lower.endsWith(u"ly"))
        return {QStringLiteral("rb"), false};
    if (n > 4 && lower.endsWith(u"ing"))
        return {QStringLiteral("vbg"), false};
    if (n > 4 && lower.endsWith(u"ed") && !lower.endsWith(u"eed"))
        return {QStringLiteral("vbd"), false};
    // "glass", "bus" and "basis" end in "s" without being plurals, and words of three letters or
    // fewer are not tried. The guess is open because "walks" may be a noun or a verb.
    if (n > 3 && lower.endsWith(u's') && !endsWithAny(lower, {"ss", "us", "is"}))
        return {QStringLiteral("nns"), true};
    return {QStringLiteral("nn"), true};
}

} // namespace

// Works in three steps: a first guess for each word alone, then the five words that depend on the
// next word, then the changes that depend on the word before. The result has one tag for each span
// that wordSpans finds, and is empty for a sentence without words.
QStringList tagSentence(const QString &sentence)
{
    const QList<WordSpan> spans = wordSpans(sentence);
    const qsizetype n = spans.size();
    QStringList lower;
    QList<Guess> guess;
    for (qsizetype i = 0; i < n; ++i) {
        const QString word = sentence.mid(spans[i].start, spans[i].length);
        const QString low = word.toLower();
        lower << low;
        // A capital counts as a name except where a sentence or a quotation begins.
        const qsizetype gapFrom = i == 0 ? 0 : spans[i - 1].start + spans[i - 1].length;
        // The text between the end of the word before and the start of this one, or all text
        // before the first word.
        const QStringView gap = QStringView(sentence).mid(gapFrom, spans[i].start - gapFrom);
        // A straight quotation mark counts only directly before the word, since elsewhere in the
        // gap it may close a quotation: in "Yes" John the gap ends in a blank, so "John" still
        // counts as a name.
        const bool startsSomething = i == 0 || gap.endsWith(u'"') || gap.contains(u'\u201C') || gap.contains(u':');
        const bool capitalised = word[0].isUpper();
        // Comes before the name rule so that "John's" becomes "np$" and not "np". Each way through
        // the loop appends exactly one guess, which keeps guess, lower and spans in step.
        if (low.contains(u'\'') || low.contains(u'\u2019')) {
            const QString tag = contractionTag(low, capitalised && !startsSomething);
            if (!tag.isEmpty()) {
                guess.append({tag, false});
                continue;
            }
        }
        // "I" is always written with a capital, so it is left to the closed list, where it is
        // "ppss".
        if (capitalised && low != u"i" && !startsSomething) {
            guess.append({QStringLiteral("np"), false});
            continue;
        }
        guess.append(shapeTag(low));
    }
    // The context: verbs after "to", modals, "do" and subject pronouns; participles after
    // "be" and "have"; "to", "that", "her" and "need" by their neighbours.
    QStringList tags;
    // From here on tags holds the current answer and is edited in place, while guess is kept for
    // its open flags.
    for (const Guess &g : guess)
        tags << g.tag;
    // Gives the nearest word to the left that is not an adverb or negation, or -1 when there is
    // none. It reads tags as corrected so far.
    auto previousSkippingAdverbs = [&](qsizetype i) {
        qsizetype j = i - 1;
        while (j >= 0 && isAdverbish(tags[j]))
            --j;
        return j;
    };
    // After "that", one of these tags suggests a new clause, so "that" is a conjunction: "that
    // the" gives "cs", while "that book" gives "dt".
    static const Words nominal = wordsOf({"at", "dt", "ap", "pp$", "ppo", "pps", "ppss", "pn", "cd", "od", "np", "ex"});
    for (qsizetype i = 0; i < n; ++i) {
        const QString next = i + 1 < n ? tags[i + 1] : QString();
        static const Words byNeighbours = wordsOf({"to", "that", "her", "need", "there"});
        // Their tags are settled in this loop. If they stayed open, the next loop would make a
        // verb of "her" in "did her best", because it follows a form of "do".
        if (byNeighbours.contains(lower[i]))
            guess[i].open = false;
        // The next word still has its first guess here, as the loop runs left to right. "to go"
        // gives "to" and "to school" gives "in"; "her book" gives "pp$", but "her" at the end
        // gives "ppo", since guess.value returns a closed default past the list. "need" becomes a
        // verb unless "not" follows, and "the need" is turned back into a noun by the next loop.
        if (lower[i] == u"to")
            tags[i] =
                next == u"vb" || isBe(next) || isHave(next) || isDo(next) ? QStringLiteral("to") : QStringLiteral("in");
        else if (lower[i] == u"that")
            tags[i] = nominal.contains(next) ? QStringLiteral("cs") : QStringLiteral("dt");
        else if (lower[i] == u"her")
            tags[i] = guess.value(i + 1).open || next == u"jj" ? QStringLiteral("pp$") : QStringLiteral("ppo");
        else if (lower[i] == u"need")
            tags[i] = i + 1 < n && lower[i + 1] == u"not" ? QStringLiteral("md") : QStringLiteral("vb");
        else if (lower[i] == u"there")
            tags[i] = isBe(next) ? QStringLiteral("ex") : QStringLiteral("rb");
    }
    // Needs the loop above to be finished, as "to", "that" and "her" serve as the word before.
    // Going left to right means that the tag looked back at is already final.
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype p = previousSkippingAdverbs(i);
        const QString before = p >= 0 ? tags[p] : QString();
        // "she often walks" skips "often", finds "pps" and changes "walks" from "nns" to "vbz". A
        // settled tag is left alone by this branch; the two branches below correct listed verbs
        // and past forms instead: "her walk" gives a noun and "was not found" a participle.
        if (guess[i].open && !before.isEmpty() &&
            (before == u"to" || isModal(before) || isDo(before) || isSubjectPronoun(before) ||
             before.startsWith(u"wp") || before.startsWith(u"wdt")))
            tags[i] = tags[i] == u"nns" ? QStringLiteral("vbz") : QStringLiteral("vb");
        else if (tags[i] == u"vb" && !before.isEmpty() &&
                 (before == u"at" || before.startsWith(u"dt") || before == u"ap" || before.endsWith(u'$') ||
                  before.startsWith(u"jj") || before == u"cd" || before == u"od"))
            tags[i] = QStringLiteral("nn"); // "the work", "a long walk"
        else if (tags[i] == u"vbd" && (isBe(before) || isHave(before)))
            tags[i] = QStringLiteral("vbn");
    }
    return tags;
}

QStringList wordTags(const CorpusSentence &sentence)
{
    // Stored tags are used when there is one for each word. Otherwise the string is tagged anew,
    // one tag for each span found in it, so callers that index the result by word rely on words
    // and spans agreeing.
    if (sentence.tags.size() == sentence.words.size())
        return sentence.tags;
    return tagSentence(sentence.string);
}

QString baseTag(const QString &tag)
{
    // "fw-nn-tl" becomes "nn" and "pps+bez" becomes "pps"; "$" and "*" stay. The view points into
    // the argument, so the result is copied out at the end.
    QStringView t(tag);
    if (t.startsWith(u"fw-"))
        t = t.mid(3);
    for (const QChar stop : {u'-', u'+'}) {
        const qsizetype at = t.indexOf(stop);
        // A mark in first place is left, so that such a tag is not cut down to nothing.
        if (at > 0)
            t = t.left(at);
    }
    return t.toString();
}

// Codes: 1 noun, 2 name, 3 pronoun, 4 verb (auxiliaries and modals included), 5 adjective, 6
// adverb, 7 number, 0 anything else. They must stay below 8, because wordFeatureSetsAfter stores
// the code in the low three bits of a set that uses the higher bits for other things.
int partOfSpeechCode(const QString &tag)
{
    const QString base = baseTag(tag);
    const QStringView t(base);
    if (t.startsWith(u"np"))
        return 2;
    if (t.startsWith(u"nn") || t.startsWith(u"nr"))
        return 1;
    if (t.startsWith(u"pp") || t.startsWith(u"pn") || t.startsWith(u"wp"))
        return 3;
    if (t.startsWith(u"vb") || t.startsWith(u"be") || t.startsWith(u"hv") || t.startsWith(u"do") || t.startsWith(u"md"))
        return 4;
    if (t.startsWith(u"jj"))
        return 5;
    if (t.startsWith(u"rb") || t.startsWith(u"ql") || t.startsWith(u"wrb"))
        return 6;
    if (t.startsWith(u"cd") || t.startsWith(u"od"))
        return 7;
    return 0;
}

// ---- Sentences

namespace {

// A paragraph of one sentence without a closing full stop, question or exclamation mark.
bool isHeadingSentence(const QString &s)
{
    // Steps back over closing quotation marks and brackets to the mark that ends the sentence, so
    // a quoted "Stop!" is no heading. A string with nothing else in it gives false. That the
    // paragraph has one sentence is checked by paragraphsOf.
    qsizetype end = s.size();
    while (end > 0 && (s[end - 1] == u'"' || s[end - 1] == u'\u201D' || s[end - 1] == u')' || s[end - 1] == u'\''))
        --end;
    return end > 0 && s[end - 1] != u'.' && s[end - 1] != u'!' && s[end - 1] != u'?';
}

struct Paragraphs {
    QList<int> sentences; // by paragraph - 1
    QList<bool> heading;
    // Paragraph numbers from 1; both stay 0 when each paragraph of the text is a heading.
    int firstBody = 0;
    int lastBody = 0;
};

Paragraphs paragraphsOf(const Corpus &corpus, const CorpusText &text)
{
    // The lists are indexed by paragraph - 1, so each sentence of the text must have a paragraph
    // number from 1 to paragraphCount.
    Paragraphs p;
    p.sentences.fill(0, text.paragraphCount);
    p.heading.fill(false, text.paragraphCount);
    for (int i = text.firstSentence; i < text.firstSentence + text.sentenceCount; ++i)
        ++p.sentences[corpus.sentences()[i].paragraph - 1];
    // A second pass, because a heading can be recognised only once the sentences of its paragraph
    // have all been counted.
    for (int i = text.firstSentence; i < text.firstSentence + text.sentenceCount; ++i) {
        const CorpusSentence &s = corpus.sentences()[i];
        p.heading[s.paragraph - 1] = p.sentences[s.paragraph - 1] == 1 && isHeadingSentence(s.string);
    }
    for (int k = 1; k <= text.paragraphCount; ++k) {
        if (!p.heading[k - 1]) {
            if (p.firstBody == 0)
                p.firstBody = k;
            p.lastBody = k;
        }
    }
    return p;
}

} // namespace

bool sentenceHasLeadingBlank(const Corpus &corpus, int index)
{
    const QList<CorpusSentence> &sentences = corpus.sentences();
    // The blank belongs to a sentence that continues a paragraph; the first sentence of a text or
    // paragraph has none. The range tests come first, so an index outside the list gives false.
    return index > 0 && index < sentences.size() && sentences[index].number > 1 &&
           sentences[index - 1].text == sentences[index].text &&
           sentences[index - 1].paragraph == sentences[index].paragraph;
}

QString sentenceStringAsSent(const Corpus &corpus, int index)
{
    const QString &s = corpus.sentences()[index].string;
    return sentenceHasLeadingBlank(corpus, index) ? QLatin1Char(' ') + s : s;
}

// Bits: 0x01 heading in paragraph 1, 0x02 heading further on, 0x04 first and 0x08 last body
// paragraph, 0x10 first and 0x20 last sentence of its paragraph, 0x40 first sentence after a
// heading. With a heading followed by a single body paragraph of three sentences, that paragraph's
// first sentence gets 0x04 + 0x08 + 0x10 + 0x40 = 0x5C and its last 0x2C.
int sentencePositionSet(const Corpus &corpus, int index)
{
    const QList<CorpusSentence> &all = corpus.sentences();
    const CorpusSentence &s = all[index];
    const CorpusText &text = corpus.texts()[s.text - 1];
    const Paragraphs p = paragraphsOf(corpus, text);
    // The test on the sentence number comes first, so the neighbour is read only inside the same
    // text and never before the start or past the end of the list.
    const bool first = s.number == 1 || all[index - 1].paragraph != s.paragraph;
    const bool last = s.number == text.sentenceCount || all[index + 1].paragraph != s.paragraph;
    // A heading is the one sentence of its paragraph, hence both first and last; it gets no body
    // bits.
    if (p.heading[s.paragraph - 1])
        return (s.paragraph == 1 ? 0x01 : 0x02) | 0x10 | 0x20;
    int set = 0;
    if (s.paragraph == p.firstBody)
        set |= 0x04;
    if (s.paragraph == p.lastBody)
        set |= 0x08;
    if (first)
        set |= 0x10;
    if (last)
        set |= 0x20;
    // The list is indexed from 0, so paragraph - 2 is the paragraph before this one.
    if (first && s.paragraph > 1 && p.heading[s.paragraph - 2])
        set |= 0x40;
    return set;
}

// Bits: 0x01 a negation, 0x08 a subordinating word, 0x10 a reporting verb. One match is enough for
// a bit. Words are compared as stored, so they must be in lower case.
int sentenceTypeSet(const CorpusSentence &sentence)
{
    static const Words negations =
        wordsOf({"not", "never", "no", "nobody", "nothing", "none", "neither", "nor", "nowhere", "cannot"});
    static const Words subordinators =
        wordsOf({"because", "although", "though", "while", "whereas", "unless", "until", "if", "whether", "when",
                 "whenever", "wherever", "which", "who", "whom", "whose", "since"});
    static const Words reporting =
        wordsOf({"say",     "says",      "said",     "saying",   "tell",      "tells",    "told",     "ask",
                 "asks",    "asked",     "reply",    "replies",  "replied",   "explain",  "explains", "explained",
                 "report",  "reports",   "reported", "announce", "announced", "claim",    "claims",   "claimed",
                 "believe", "believes",  "believed", "think",    "thinks",    "thought",  "wonder",   "wondered",
                 "suggest", "suggested", "argue",    "argued",   "insist",    "insisted", "promise",  "promised"});
    int set = 0;
    for (const QString &w : sentence.words) {
        if (negations.contains(w) || w.endsWith(u"n't") || w.endsWith(u"n\u2019t"))
            set |= 0x01;
        if (subordinators.contains(w))
            set |= 0x08;
        if (reporting.contains(w))
            set |= 0x10;
    }
    return set;
}

// ---- Words

namespace {

int wordPlace(qsizetype position, qsizetype wordCount)
{
    // Uses the middle of the word's slot, which treats both ends alike. In five words the places
    // are 0.1, 0.3, 0.5, 0.7 and 0.9 and the sets 0x03, 0x02, 0, 0x04 and 0x0C; a single word sits
    // at 0.5 and gets 0. wordCount must not be 0.
    const double at = (position + 0.5) / double(wordCount);
    int set = 0;
    if (at < 0.2)
        set |= 0x01;
    if (at < 1.0 / 3)
        set |= 0x02;
    if (at > 2.0 / 3)
        set |= 0x04;
    if (at > 0.8)
        set |= 0x08;
    return set;
}

// Article code: 1 "the", 2 "a", 3 "an", 4 another indefinite determiner, 5 a possessive, 6 any
// other determiner, 0 none; 7 for a word outside a noun phrase.
int articleCode(const QStringList &words, const QStringList &tags, qsizetype i)
{
    const int pos = partOfSpeechCode(tags[i]);
    if (pos != 1 && pos != 2 && pos != 5 && pos != 7)
        return 7;
    static const Words indefinite = wordsOf({"some", "any", "another"});
    // Walks left from the word through nouns, adjectives, adverbs and numbers until a determiner
    // decides. In "the very old house" it passes "old" and "very" and returns 1 at "the".
    for (qsizetype j = i - 1; j >= 0; --j) {
        // Tested first, since "his" would otherwise count as a pronoun and end the walk with 0. It
        // also catches possessive nouns: "tail" in "the dog's tail" gets 5, not 1.
        if (tags[j].endsWith(u'$'))
            return 5;
        if (words[j] == u"the")
            return 1;
        if (words[j] == u"a")
            return 2;
        if (words[j] == u"an")
            return 3;
        if (indefinite.contains(words[j]))
            return 4;
        if (tags[j] == u"at" || tags[j].startsWith(u"dt") || tags[j] == u"ap")
            return 6;
        // A verb, preposition, pronoun or name ends the noun phrase, so a determiner further left
        // belongs to something else.
        const int before = partOfSpeechCode(tags[j]);
        if (before != 1 && before != 5 && before != 6 && before != 7)
            return 0;
    }
    return 0;
}

int modalCode(const QString &word)
{
    static const QHash<QString, int> codes{
        {QStringLiteral("can"), 1},     {QStringLiteral("could"), 2},     {QStringLiteral("may"), 3},
        {QStringLiteral("might"), 4},   {QStringLiteral("must"), 5},      {QStringLiteral("should"), 6},
        {QStringLiteral("need"), 7},    {QStringLiteral("ought"), 8},     {QStringLiteral("will"), 9},
        {QStringLiteral("would"), 10},  {QStringLiteral("shall"), 11},    {QStringLiteral("dare"), 12},
        {QStringLiteral("can't"), 1},   {QStringLiteral("won't"), 9},     {QStringLiteral("couldn't"), 2},
        {QStringLiteral("mustn't"), 5}, {QStringLiteral("shouldn't"), 6}, {QStringLiteral("wouldn't"), 10}};
    // A word that is not in the table gives 0, which clauseContext takes as no modal. Codes 13 to
    // 15 are phrases and are set there.
    return codes.value(word);
}

// Clauses end at punctuation between words and before a conjunction or a wh-word.
QList<qsizetype> clauseStarts(const QString &sentence, const QList<WordSpan> &spans, const QStringList &tags)
{
    // The first clause starts at word 0 even when there are no words. The starts rise, and each
    // clause runs up to the next start.
    QList<qsizetype> starts{0};
    for (qsizetype i = 1; i < spans.size(); ++i) {
        const qsizetype from = spans[i - 1].start + spans[i - 1].length;
        const QStringView gap = QStringView(sentence).mid(from, spans[i].start - from);
        // Looks only between two words, so marks before the first or after the last word start
        // nothing. A comma followed by "but" adds a single start: "He left, but she stayed" gives
        // 0 and 2.
        bool mark = false;
        for (const QChar c : gap)
            mark = mark || QStringView(u",;:()\"\u201C\u201D\u2014\u2013").contains(c);
        if (mark || tags[i] == u"cc" || tags[i] == u"cs" || tags[i].startsWith(u"wdt") || tags[i].startsWith(u"wp") ||
            tags[i] == u"wrb")
            starts << i;
    }
    return starts;
}

// Voice and modal of one clause: words [from, to).
int clauseContext(const QStringList &words, const QStringList &tags, qsizetype from, qsizetype to)
{
    // The index of the next word in the clause that is not an adverb or negation; it equals the
    // clause end when there is none, so callers test it against "to" before reading.
    auto nextVerbal = [&](qsizetype j) {
        ++j;
        while (j < to && isAdverbish(tags[j]))
            ++j;
        return j;
    };
    int modal = 0;
    bool passive = false, be = false, have = false, mainVerb = false;
    for (qsizetype j = from; j < to; ++j) {
        const QString &t = tags[j];
        const qsizetype k = nextVerbal(j);
        const QString next = k < to ? tags[k] : QString();
        const QString nextWord = k < to ? words[k] : QString();
        // The first modal of the clause wins, as each test asks for modal to be 0 still.
        if (modal == 0 && isModal(t))
            modal = modalCode(words[j]);
        if (modal == 0 && isHave(t) && nextWord == u"to")
            modal = 13; // have to
        if (modal == 0 && words[j] == u"used" && nextWord == u"to")
            modal = 14;
        if (modal == 0 && isBe(t) && nextWord == u"going" && k + 1 < to && words[k + 1] == u"to")
            modal = 15;
        // "was often seen" is passive, because the adverb is skipped and a participle follows. Any
        // other "be" may turn out to be the clause's only verb, which is decided after the loop.
        if (isBe(t)) {
            if (next.startsWith(u"vbn"))
                passive = true;
            else
                be = true;
        }
        // "have" counts as a verb of its own when neither a participle nor "to" follows: "has a
        // dog" but not "has seen" or "has to". A past tag is accepted as a participle too.
        if (isHave(t) && !next.startsWith(u"vbn") && !next.startsWith(u"ben") && !next.startsWith(u"vbd") &&
            nextWord != u"to")
            have = true;
        if (isMainVerb(t) && !(words[j] == u"used" && nextWord == u"to"))
            mainVerb = true;
    }
    // The modal code sits from bit 4 up, the voice below it: 0x04 passive, 0x02 "be" and 0x01
    // "have" without a main verb. "must be seen" gives 5 * 16 + 4 = 0x54, "she is old" 0x02.
    int set = modal << 4;
    if (passive)
        set |= 0x04;
    else if (be && !mainVerb)
        set |= 0x02;
    if (have && !mainVerb)
        set |= 0x01;
    return set;
}

// Quotation state where the sentence begins: marks left open by its paragraph's earlier sentences.
bool opensInsideQuotation(const Corpus &corpus, int index)
{
    const CorpusSentence &s = corpus.sentences()[index];
    bool inside = false;
    int first = index;
    // Goes back to the first sentence of the paragraph, so a quotation left open at the end of one
    // paragraph does not run on into the next.
    while (first > 0 && corpus.sentences()[first - 1].text == s.text &&
           corpus.sentences()[first - 1].paragraph == s.paragraph)
        --first;
    for (int j = first; j < index; ++j) {
        for (const QChar c : corpus.sentences()[j].string) {
            // A straight mark looks the same at both ends and so flips the state; curly marks set
            // it outright.
            if (c == u'"')
                inside = !inside;
            else if (c == u'\u201C')
                inside = true;
            else if (c == u'\u201D')
                inside = false;
        }
    }
    return inside;
}

// Gives a key for grouping related forms, which need not be a word: "father" and "father's" both
// give "fath". The argument is a copy because it is cut in place.
QString stemOf(QString w)
{
    if (w.endsWith(u"'s") || w.endsWith(u"\u2019s"))
        w.chop(2);
    if (w.endsWith(u"ies") && w.size() > 4)
        return w.chopped(3) + u'y';
    // The first suffix that leaves at least three letters is removed and no other is tried, so
    // "sing" stays whole.
    for (const char *suffix : {"ing", "ed", "es", "er", "est", "ly", "s"}) {
        const QLatin1StringView s(suffix);
        if (w.endsWith(s) && w.size() - s.size() >= 3) {
            w.chop(s.size());
            // Undoes a doubled consonant: "stopped" gives "stopp", then "stop". Double "s" and "l"
            // are kept, as they often belong to the word: "passed" gives "pass" and "falling"
            // gives "fall".
            if (w.size() >= 4 && w[w.size() - 1] == w[w.size() - 2] && w[w.size() - 1] != u's' &&
                w[w.size() - 1] != u'l')
                w.chop(1); // stopped, bigger
            return w;
        }
    }
    return w;
}

const Words &positiveWords()
{
    // Matched by exact form and not by stem, so each inflected form that should count has to be
    // listed, here and in negativeWords.
    static const Words w =
        wordsOf({"good",      "great",      "happy",       "glad",    "kind",     "love",    "loved",     "lovely",
                 "beautiful", "warm",       "bright",      "smile",   "smiled",   "smiling", "laugh",     "laughed",
                 "comfort",   "comforting", "comfortable", "safe",    "proud",    "pleased", "enjoy",     "enjoyed",
                 "best",      "better",     "wonderful",   "gentle",  "calm",     "hope",    "hoped",     "friendly",
                 "success",   "successful", "excellent",   "nice",    "pleasant", "joy",     "delighted", "welcome",
                 "helpful",   "benefit",    "benefits",    "improve", "improved", "healthy", "grateful",  "thanks",
                 "celebrate", "celebrated", "praise",      "cheer",   "cheered",  "win",     "won",       "winner"});
    return w;
}

const Words &negativeWords()
{
    static const Words w = wordsOf(
        {"bad",     "sad",       "ill",      "fear",       "afraid",  "angry",    "lost",    "lose",      "poor",
         "worse",   "worst",     "fail",     "failed",     "broken",  "pain",     "danger",  "dangerous", "damage",
         "damaged", "problem",   "problems", "difficult",  "wrong",   "cry",      "cried",   "alone",     "lonely",
         "worry",   "worried",   "flood",    "floods",     "flooded", "storm",    "trouble", "hurt",      "death",
         "died",    "dead",      "tired",    "shivering",  "risk",    "threat",   "crisis",  "stress",    "delay",
         "delays",  "cancelled", "complain", "complained", "ugly",    "terrible", "awful"});
    return w;
}

} // namespace

namespace {

// The forms and word families met earlier in a text.
struct EarlierWords {
    QSet<QString> forms;
    // From a stem to the forms seen with it. A word is entered in its own family too, so a search
    // for related forms has to leave out the word itself.
    QHash<QString, QSet<QString>> stems;
    void remember(const QString &w)
    {
        forms.insert(w);
        stems[stemOf(w)].insert(w);
    }
};

// The sets of a sentence's words, given the words its text has before it; adds the sentence's
// words to `earlier`.
QList<WordFeatureSets> wordFeatureSetsAfter(const Corpus &corpus, int index, EarlierWords &earlier)
{
    const CorpusSentence &s = corpus.sentences()[index];
    const QStringList &words = s.words;
    const QStringList tags = wordTags(s);
    const QList<WordSpan> &spans = s.spans;
    const qsizetype n = words.size();
    QList<WordFeatureSets> out(n);
    // Without one span for each word, positions cannot be worked out and the sets stay at their
    // defaults. The words are still remembered, so that later sentences of the text find them. The
    // test for 0 also keeps wordPlace from dividing by it.
    if (n == 0 || spans.size() != n) {
        for (const QString &w : words)
            earlier.remember(w);
        return out;
    }

    QList<int> pos(n);
    // The first word with code 4, auxiliaries included; -1 when the sentence has no verb.
    qsizetype firstVerb = -1;
    for (qsizetype i = 0; i < n; ++i) {
        pos[i] = partOfSpeechCode(tags[i]);
        if (pos[i] == 4 && firstVerb < 0)
            firstVerb = i;
    }

    // Quotation and bracket state at each word's start; where quotes open and close.
    QList<bool> inQuote(n), inBracket(n);
    QList<qsizetype> opens, closes; // character positions
    {
        // Quotations carry over from earlier sentences of the paragraph; brackets start at 0 in
        // each sentence.
        bool quote = opensInsideQuotation(corpus, index);
        int brackets = 0;
        qsizetype w = 0;
        for (qsizetype c = 0; c <= s.string.size(); ++c) {
            // The state is noted before the character at this position is handled. w only moves
            // forward, so the spans must be in rising order.
            while (w < n && spans[w].start == c) {
                inQuote[w] = quote;
                inBracket[w] = brackets > 0;
                ++w;
            }
            if (c == s.string.size())
                break;
            const QChar ch = s.string[c];
            // Both tests use the state before this character, so a straight mark is either an
            // opening or a closing one, never both.
            const bool opening = ch == u'\u201C' || (ch == u'"' && !quote);
            const bool closing = ch == u'\u201D' || (ch == u'"' && quote);
            if (opening) {
                quote = true;
                opens << c;
            } else if (closing) {
                quote = false;
                closes << c;
            } else if (ch == u'(') {
                // Counted, so that nested brackets close one by one; a closing bracket without an
                // opening one is ignored and the count stays at 0 or above.
                ++brackets;
            } else if (ch == u')' && brackets > 0) {
                --brackets;
            }
        }
    }

    const QList<qsizetype> starts = clauseStarts(s.string, spans, tags);
    // The clauses cover the sentence without gaps or overlap, so each word receives the voice and
    // modal of exactly one clause.
    for (qsizetype c = 0; c < starts.size(); ++c) {
        const qsizetype to = c + 1 < starts.size() ? starts[c + 1] : n;
        const int context = clauseContext(words, tags, starts[c], to);
        for (qsizetype i = starts[c]; i < to; ++i)
            out[i].context = context;
    }

    for (qsizetype i = 0; i < n; ++i) {
        WordFeatureSets &f = out[i];
        // The article code, 0 to 7, takes bits 5 to 7.
        f.word = articleCode(words, tags, i) << 5;

        f.position = wordPlace(i, n);
        // 0x10 says that the sentence has a verb, 0x20 that this word stands before the first one;
        // the place takes the low four bits. "The" in "The old dog barked loudly" gets 0x03 + 0x10
        // + 0x20 = 0x33.
        if (firstVerb >= 0) {
            f.position |= 0x10;
            if (i < firstVerb)
                f.position |= 0x20;
        }

        // Bits: 0x01 in brackets, 0x02 inside a quotation, 0x04 before one that opens later in the
        // sentence, 0x08 after one that has closed. Words between two quotations, like "he said"
        // in the middle of a quoted sentence, get 0x0C.
        int quotation = 0;
        if (inBracket[i])
            quotation |= 0x01;
        if (inQuote[i]) {
            quotation |= 0x02;
        } else {
            const qsizetype at = spans[i].start;
            if (std::any_of(opens.cbegin(), opens.cend(), [at](qsizetype o) { return o > at; }))
                quotation |= 0x04;
            if (std::any_of(closes.cbegin(), closes.cend(), [at](qsizetype o) { return o < at; }))
                quotation |= 0x08;
        }
        int preposition = 0;
        // Runs from far to near so that the nearer preposition overwrites the other: the result is
        // 1 or 2 words away on either side, or 0 for none. The word itself is not looked at.
        for (qsizetype d = 2; d >= 1; --d) {
            if ((i - d >= 0 && tags[i - d] == u"in") || (i + d < n && tags[i + d] == u"in"))
                preposition = int(d);
        }
        f.bracketQuote = quotation | (preposition << 4);

        f.additional = pos[i];
        // Feeling: a feeling word itself ("solo"), or one within four words either side.
        const bool positive = positiveWords().contains(words[i]);
        const bool negative = negativeWords().contains(words[i]);
        // 0x08 is positive, 0x10 negative, and 0x20 marks the word itself as the feeling word; its
        // neighbours are then ignored. For other words the search is cut off at the sentence ends,
        // and both feelings may be set.
        if (positive || negative) {
            f.additional |= (positive ? 0x08 : 0x10) | 0x20;
        } else {
            for (qsizetype j = qMax<qsizetype>(0, i - 4); j <= qMin(n - 1, i + 4); ++j) {
                if (positiveWords().contains(words[j]))
                    f.additional |= 0x08;
                if (negativeWords().contains(words[j]))
                    f.additional |= 0x10;
            }
        }
        // Repetition of content words only: "the" and "was" always repeat.
        const bool content =
            pos[i] != 0 && pos[i] != 3 && !isBe(tags[i]) && !isHave(tags[i]) && !isDo(tags[i]) && !isModal(tags[i]);
        if (content) {
            // Words of this sentence count as soon as they are passed, so the second "dog" in "the
            // dog saw the dog" gets 0x40.
            if (earlier.forms.contains(words[i]))
                f.additional |= 0x40;
            // 0x80 means that another form of the family came earlier: "walked" after "walk". The
            // same form alone sets 0x40 but not 0x80.
            const QSet<QString> family = earlier.stems.value(stemOf(words[i]));
            if (std::any_of(family.cbegin(), family.cend(), [&](const QString &w) { return w != words[i]; }))
                f.additional |= 0x80;
        }
        // Must follow the tests above, or each content word would count as its own repetition.
        // Words of all kinds are entered, not just content words.
        earlier.remember(words[i]);
    }
    return out;
}

} // namespace

QList<WordFeatureSets> wordFeatureSets(const Corpus &corpus, int index)
{
    const CorpusSentence &s = corpus.sentences()[index];
    EarlierWords earlier;
    const CorpusText &text = corpus.texts()[s.text - 1];
    // Reads again all words of the text before this sentence, since repetition depends on them.
    // For a whole text textWordFeatureSets gives the same sets without starting over for each
    // sentence.
    for (int j = text.firstSentence; j < index; ++j) {
        for (const QString &w : corpus.sentences()[j].words)
            earlier.remember(w);
    }
    return wordFeatureSetsAfter(corpus, index, earlier);
}

QList<QList<WordFeatureSets>> textWordFeatureSets(const Corpus &corpus, int textId)
{
    const CorpusText &text = corpus.texts()[textId - 1];
    // One record shared by all sentences of the text. Each call adds its own words, so the
    // sentences have to be handled in order, and a new text needs a new record.
    EarlierWords earlier;
    QList<QList<WordFeatureSets>> out;
    out.reserve(text.sentenceCount);
    for (int i = 0; i < text.sentenceCount; ++i)
        out << wordFeatureSetsAfter(corpus, text.firstSentence + i, earlier);
    return out;
}

} // namespace kvtest
