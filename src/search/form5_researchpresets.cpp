// The shortcuts of the research tools' option lists: cluster lengths in one click, the
// "Default" buttons, the category box of "Single Category" with its list of the corpus's
// categories, and word families excluding wildcards.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/buttonbar.h"
#include "ui/pager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <array>

using kv::dataset::DataSet;

namespace {

// The fill stores this column's value as each item's data and the lookup searches the same column,
// so both have to use one name or a choice would find the wrong row.
const QString kCategoryId = QStringLiteral("idcb_text_categories");

} // namespace

void Form5SearchPart::ClusterButtonBarItem1ElementClick(int index)
{
    // "Select all", "Clear all", then "4+" .. "7+": the shortest length ticked.
    if (index < 0 || index > 5)
        return;
    // Index 0 gives 3, so all six boxes are ticked. Index 1 gives 9, above the longest length of
    // 8, so none is. Index 4 gives 6 and ticks 6, 7 and 8.
    const int shortest = index == 0 ? 3 : index == 1 ? 9 : index + 2;
    // The order matters: position i stands for cluster length i + 3.
    const std::array items{CheckItem1, CheckItem2, CheckItem3, CheckItem4, CheckItem5, CheckItem6};
    for (int i = 0; i < 6; ++i)
        items[i]->setChecked(i + 3 >= shortest);
}

void Form5SearchPart::ButtonBarItem2ElementClick(int)
{
    RadioItem7->setChecked(true);
    ClusterCountAdvSmoothTrackBar1->setValue(ClusterCountAdvSmoothTrackBar1->minimum());
}

void Form5SearchPart::ButtonBarItem3ElementClick(int)
{
    RadioItem9->setChecked(true);
    KeyWordsAdvSmoothTrackBar1->setValue(KeyWordsAdvSmoothTrackBar1->minimum());
    CheckItem7->setChecked(true);
}

// Runs on the radio button's toggle and again after a refill of the box. Picking index 0 emits the
// box's change signal, which moves the category table too; in an empty box the index stays at -1.
void Form5SearchPart::RadioItem12ItemCheckChanged(bool checked)
{
    TextItem2->setEnabled(checked);
    ClustersCategoryFilterDBAdvSmoothComboBox3->setEnabled(checked);
    if (checked && ClustersCategoryFilterDBAdvSmoothComboBox3->currentIndex() < 0)
        ClustersCategoryFilterDBAdvSmoothComboBox3->setCurrentIndex(0);
}

// Ticking word families clears the wildcards box; unticking changes nothing else.
void Form5SearchPart::includewordfamiliescheckitem11ItemCheckChanged(bool checked)
{
    if (checked && MulitpleSearchesUseWildcardsCheckItem9->isChecked())
        MulitpleSearchesUseWildcardsCheckItem9->setChecked(false);
}

// Rebuilds one box from the cloned category table, with the name as text and the id as item data,
// then restores the earlier choice by its text.
void Form5SearchPart::fillcategorybox(QComboBox *box)
{
    DataSet &cloned = Form2->ClonedCategoriesClientDataSet1;
    // Has to be read before the clear, which wipes the text.
    const QString kept = box->currentText();
    {
        // Qt selects the first item added to an empty box. Unblocked, that would signal a choice
        // and move the table's cursor.
        const QSignalBlocker block(box);
        box->clear();
        // A closed table or an absent column gives -1, which leaves the box empty.
        const auto id = int(cloned.isOpen() ? cloned.fieldNames().indexOf(kCategoryId) : -1);
        const auto name = int(cloned.isOpen() ? cloned.fieldNames().indexOf(QStringLiteral("cb_category")) : -1);
        if (id >= 0 && name >= 0)
            for (int row = 0; row < cloned.recordCount(); ++row)
                box->addItem(cloned.valueAt(row, name).toString(), cloned.valueAt(row, id));
        // Starting from -1 makes the restore below a real change even for item 0, so its signal is
        // sent once the blocker is gone.
        box->setCurrentIndex(-1);
    }
    // A category the new table still has stays chosen; the table follows the box.
    const int again = kept.isEmpty() ? -1 : box->findText(kept, Qt::MatchExactly);
    if (again >= 0)
        box->setCurrentIndex(again);
    // With "Single Category" on and no choice restored, this selects the first category.
    if (box == ClustersCategoryFilterDBAdvSmoothComboBox3 && RadioItem12->isChecked())
        RadioItem12ItemCheckChanged(true);
}

// Moves the cloned table's cursor to the chosen category, where categoryboxid later reads the id.
// The boxes share this one cursor, so the latest choice decides where it stands.
void Form5SearchPart::categoryboxchosen(const QComboBox *box)
{
    DataSet &cloned = Form2->ClonedCategoriesClientDataSet1;
    if (box->currentIndex() < 0 || !cloned.isOpen())
        return;
    cloned.locate(kCategoryId, {box->currentData()});
}

// Refills the boxes in list order. Each connected box that restores a choice moves the shared
// cursor, so the last of them decides its final row.
void Form5SearchPart::categoriesloaded()
{
    for (QComboBox *box : {ClustersCategoryFilterDBAdvSmoothComboBox3, KeyKeyWordsCategoriesDBAdvSmoothComboBox,
                           MultiSearchCatsDBAdvSmoothComboBox3, WordlistCategoriesDBAdvSmoothComboBox3})
        fillcategorybox(box);
    if (MainOfficePager->activePage() == CorpusInfoTab)
        form().drawvisibleclouds();
}

// Call once, after the widgets exist: Qt does not recognise repeated lambda connections as
// duplicates, so a second call would run each handler twice.
void Form5SearchPart::bindresearchpresets()
{
    using kv::system::guard;
    connect(ClustersCategoryFilterDBAdvSmoothComboBox3, &QComboBox::currentIndexChanged, this,
            guard("ClustersCategoryFilterDBAdvSmoothComboBox3Change",
                  [this] { categoryboxchosen(ClustersCategoryFilterDBAdvSmoothComboBox3); }));
    // The box pointer is captured by value, because the loop variable is gone by the time the
    // signal arrives.
    for (QComboBox *box : {MultiSearchCatsDBAdvSmoothComboBox3, WordlistCategoriesDBAdvSmoothComboBox3})
        connect(box, &QComboBox::currentIndexChanged, this,
                guard("CategoryBoxChange", [this, box] { categoryboxchosen(box); }));
    connect(AdvPolyList10, &kv::ui::ButtonBar::elementClicked, this,
            guard("ClusterButtonBarItem1ElementClick", [this](int i) { ClusterButtonBarItem1ElementClick(i); }));
    connect(AdvPolyList11, &kv::ui::ButtonBar::elementClicked, this,
            guard("ButtonBarItem2ElementClick", [this](int i) { ButtonBarItem2ElementClick(i); }));
    connect(AdvPolyList12, &kv::ui::ButtonBar::elementClicked, this,
            guard("ButtonBarItem3ElementClick", [this](int i) { ButtonBarItem3ElementClick(i); }));
    connect(RadioItem12, &QRadioButton::toggled, this,
            guard("RadioItem12ItemCheckChanged", [this](bool on) { RadioItem12ItemCheckChanged(on); }));
    connect(includewordfamiliescheckitem11, &QCheckBox::toggled, this,
            guard("includewordfamiliescheckitem11ItemCheckChanged",
                  [this](bool on) { includewordfamiliescheckitem11ItemCheckChanged(on); }));
}
