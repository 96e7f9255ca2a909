// The Mark buttons of the Graphs page: the lines that survive the unticked priming features
// are ticked on one or both line grids.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "featurefilter.h"
#include "linefilters.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/checklist.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QHash>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>

using kv::Side;
using kv::dataset::DataSet;
namespace lc = kv::concordance;

namespace {

// The tick is kept in the row itself, 1 for ticked and 0 for unticked, which is why marking a line
// means editing its record.
const QString kRating = QStringLiteral("user_rating");

// Ticks exactly the rows of the side's current view that pass, and returns how many did.
int marksurvivors(DataSet &t, const lc::FeatureFilter &filter)
{
    const lc::LineFeatureReader reader(t);
    lc::LineFeatureValues values{};
    int n = 0;
    const auto current = t.bookmark();
    {
        // The inner block ends before the return, so display updates resume only after the walk is
        // over and the old row is current again.
        const kv::dataset::ControlsDisabled quiet(t);
        const int rating = t.fieldByName(kRating).index();
        for (t.first(); !t.eof(); t.next()) {
            reader.read(t.currentRowId(), values);
            const int mark = lc::linepassesfeaturefilter(filter, values) ? 1 : 0;
            // A row is written only when its value would change. A null rating counts as a change
            // even for mark 0, so each row walked ends with a real 0 or 1.
            if (const kv::dataset::Field f = t.field(rating); f.isNull() || f.asInteger() != mark) {
                t.edit();
                t.field(rating).setInteger(mark);
                t.post();
            }
            n += mark;
        }
        if (current.isValid() && t.bookmarkValid(current))
            t.gotoBookmark(current);
    }
    return n;
}

} // namespace

// Hands the state of the feature check boxes to primingfeaturefilter, the filter that the marking
// and the single-line test read. A result of 0 means that there is nothing to filter by.
int Form5ConcordancePart::collectfeaturefilter()
{
    std::vector<lc::FeatureCheckItem> items;
    const QList<QListWidgetItem *> &list = form().primingcheckboxlist;
    items.reserve(std::size_t(list.size()));
    // Items of one page share its list: the list's place among the pages is their sibling mark.
    QHash<const QListWidget *, int> pages;
    // The first list met gets number 0, the next new one 1, and later items of a known list reuse
    // its number.
    for (QListWidgetItem *item : list) {
        const QListWidget *owner = item->listWidget();
        if (!pages.contains(owner))
            pages.insert(owner, int(pages.size()));
        items.push_back({kv::ui::CheckList::itemTag(item), kv::ui::CheckList::isChecked(item), pages.value(owner)});
    }
    return lc::collectfeaturefilter(primingfeaturefilter, items);
}

// Tests the current row only. It builds a reader on each call, while marksurvivors keeps one for
// its whole walk.
bool Form5ConcordancePart::linepassesfeaturefilter(DataSet &lines)
{
    lc::LineFeatureValues values{};
    lc::LineFeatureReader(lines).read(lines.currentRowId(), values);
    return lc::linepassesfeaturefilter(primingfeaturefilter, values);
}

void Form5ConcordancePart::MarkConcordanceLinesAdvGlowButton11Click(QObject *Sender)
{
    TForm5 &w = form();
    // This has to come before the marking, which works from primingfeaturefilter as collected
    // here.
    if (collectfeaturefilter() == 0) {
        kv::ui::messageBox(QStringLiteral("You have not deselected any features to be filtered."),
                           kv::ui::MsgType::Information, kv::ui::Ok);
        return;
    }
    // Any sender other than these two buttons marks both sides.
    const bool rightonly = Sender == w.MarkConcordanceLinesRight, leftonly = Sender == w.MarkConcordanceLinesLeft;
    if (DataSet &t = Form2->LeftLinesClientDataSet1; !rightonly && t.isOpen())
        leftnumberselected = marksurvivors(t, primingfeaturefilter);
    if (DataSet &t = Form2->RightLinesClientDataSet1; !leftonly && t.isOpen())
        rightnumberselected = marksurvivors(t, primingfeaturefilter);
    // A mode that already shows check boxes is kept when both sides were marked. Otherwise the
    // mode moves on, and the flag is false only for the right button.
    if (filtermode == lfsUnfilteredNoCheckboxes || rightonly || leftonly)
        filtermode = lc::marktransition(filtermode, !rightonly);
    // filtermode is settled by now, as layoutresultgrids reads it to decide which grid shows check
    // boxes.
    needresizeorredraw = true;
    w.MainOfficePager->setActivePage(w.KWICTab);
    layoutresultgrids();
}
