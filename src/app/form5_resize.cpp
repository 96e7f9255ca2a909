// The window lays itself out: the width and height classes, the fits of single controls, the
// label and category panels, then the line grids and the redraw of the visible result page.
// Controls that later steps of the program build are looked up by name and skipped until then.

#include "KovarenClientIcons.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "windowlayout.h"

#include "ui/dock.h"
#include "ui/htmlpopup.h"
#include "ui/namedchild.h"
#include "ui/pager.h"
#include "ui/picturepanel.h"
#include "ui/polypager.h"

#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>

namespace {

QWidget *control(QObject *w, const char *name)
{
    return kv::ui::findNamedChild<QWidget *>(w, QString::fromLatin1(name));
}

void setheight(QObject *w, const char *name, int height)
{
    if (QWidget *c = control(w, name))
        c->setFixedHeight(height);
}

// A settings list holds one item a line: the items' height and the gap between them.
void setlistitems(QObject *w, const char *name, int spacing, int itemheight, int keep = -1)
{
    QWidget *list = control(w, name);
    QLayout *l = list ? list->layout() : nullptr;
    if (!l)
        return;
    l->setSpacing(spacing);
    for (int i = 0, n = 0; i < l->count(); ++i)
        if (QWidget *item = l->itemAt(i)->widget(); item && n++ != keep)
            item->setFixedHeight(itemheight);
}

// Only a control that no layout places takes a position of its own.
bool placedbyhand(const QWidget *c)
{
    const QWidget *parent = c ? c->parentWidget() : nullptr;
    return parent && (!parent->layout() || parent->layout()->indexOf(c) < 0);
}

void setleft(QWidget *c, int left)
{
    if (placedbyhand(c))
        c->move(left, c->y());
}

void applyheightclass(TForm5 &w, const kv::shell::HeightClass &c)
{
    for (QPushButton *b : {w.AdvGlowButton1, w.AdvGlowButton10})
        b->setFixedHeight(c.cornerbuttonheight);
    w.AdvPolyPager1->setItemHeight(c.graphitemheight);
    setheight(&w, "SearchTabTopButtonsPanel", c.searchtopbuttonsheight);
    // The tabs show their pictures only in the tall class.
    w.MainOfficePager->tabBar()->setIconSize(c.tabicons ? QSize(32, 32) : QSize(0, 0));
    for (const char *row : {"AdvSmoothPanel18", "AdvSmoothPanel19", "AdvSmoothPanel20", "AdvSmoothPanel21",
                            "AdvSmoothPanel22", "AdvSmoothPanel38"})
        setheight(&w, row, c.multisearchrowheight);
    setheight(&w, "AdvSmoothPanel68", c.multisearchbelowrowheight);
    for (const char *row :
         {"AdvSmoothPanel96", "AdvSmoothPanel97", "AdvSmoothPanel98", "AdvSmoothPanel99", "AdvSmoothPanel100"})
        setheight(&w, row, c.diymultisearchrowheight);
    // The gaps above the multiple-search box rows, and below the last.
    if (QWidget *rows = control(&w, "AdvSmoothPanel18"); rows && rows->parentWidget())
        if (QLayout *l = rows->parentWidget()->layout()) {
            const QMargins m = l->contentsMargins();
            l->setContentsMargins(m.left(), c.boxrowtopmargin, m.right(), c.lastboxrowbottommargin);
            l->setSpacing(c.boxrowtopmargin);
        }
    setlistitems(&w, "AdvPolyList13", c.settingslistspacing, c.settingsitemheight);
    setlistitems(&w, "AdvPolyList21", c.settingslistspacing, c.settingsitemheight);
    setlistitems(&w, "AdvPolyList15", c.featurelistspacing, c.featureitemheight, 4); // its track bar keeps its height
    for (const char *section : {"SectionItem22", "SectionItem24"})
        setheight(&w, section, c.settingssectionheight);
    w.AdvSmoothDock1->setImageSize(c.dockimagesize);
    w.AdvSmoothDock1->setItemSpacing(c.dockspacing);
    w.AdvSmoothDock1->setFixedHeight(c.dockheight);
}

} // namespace

