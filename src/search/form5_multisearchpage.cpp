// The Multiple Searches page's boxes and options, and the Filters page's priming and label
// filter lists.

#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"
#include "ui/pager.h"
#include "ui/smoothlistbox.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// ---- the filter lists

void Form5SearchPart::AdvGlowButton4Click()
{
    kv::ui::SmoothListBox &primings = *MultiSearchPrimingsFilterAdvSmoothListBox1;
    for (int i = 0; i < primings.itemCount(); ++i)
        primings.setItemChecked(i, true);
    PrimingfilterwarningLabel31->hide();
}

void Form5SearchPart::AdvGlowButton13Click()
{
    kv::ui::SmoothListBox &labels = *MultiSearchMetadataFilterAdvSmoothListBox1;
    for (int i = 0; i < labels.itemCount(); ++i)
        labels.setItemChecked(i, true);
}

void Form5SearchPart::AdvGlowButton16Click()
{
    kv::ui::SmoothListBox &labels = *MultiSearchMetadataFilterAdvSmoothListBox1;
    for (int i = 0; i < labels.itemCount(); ++i)
        labels.setItemChecked(i, false);
}

void Form5SearchPart::AdvGlowButton19Click()
{
    MultiSearchAdvancedfiltersRadioItem15->setChecked(true);
    AdvGlowButton19->setProperty("Tag", 0);
    ResearchToolsAdvOfficePager1->setActivePage(MetaDataFiltersAdvOfficePage1);
}

void Form5SearchPart::AdvGlowButton20Click()
{
    ResearchToolsAdvOfficePager1->setActivePage(MultipleSearchesAdvOfficePager13);
}

void Form5SearchPart::connectmultisearchpage()
{
    using kv::system::guard;
    auto onclick = [this](QPushButton *b, const char *where, void (Form5SearchPart::*handler)()) {
        connect(b, &QPushButton::clicked, this, guard(where, [this, handler] { (this->*handler)(); }));
    };
    onclick(AdvGlowButton4, "AdvGlowButton4Click", &Form5SearchPart::AdvGlowButton4Click);
    onclick(AdvGlowButton13, "AdvGlowButton13Click", &Form5SearchPart::AdvGlowButton13Click);
    onclick(AdvGlowButton16, "AdvGlowButton16Click", &Form5SearchPart::AdvGlowButton16Click);
    onclick(AdvGlowButton19, "AdvGlowButton19Click", &Form5SearchPart::AdvGlowButton19Click);
    onclick(AdvGlowButton20, "AdvGlowButton20Click", &Form5SearchPart::AdvGlowButton20Click);
}
