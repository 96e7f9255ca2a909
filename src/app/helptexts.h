#pragma once

// The program's own help, shown by "More information": the four help lists of the icon form,
// item by item, and the hint title of each main page.

#include <QList>
#include <QString>

namespace kv::shell {

// One item of a help list: its caption names it, its notes hold the help text (mini-HTML).
struct HelpItem {
    QString caption;
    QString notes;
};

QList<HelpItem> searchtabhelp();  // the Search tab's sub-pages, 5 items
QList<HelpItem> resultpagehelp(); // Lines, Frequencies, Collocations, Labels, Associates
QList<HelpItem> optionshelp();    // the Options topics, 8 items
QList<HelpItem> primingshelp();   // the 17 pages of priming features on the Graphs tab

// The hint title of a main page (by its object name): a short help text in mini-HTML; empty for
// a page without one.
QString pagehinttitle(const QString &pageName);

// What every help text starts with: a link to the program's web help.
QString helpprefix();

} // namespace kv::shell
