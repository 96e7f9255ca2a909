#pragma once

// The arithmetic of the main window's layout, without a widget: the width and height classes,
// the fits of single controls, and the places of the four label panels and the four category
// panels of the result pages. The window reads its sizes, calls these and applies the results.
// Sizes never come out negative, however small the view.

#include <QRect>
#include <QSize>

#include <array>

namespace kv::shell {

// ---- the width class (the window's outer width W)
struct WidthClass {
    double chartoffsetmultiplier;
    int cardpanelwidth; // the card panels beside the lines
};
WidthClass widthclass(int W);

// ---- the window's outer size: the client with the frame around it. While the window system
// resizes a window, the frame it reports can still have its old size (a maximised client in the
// frame of the normal window): a side of the frame is never narrower than nothing.
QSize outersize(const QRect &client, const QRect &frame);

// ---- the height class (the window's outer height H); the form is designed tall
bool istall(int H);
struct HeightClass {
    int cornerbuttonheight, cornerbuttontop; // "More information" and the web-site button
    int graphitemheight;                     // the graph selector's items
    int searchtopbuttonsheight;
    int tabheight;
    bool tabicons; // tabs with their pictures (above the caption) or without
    int multisearchrowheight, multisearchbelowrowheight, diymultisearchrowheight;
    int boxrowtopmargin, lastboxrowbottommargin, boxlabeltopmargin, excludelabeltopmargin;
    int settingslistspacing, settingsitemheight; // the two multiple-search settings lists
    int featurelistspacing, featureitemheight;   // the feature-keywords settings list
    int settingssectionheight;                   // "Filters" and "Other Settings"
    int dockimagesize, dockspacing, dockheight;
};
HeightClass heightclass(bool tall);
// The "More information" button's height records the class in force: the class's settings are
// applied only when it differs.
bool heightclasschanges(bool tall, int cornerbuttonheight);

// ---- single fits
int helppopupwidth(int W);
int tippicturewidth(int maintippanelwidth);
QRect maintippanel(QSize page);
int sidebwidth(int parentwidth, int splitterwidth);
int searchpagepadding(int width);
// The "Progress" box: centred across its page, a third of the free height above it.
QPoint progressboxplace(QSize page, QSize box);
// "You should have some results shortly...": centred on the window.
int waitlabelleft(int W, int labelwidth);

// ---- the four panels of a Labels side and of an Associates side
enum class Shown { Keep, Show, Hide };
struct PanelPlace {
    bool placed = false; // false: position and size stay as they are
    QRect rect;
    Shown shown = Shown::Keep;
    bool operator==(const PanelPlace &) const = default;
};
using FourPanels = std::array<PanelPlace, 4>;

// Text, Section, Producer and Neighbourhood in a view of PW x PH; mode 0 all four, 1 to 3 one
// kind zoomed, any other value the neighbourhood zoomed.
FourPanels labelpanels(int PW, int PH, int mode);
// Top, Second, Other and Empty categories; hasdata: the three bars above 0 and the empty list not
// empty. mode 0 all, 1 to 4 one group; side B mirrors side A.
FourPanels categorypanels(int PW, int PH, int mode, bool sideB, const std::array<bool, 4> &hasdata);

} // namespace kv::shell
