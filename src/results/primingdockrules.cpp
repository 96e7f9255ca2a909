/*
 * Turns the evidence levels of a feature page into the file name of the picture its dock icon
 * shows, and can list the names that are possible. primingdockpicture is a pure switch over the
 * icon index; simple pages go through pair or oneOrSeveral, and pages with special combinations
 * spell out their own tests. primingdockpicturenames finds the names by running that switch over
 * the combinations of the codes in kPageCodes. The table and the switch therefore have to agree: a
 * code missing from an icon's row would keep its pictures out of the list.
 */
#include "primingdockrules.h"

#include <initializer_list>
#include <set>

namespace kv::results {

namespace {

// The feature codes of each icon's page that decide its picture.
const std::array<std::initializer_list<int>, kPrimingDockIcons> kPageCodes = {{
    {1},
    {2, 3},
    {4, 5},
    {6, 7},
    {8, 9},
    {17, 18, 19, 20},
    {15, 16},
    {42, 43, 44, 45},
    {12, 13, 14},
    {39, 40, 41},
    {35, 32, 33, 34},
    {10, 11},
    {21, 22, 23, 24, 25, 26, 27},
    {29, 30, 31},
    {36, 37},
    {46, 47, 48, 49},
    {50, 51},
}};

QString name(const char *s)
{
    return QString::fromLatin1(s);
}

// Both, the first only, the second only; nothing otherwise.
QString pair(bool a, bool b, const char *both, const char *first, const char *second)
{
    // Both has to be tested first; otherwise the test on a alone would catch that case and the
    // joint picture would not appear.
    if (a && b)
        return name(both);
    if (a)
        return name(first);
    if (b)
        return name(second);
    return {};
}

// The one picture of exactly one feature of `codes`, or `several` for two or more.
QString oneOrSeveral(const std::array<std::int32_t, 52> &e, std::initializer_list<int> codes,
                     std::initializer_list<const char *> single, const char *several)
{
    int count = 0;
    const char *picked = nullptr;
    // The name pointer walks in step with codes, so single needs a name for each code, in the same
    // order.
    auto s = single.begin();
    for (int code : codes) {
        if (e[code] != 0) {
            ++count;
            // A later hit overwrites an earlier one, which does no harm because picked is read
            // only when count is 1. With 43 alone the quotation page shows the BeforeQuotes
            // picture; with 43 and 45 count is 2 and the general one is used.
            picked = *s;
        }
        // Advances for codes without evidence too, or the names would slip against the codes.
        ++s;
    }
    if (count == 0)
        return {};
    return name(count == 1 ? picked : several);
}

} // namespace

QString primingdockpicture(int icon, const std::array<std::int32_t, 52> &evidence)
{
    const auto f = [&evidence](int code) { return evidence[code] != 0; };
    switch (icon) {
    case 0:
        return f(1) ? name("120_TextTitleUGreen.png") : QString();
    case 1:
        return pair(f(2), f(3), "120_Heading2FollowsHeadingGreen_U_Green.png", "120_Heading2_U_Green.png",
                    "120_Heading2FollowsHeadingGreen.png");
    case 2:
        return pair(f(4), f(5), "120_TextPosition2Arrows_Up_Green_Down_Green.png",
                    "120_TextPosition2Arrows_Up_Green.png", "120_TextPosition2Arrows_Down_Green.png");
    case 3:
        return pair(f(6), f(7), "120_TextLinesTopLineGreenBottomLineGreen.png", "120_TextLinesTopLineGreen.png",
                    "120_TextLinesBottomLineGreen.png");
    case 4:
        return pair(f(8), f(9), "120_ParagraphPosition_Top_Green_Bottom_Green.png",
                    "120_ParagraphPosition_TopGreen.png", "120_ParagraphPosition_Bottom_Green.png");
    case 5:
        // Four codes fold into two sides: 17 or 18 lights the left, 19 or 20 the right. Evidence
        // for 17 and 18 together still gives the left-only picture, while 18 with 19 gives the
        // joint one.
        return pair(f(17) || f(18), f(19) || f(20), "120_SentencePositionLeftGreenRightGreen.png",
                    "120_SentencePositionLeftGreen.png", "120_SentencePositionRightGreen.png");
    case 6:
        // Theme and Rheme together contradict each other: no picture.
        if (f(15) != f(16))
            return name(f(15) ? "120_ThemeRhemePlain_Leaf_Green.png" : "120_ThemeRhemePlain_Picture_Green.png");
        return {};
    case 7:
        return oneOrSeveral(evidence, {42, 43, 44, 45},
                            {"Quotations3InQuotes_72.png", "Quotations3BeforeQuotes_72.png",
                             "Quotations3AfterQuotes_72.png", "Quotations3BetweenQuotes_72.png"},
                            "Quotations_72.png");
    case 8:
        // Code 14 excludes the other two: alone it has a picture, next to 12 or 13 the icon is
        // hidden. Only without 14 does the usual pair rule apply.
        if (f(14))
            return f(12) || f(13) ? QString() : name("ComplexityV3SimpleOnly_72.png");
        return pair(f(12), f(13), "ComplexityV3ComplexAndProjecting_72.png", "ComplexityV3ComplexOnly_72.png",
                    "ComplexityV3ProjectingOnly_72.png");
    case 9: {
        const bool key = f(39), obligation = f(40), heart = f(41);
        // The tests run from three features down to one, so each later line can rely on the fuller
        // combinations having been ruled out. Moving a shorter test up would hide the pictures
        // that show more.
        if (key && obligation && heart)
            return name("120_Modals_Heart_Green_Key_Green_Obligation_Green.png");
        if (key && obligation)
            return name("120_Modals_Key_Green_Obligation_Green.png");
        if (key && heart)
            return name("120_Modals_Heart_Green_Key_Green.png");
        if (obligation && heart)
            return name("120_Modals_Heart_Green_Obligation_Green.png");
        if (key)
            return name("120_Modals_Key_Green.png");
        if (obligation)
            return name("120_Modals_obligation_green.png");
        if (heart)
            return name("120_Modals_Heart_Green.png");
        return {};
    }
    case 10: {
        // The name is put together from parts in the fixed order 35, 32, 33, 34, which is part of
        // the file name. Evidence for 33 and 35 gives 120_Voice2_activegreenbegreen.png, whichever
        // is stronger.
        QString parts;
        if (f(35))
            parts += QLatin1String("activegreen");
        if (f(32))
            parts += QLatin1String("passivegreen");
        if (f(33))
            parts += QLatin1String("begreen");
        if (f(34))
            parts += QLatin1String("havegreen");
        return parts.isEmpty() ? QString() : QLatin1String("120_Voice2_") + parts + QLatin1String(".png");
    }
    case 11:
        // The inequality holds when exactly one of the two has evidence, so testing 11 alone then
        // decides the picture. Both or neither hide the icon.
        if (f(10) != f(11))
            return name(f(11) ? "120_XforNot2_YesGreen.png" : "120_XforNot2_NoGreen.png");
        return {};
    case 12:
        return oneOrSeveral(evidence, {21, 22, 23, 24, 25, 26, 27},
                            {"PartOfSpeech2n_72.png", "PartOfSpeech2_NN_72.png", "PartOfSpeech2pn_72.png",
                             "PartOfSpeech2v_72.png", "PartOfSpeech2adj_72.png", "PartOfSpeech2av_72.png",
                             "PartOfSpeech2number_72.png"},
                            "PartOfSpeech2_72.png");
    case 13: {
        const bool definite = f(29), possessive = f(30), indefinite = f(31);
        if (definite && possessive && indefinite)
            return name("DeterminerDefinitePossessiveIndefinite_72.png");
        if (definite && indefinite)
            return name("DeterminerDefiniteAndIndefinite_72.png");
        if (definite && possessive)
            return name("DeterminerDefinitePossessive_72.png");
        // The definite-only test can stand before the possessive and indefinite pair because the
        // three tests above have already returned for definite with either of the others.
        if (definite)
            return name("DeterminerDefiniteOnly_72.png");
        if (possessive && indefinite)
            return name("DeterminerPossessiveIndefinite_72.png");
        if (possessive)
            return name("DeterminerPossessive_72.png");
        if (indefinite)
            return name("DeterminerIndefinite_72.png");
        return {};
    }
    case 14:
        if (f(36) != f(37))
            return name(f(36) ? "120_Preposition2OKGreen.png" : "120_Preposition2OKOrange.png");
        return {};
    case 15: {
        const bool verySunny = f(46), sunny = f(47), veryCloudy = f(48), cloudy = f(49);
        // The two strong levels come first and outrank the mild ones: 46 with 48 gives the joint
        // picture whatever 47 and 49 say, and 46 with 47 looks the same as 46 alone.
        if (verySunny && veryCloudy)
            return name("Meaning5VeryCloudyandVerySunny_72.png");
        if (verySunny)
            return name(cloudy ? "Meaning5CloudyVerySunny_72.png" : "Meaning5VerySunny_72.png");
        if (veryCloudy)
            return name(sunny ? "Meaning5VeryCloudyandSunny_72.png" : "Meaning5VeryCloudy_72.png");
        // Reached only without a strong level. Cloudy is tested before sunny, so 47 and 49
        // together show the cloudy picture.
        if (cloudy)
            return name("Meaning5Cloudy_72.png");
        if (sunny)
            return name("Meaning5Sunny_72.png");
        return {};
    }
    case 16:
        return pair(f(50), f(51), "120_RepetitionLinkGreenWebGreen.png", "120_RepetitionLinkGreen.png",
                    "120_RepetitionWebGreen.png");
    default:
        return {};
    }
}

// Asks primingdockpicture itself instead of keeping a second list of names, so a renamed picture
// in the switch turns up here without further change.
QStringList primingdockpicturenames()
{
    QStringList names;
    std::set<QString> seen;
    for (int icon = 0; icon < kPrimingDockIcons; ++icon) {
        const std::initializer_list<int> codes = kPageCodes[std::size_t(icon)];
        const int n = int(codes.size());
        // Each mask is one non-empty subset of the page's codes, bit 0 standing for the first code
        // in the row. Three codes give masks 1 to 7; for the row 12, 13, 14, mask 5 sets 12 and
        // 14, which has no picture and is dropped below. Mask 0 would be a page without evidence.
        for (int mask = 1; mask < 1 << n; ++mask) {
            std::array<std::int32_t, 52> e{};
            int bit = 0;
            // Level 2 stands in for whatever non-zero level, since the picture depends only on
            // zero or not.
            for (int code : codes)
                e[std::size_t(code)] = (mask >> bit++) & 1 ? 2 : 0;
            const QString picture = primingdockpicture(icon, e);
            // Several subsets share a picture, so the set lets just the first one through, while
            // the list keeps the order in which names were found.
            if (!picture.isEmpty() && seen.insert(picture).second)
                names << picture;
        }
    }
    return names;
}

} // namespace kv::results
