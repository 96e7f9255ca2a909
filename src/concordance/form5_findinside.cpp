// "Search Inside..." of the filter menu: the find-inside dialog run, and the lines that match
// its text ticked or unticked.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "SearchInsidePopupUnit1.h"
#include "findinside.h"
#include "linefilters.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>

#include <memory>

using kv::dataset::DataSet;
namespace lc = kv::concordance;

namespace {

const QString kRating = QStringLiteral("user_rating");

// Sets the rating of every matching row of the side's current view and returns the count of
// ticked rows afterwards, earlier ticks included.
int marksearched(DataSet &t, const lc::FindInsideSearch &search, int range, int leftright, bool wildcards,
                 bool casesensitive, int value)
{
    // The columns are looked up by name once, before the walk, and then addressed by index for
    // each row.
    const auto index = [&t](const char *name) { return t.fieldByName(QString::fromLatin1(name)).index(); };
    const int rating = index("user_rating"), lk = index("LeftKWIC"), rk = index("RightKWIC"), lf = index("LeftFull"),
              rf = index("RightFull"), cat = index("Category"), cite = index("citationfield");
    // Range 0 searches the KWIC fields and 1 the full ones; 2 and 3 search category and citation.
    // A leftright of 0 means left text only, 1 right text only, and another value both: with 2,
    // left and right are both true.
    const bool window = range == 0, card = range == 1, left = leftright != 1, right = leftright != 0;
    int n = 0;
    const auto current = t.bookmark();
    {
        const kv::dataset::ControlsDisabled quiet(t);
        // One object serves all rows. Each of its fields is assigned anew per row, if only with an
        // empty string, so no text of an earlier row can match.
        lc::FindInsideFields f;
        for (t.first(); !t.eof(); t.next()) {
            // Only the fields the range reads are fetched.
            f.leftkwic = window && left ? t.field(lk).asString() : QString();
            f.rightkwic = window && right ? t.field(rk).asString() : QString();
            f.leftfull = card && left ? t.field(lf).asString() : QString();
            f.rightfull = card && right ? t.field(rf).asString() : QString();
            f.category = range == 2 ? t.field(cat).asString() : QString();
            f.citation = range == 3 ? t.field(cite).asString() : QString();
            // Rows that do not match keep their rating, so repeated searches add to or take from
            // the same selection.
            if (lc::findinsidematch(search, lc::findinsidetext(f, range, leftright), wildcards, casesensitive)) {
                const kv::dataset::Field r = t.field(rating);
                if (r.isNull() || r.asInteger() != value) {
                    t.edit();
                    t.field(rating).setInteger(value);
                    t.post();
                }
            }
            // Counted after the write and for each row, matching or not. With 3 rows ticked and a
            // search that ticks 2 others, the result is 5; unticking 2 of those 5 gives 3.
            n += t.field(rating).asInteger() == 1;
        }
        if (current.isValid() && t.bookmarkValid(current))
            t.gotoBookmark(current);
    }
    return n;
}

} // namespace

void Form5ConcordancePart::FiltersAdvStickyPopupMenuMenuItems1Click()
{
    const bool twosided = linestwosided();
    // The transition is asked here only as a test: no result means that the present mode has no
    // place for a search, and the dialog is not opened.
    if (!lc::searchinsidetransition(filtermode, twosided, lc::SearchInsideSides::Both))
        return;
    // The pointer owns the dialog although it also has a Qt parent. Deleting a child takes it off
    // its parent's list, so it is deleted once.
    auto dialog = std::make_unique<TForm1>(this);
    TForm1 &d = *dialog;
    // Splitting an empty string gives one empty entry, which would appear in the list as a blank
    // line.
    if (!findinsidetexthistory.isEmpty())
        d.TexttoFindAdvComboBox1->addItems(findinsidetexthistory.split(u'\n'));
    d.SearchInsideLeftRightAdvComboBox2->setCurrentIndex(findinsideleftright);
    d.SearchInsideRangeAdvComboBox1->setCurrentIndex(findinsiderange);
    d.UseWildcardsCheckBox1->setChecked(findinsidewildcards);
    d.SemicolonseparatorCheckBox2->setChecked(findinsideseparate);
    d.CaseSensitiveCheckBox1->setChecked(findinsidecasesensitive);
    // Set after the list is filled, because adding entries to an empty combo box selects the first
    // one and puts its text in the edit field.
    d.TexttoFindAdvComboBox1->setEditText(findinsideshowing);
    // Radio item 0 is the left side, 1 the right and 2 both. The choice is free only with two
    // sides and no filter; with the left side filtered, the right one is preset and fixed.
    switch (filtermode) {
    case lfsUnfilteredNoCheckboxes:
    case lfsUnfiltered:
        d.setRadioItemIndex(twosided ? 2 : 0);
        d.setRadioEnabled(twosided);
        break;
    case lfsLeftfiltered:
    case lfsLeftFilteredRightNoCheckboxes:
        d.setRadioItemIndex(1);
        d.setRadioEnabled(false);
        break;
    default:
        d.setRadioItemIndex(0);
        d.setRadioEnabled(false);
        break;
    }

    const int result = kv::ui::execModal(&d);

    // The dialog's settings are kept whatever button closed it, so a cancelled search also shows
    // them next time.
    findinsideshowing = d.TexttoFindAdvComboBox1->currentText();
    findinsidetexthistory = d.textHistory().join(u'\n');
    findinsideleftright = d.SearchInsideLeftRightAdvComboBox2->currentIndex();
    findinsiderange = d.SearchInsideRangeAdvComboBox1->currentIndex();
    findinsidewildcards = d.UseWildcardsCheckBox1->isChecked();
    findinsideseparate = d.SemicolonseparatorCheckBox2->isChecked();
    findinsidecasesensitive = d.CaseSensitiveCheckBox1->isChecked();

    // Accepted ticks the matching lines and Abort unticks them. Any other result, or an empty
    // text, leaves the ticks alone.
    if ((result == QDialog::Accepted || result == TForm1::Abort) && !findinsideshowing.isEmpty()) {
        const int value = result == QDialog::Accepted ? 1 : 0;
        const lc::FindInsideSearch search =
            lc::preparefindinside(findinsideshowing, findinsideseparate, findinsidecasesensitive);
        const int choice = d.radioItemIndex();
        const auto sides = choice == 1   ? lc::SearchInsideSides::RightOnly
                           : choice == 0 ? lc::SearchInsideSides::LeftOnly
                                         : lc::SearchInsideSides::Both;
        auto run = [&](DataSet &t) {
            return marksearched(t, search, findinsiderange, findinsideleftright, findinsidewildcards,
                                findinsidecasesensitive, value);
        };
        // A side that is not searched, or whose table is closed, keeps its earlier count.
        if (DataSet &t = Form2->LeftLinesClientDataSet1; sides != lc::SearchInsideSides::RightOnly && t.isOpen())
            leftnumberselected = run(t);
        if (DataSet &t = Form2->RightLinesClientDataSet1; sides != lc::SearchInsideSides::LeftOnly && t.isOpen())
            rightnumberselected = run(t);
        // The same question as at the start, now with the sides really searched. Without an answer
        // the mode stays.
        if (const auto next = lc::searchinsidetransition(filtermode, twosided, sides))
            filtermode = *next;
    }
    dialog.reset();
    layoutresultgrids();
}
