#pragma once

// Line tables made up for the benchmarks that run the real window: random sentences around the
// node "water", each line as the server delivers it (display fields empty).

#include "KovarenMainSearchScreenUnit5.h"
#include "modeltesters.h"

#include "dataset/dataset.h"
#include "ui/pager.h"

#include <QApplication>

#include <QRandomGenerator>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace benchlines {

using kv::dataset::DataSet;

inline const QStringList kWords = {
    QStringLiteral("the"),    QStringLiteral("harbour"), QStringLiteral("lights"),   QStringLiteral("were"),
    QStringLiteral("still"),  QStringLiteral("burning"), QStringLiteral("when"),     QStringLiteral("we"),
    QStringLiteral("came"),   QStringLiteral("down"),    QStringLiteral("to"),       QStringLiteral("water"),
    QStringLiteral("and"),    QStringLiteral("a"),       QStringLiteral("cold"),     QStringLiteral("wind"),
    QStringLiteral("blew"),   QStringLiteral("from"),    QStringLiteral("north"),    QStringLiteral("across"),
    QStringLiteral("empty"),  QStringLiteral("quay"),    QStringLiteral("while"),    QStringLiteral("boats"),
    QStringLiteral("rocked"), QStringLiteral("gently"),  QStringLiteral("under"),    QStringLiteral("grey"),
    QStringLiteral("sky"),    QStringLiteral("nobody"),  QStringLiteral("spoke"),    QStringLiteral("of"),
    QStringLiteral("what"),   QStringLiteral("had"),     QStringLiteral("happened"), QStringLiteral("before"),
    QStringLiteral("in"),     QStringLiteral("town"),    QStringLiteral("that"),     QStringLiteral("morning"),
};

inline QString sentence(QRandomGenerator &rng, int words)
{
    QStringList s;
    for (int i = 0; i < words; ++i)
        s << kWords[rng.bounded(int(kWords.size()))];
    s[0][0] = s[0][0].toUpper();
    return s.join(u' ') + u'.';
}

// A line as the server delivers it (display fields empty), node "water" in its sentence.
inline void appendline(DataSet &t, QRandomGenerator &rng, int n)
{
    const QString before = sentence(rng, 5 + rng.bounded(40));
    const QString after = sentence(rng, 5 + rng.bounded(40));
    const QString left = sentence(rng, 3 + rng.bounded(30)).chopped(1);
    const QString right = sentence(rng, 3 + rng.bounded(30));
    const QString s = left + QStringLiteral(" water ") + right;
    const int ws = int(left.size()) + 2, we = ws + 4;
    t.append();
    auto set = [&t](const char *name, const QVariant &v) { t.fieldByName(QString::fromLatin1(name)).setValue(v); };
    for (const QString &name : t.fieldNames())
        if (t.fieldByName(name).def().required)
            t.fieldByName(name).setInteger(name.startsWith(QLatin1String("col")) ? -1 : 0);
    set("node_sent", 1000 + n);
    set("cb_rank", n + 1);
    set("idcb_corpus_words", 50000 + n);
    set("cb_word_number", 10 * n);
    set("cb_word_start", ws);
    set("cb_word_end", we);
    set("cb_kwic_start", std::max(1, ws - 40));
    set("cb_kwic_end", std::min(int(s.size()), we + 40));
    set("cb_left_right", 0x18);
    set("cb_categoryid", 1 + n % 3);
    set("citationfield", QStringLiteral("Harbour Lights, chapter %1").arg(1 + n % 20));
    set("cb_exact_matches", n % 7);
    set("cb_paragraph_number", 1 + n % 4);
    set("m1_paragraph_number", 1 + n % 4);
    set("p1_paragraph_number", 1 + (n + 1) % 4);
    set("cb_sentence_position_set", 0);
    set("m1_sentence_position_set", 0x10);
    set("p1_sentence_position_set", 0x20);
    set("cb_sentence_string", s);
    set("m1_sentence_string", before);
    set("p1_sentence_string", after);
    t.post();
}

// Lets the events through that a command left behind (layout, repaint requests).
inline void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// The window as the line benchmarks time it: shown at 1280 x 800 on the Lines page, without the
// model testers the fixture puts on its tables.
inline void openlinespage(TForm5 &w)
{
    kvtest::untestwindowmodels(w);
    w.showNormal();
    w.resize(1280, 800);
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.KWICTab);
    settle();
}

} // namespace benchlines