void Form5Shell::relayout()
{
    form().FormResize();
}

void TForm5::fitwaitpage()
{
    const QRect tip = kv::shell::maintippanel(PleaseWaitTab->size());
    MainTipPanel->setGeometry(tip);
    // The pictures keep the tip's own height (390) where the page has room for it.
    const QMargins m = MainTipPanel->layout()->contentsMargins();
    TipPicturePanel->setFixedSize(kv::shell::tippicturewidth(tip.width()),
                                  std::clamp(tip.height() - m.top() - m.bottom(), 0, 390));
}

void TForm5::fitlinessides()
{
    auto *split = kv::ui::findNamedChild<QSplitter *>(this, QStringLiteral("KWICViewSplitter"));
    if (!split || KWICViewRightPanel->isHidden())
        return;
    split->refresh(); // a side just shown takes its place first
    const int room = split->width() - split->handleWidth();
    const int leftmin = KWICViewLeftPanel->minimumSizeHint().width();
    const int rightmin = KWICViewRightPanel->minimumSizeHint().width();
    // A window too narrow for both sides' toolbars is left to the splitter's own sharing.
    if (leftmin + rightmin > room)
        return;
    const int right = std::clamp(kv::shell::sidebwidth(split->width(), split->handleWidth()), rightmin, room - leftmin);
    split->setSizes({room - right, right});
}

void TForm5::FormResize()
{
    // The fit of the search pages: their controls that later steps build are looked up by name.
    auto searchpagefit = [this] {
        for (const char *name :
             {"CheckothercorporaLeftbutton", "BreakDownStringButton", "CheckOtherCorporaRightButton",
              "RightBreakDownStringButton", "CompareCorpusCheckOtherAdvGlowButton16", "CompareBreakDownStringButton"})
            if (QWidget *b = control(this, name); b && b->parentWidget())
                setleft(b, b->parentWidget()->width() - (b->width() + 20));
        if (QWidget *b = control(this, "CloseotherresultstabsAdvGlowButton27"); b && b->parentWidget())
            setleft(b, b->parentWidget()->width() - b->width());
    };
    if (applicationisclosing) {
        searchpagefit();
        return;
    }
    if (!needresizeorredraw) {
        drawvisibleclouds();
        searchpagefit();
        return;
    }
    needresizeorredraw = false;
    const QSize outer = kv::shell::outersize(geometry(), frameGeometry());
    m_laidoutsize = size();
    m_laidoutoutersize = outer;
    const int W = outer.width(), H = outer.height();

    // The width class.
    chartoffsetmultiplier = kv::shell::widthclass(W).chartoffsetmultiplier;
    fitcardpanels();

    // The height class, applied only when it changes.
    const bool tall = kv::shell::istall(H);
    if (kv::shell::heightclasschanges(tall, AdvGlowButton1->height()))
        applyheightclass(*this, kv::shell::heightclass(tall));

    // Single fits.
    HTMLPopup1->setFixedWidth(kv::shell::helppopupwidth(W));
    fitwaitpage();
    fitlinessides();
    if (auto *box = control(this, "ProcessingTabAdvSmoothPanel101"); placedbyhand(box))
        box->move(kv::shell::progressboxplace(ProgressTabAdvOfficePage->contentsRect().size(), box->size()));

    // The label and category panels.
    arrangeresultpanels();

    // "Back" of the metadata filters.
    if (QWidget *back = control(this, "AdvGlowButton20"); back && back->parentWidget())
        setleft(back, back->parentWidget()->width() - back->width());

    layoutresultgrids();
    drawvisibleclouds();
    searchpagefit();
}
