/*
 * Turns plain sizes into the places and measures of the main window's parts. The results depend on
 * the arguments alone, with no state kept between calls, so the functions can be called in any
 * order. Panel and page rectangles are built by rect, and the two panel functions return four
 * entries in a fixed order, which the caller matches by index.
 */
#include "windowlayout.h"

#include "tiprules.h"

#include <algorithm>

namespace kv::shell {

namespace {

// Only the size is clamped; a negative left or top passes through unchanged.
QRect rect(int left, int top, int width, int height)
{
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

} // namespace

QSize outersize(const QRect &client, const QRect &frame)
{
    // With a client whose right edge is 1919 in a stale frame ending at 1007, the difference of
    // -912 counts as 0 instead of shrinking the result.
    const int left = std::max(0, client.left() - frame.left()), top = std::max(0, client.top() - frame.top());
    const int right = std::max(0, frame.right() - client.right());
    const int bottom = std::max(0, frame.bottom() - client.bottom());
    return QSize(client.width() + left + right, client.height() + top + bottom);
}

WidthClass widthclass(int W)
{
    return W >= 950 ? WidthClass{1.35, 256} : WidthClass{1.45, 200};
}

bool istall(int H)
{
    return H >= 700;
}

HeightClass heightclass(bool tall)
{
    // The values are matched to the fields of HeightClass by position, so a field added or moved
    // there needs the same change in both lists.
    if (tall)
        return {50, 3, 60, 48, 75, true, 45, 41, 45, 5, 3, 20, 15, 3, 30, 2, 30, 34, 50, 15, 59};
    return {45, 1, 55, 42, 45, false, 40, 35, 40, 2, 0, 12, 7, 0, 28, 0, 28, 30, 40, 5, 45};
}

bool heightclasschanges(bool tall, int cornerbuttonheight)
{
    // This works because the two classes have different heights here, 50 and 45; any third height
    // counts as a change for either class.
    return cornerbuttonheight != heightclass(tall).cornerbuttonheight;
}

int helppopupwidth(int W)
{
    return W <= 600 ? W : W / 3 * 2;
}

int tippicturewidth(int maintippanelwidth)
{
    return maintippanelwidth >= 900 ? 299 : roundhalfeven(maintippanelwidth / 3.0);
}

QRect maintippanel(QSize page)
{
    return rect(75, 100, page.width() - 150, page.height() - 150);
}

int sidebwidth(int parentwidth, int splitterwidth)
{
    return std::max(0, (parentwidth - splitterwidth) / 2);
}

int searchpagepadding(int width)
{
    // Half of what exceeds 920: a width of 1120 gives 100.
    return width > 930 ? (width - 920) / 2 : 20;
}

QPoint progressboxplace(QSize page, QSize box)
{
    return QPoint((page.width() - box.width()) / 2, (page.height() - box.height()) / 3);
}

int waitlabelleft(int W, int labelwidth)
{
    return roundhalfeven((W - labelwidth) / 2.0);
}

FourPanels labelpanels(int PW, int PH, int mode)
{
    FourPanels out;
    if (mode == 0) {
        // For a view of 1000 x 800 the panels are 400 x 320, at x 60 and 540 and y 96 and 432.
        const int w = std::max(0, PW / 10 * 4), h = std::max(0, PH / 10 * 4);
        const int left = (PW - w) / 10, right = (PW - w) / 10 * 9;
        const int top = (PH - h) * 2 / 10, bottom = (PH - h) * 9 / 10;
        const QPoint at[] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
        for (std::size_t i = 0; i < 4; ++i)
            out[i] = {true, rect(at[i].x(), at[i].y(), w, h), Shown::Show};
        return out;
    }
    const std::size_t zoomed = mode >= 1 && mode <= 3 ? std::size_t(mode - 1) : 3;
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = i == zoomed ? PanelPlace{true, rect(10, 25, PW - 65, PH - 50), Shown::Keep}
                             : PanelPlace{false, {}, Shown::Hide};
    return out;
}

FourPanels categorypanels(int PW, int PH, int mode, bool sideB, const std::array<bool, 4> &hasdata)
{
    std::array<bool, 4> wanted{};
    // Mode m picks entry m - 1, and a group without data stays out even when it is the one zoomed.
    for (std::size_t i = 0; i < 4; ++i)
        wanted[i] = hasdata[i] && (mode == 0 || mode == int(i) + 1);
    const int n = int(std::count(wanted.begin(), wanted.end(), true));
    FourPanels out;
    if (n == 0) {
        for (PanelPlace &p : out)
            p.shown = Shown::Hide;
        return out;
    }
    int w = 0, h = 0;
    switch (n) {
    case 4:
        w = (PW - 85) / 2, h = PH / 20 * 7;
        break;
    case 3:
        w = (PW - 85) / 2, h = PH / 10 * 4;
        break;
    case 2:
        w = (PW - 85) / 2, h = PH / 10 * 6;
        break;
    default:
        w = PW - 65, h = PH - 50;
        break;
    }
    w = std::max(0, w);
    h = std::max(0, h);
    // Near is the left edge of the view, far its right side; side B mirrors side A.
    auto left = [&](bool nearonA) { return nearonA != sideB ? 10 : PW - 65 - w; };
    if (n == 4) {
        // With PH 800, h is 280 and the tops are 46, 182, 364 and 520. Neighbours overlap in
        // height, but they alternate sides, so panels in one column stay apart.
        const int tops[] = {(PH - h) / 20 + 20, (PH - h) / 20 * 7, (PH - h) / 10 * 7, (PH - h) / 20 * 20};
        for (std::size_t i = 0; i < 4; ++i)
            out[i] = {true, rect(left(i % 2 == 0), tops[i], w, h), Shown::Show};
        return out;
    }
    QPoint places[3];
    if (n == 3) {
        places[0] = {left(true), (PH - h) * 2 / 10};
        places[1] = {left(false), (PH - h) / 2};
        places[2] = {left(true), (PH - h) * 9 / 10};
    } else if (n == 2) {
        places[0] = {left(true), (PH - h) * 2 / 10};
        places[1] = {left(false), (PH - h) * 9 / 10};
    } else {
        places[0] = {10, 25};
    }
    // Advances only for a wanted group, so the groups shown close up: with the second one missing,
    // the third takes places[1].
    int slot = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!wanted[i]) {
            out[i].shown = Shown::Hide;
            continue;
        }
        out[i] = {true, rect(places[slot].x(), places[slot].y(), w, h), Shown::Show};
        ++slot;
    }
    return out;
}

} // namespace kv::shell
