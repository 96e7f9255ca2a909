#pragma once

// The main window's shared right-click menu: one menu for the line grids, cards, result grids,
// clouds, charts, label panels, suggestion lists and search boxes. The handlers gather the
// press, the rules (popupmenurules.h) decide, and the handlers apply; the last opening is
// kept in the shell (lastpopupsender, lastpopupposition, lastpopupstring).

#include "form5settingspart.h"
#include "popupmenurules.h"

namespace kv::ui {
class StickyPopupMenu;
}

class Form5PopupMenuPart : public Form5SettingsPart {
public:
    using Form5SettingsPart::Form5SettingsPart;

    kv::ui::StickyPopupMenu *AdvStickyPopupMenu1 = nullptr;

    // Makes the menu and binds every control of the window that has it; once, at set-up.
    void setuppopupmenu();
    // Gives a control the shared handlers: its presses, double clicks, releases, keys and
    // context-menu requests (a search box gets the search-box menu). Binding twice does nothing.
    void bindpopupmenu(QWidget *control);
    static bool popupmenubound(const QWidget *control);

    // ---- the handlers. spot is the widget the mouse was over (a scroll area's viewport, a
    // grid's header), pos in its coordinates.
    void AdvGrid1MouseDown(QWidget *Sender, Qt::MouseButton Button, QWidget *spot, const QPoint &pos);
    void AdvGrid1DblClick(QWidget *Sender);
    void AdvGrid1MouseUp(QWidget *Sender);
    void AdvGrid1KeyDown(QWidget *Sender, int Key);
    void DIYMultiSearchAdvEdit1ContextPopup(QWidget *Sender, const QPoint &globalpos, bool &Handled);
    // Applies the menu of a press from its switches; the memo's Tag is already settled.
    void setuppopupmenuitems(const kv::shell::PopupSwitches &switches);

    // ---- the commands
    void AdvStickyPopupMenu1ItemClick(int item);     // every item's click goes through here
    void AdvStickyPopupMenu1ButtonClick(int button); // and every button's
    void AdvStickyPopupMenu2ButtonBar0Click();       // copy text (button 1, item 2)
    // The first button: a look-up of the selection of the menu's text area (sounds-like,
    // other corpora or word families, by how the menu was opened).
    void AdvStickyPopupMenu1ButtonBar0Click();
    void AdvStickyPopupMenu2ButtonBar1Click();  // selection to side A's box
    void AdvStickyPopupMenu2ButtonBar2Click();  // to side B's box
    void AdvStickyPopupMenu2ButtonBar3Click();  // to the label search box
    void AdvStickyPopupMenu2ButtonBar4Click();  // to the compare-corpus box
    void AdvStickyPopupMenu1ButtonBar6Click();  // paste into the search box
    void AdvStickyPopupMenu1MenuItems14Click(); // "View Search History"
    void AdvStickyPopupMenu1MenuItems1Click();  // "Expand selection": the button does it all

    // The state last applied to the menu.
    kv::shell::PopupMenuState popupmenustate;

private:
    void applypopupmenustate(const kv::shell::PopupMenuState &state);
    void sendselectiontobox(int button);
    kv::shell::PopupContext popupcontext() const;
    kv::shell::PopupNames popupnames() const;
    // The menu's kind of press and its texts for a control, or kind None.
    struct PressResult {
        kv::shell::PopupPress press;
        kv::shell::MemoTexts texts;
        kv::shell::NamedControl name = kv::shell::NamedControl::Other;
        QString panelcaption, featurecaption, pagehint; // what the default name reads of the control
        bool stop = false; // the press does nothing more (outside every column of a line grid)
    };
    PressResult readpress(QWidget *control, Qt::MouseButton button, QWidget *spot, const QPoint &pos);
};
