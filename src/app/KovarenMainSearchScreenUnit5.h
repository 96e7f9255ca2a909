#pragma once

// The main window. Its fields, controls and handlers carry their design names; each subsystem
// declares what it owns in its part (form5*part.h in its folder), which the window derives from
// in a chain; the handlers live in that subsystem's folder (form5_*.cpp), the layout in form5_layout.cpp.

#include "form5popupmenupart.h"

class TForm5 : public Form5PopupMenuPart {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // ---- start-up and shut-down
    void FormCreate();
    void domainformsetup();
    void FormShow();
    void prepareforclosing();
    void FormClose();
    void FormDestroy();
    bool hasBeenShown() const { return m_shown; }
    // Until the connection state machine runs, start-up shows the window through this.
    void showAfterStartup();

    // ---- the layout: run on every change of size and by relayout() (src/app/form5_resize.cpp)
    void FormResize();
    // The tip panel of the Wait page, fitted to that page.
    void fitwaitpage();
    // The two sides of the Lines page share it equally while side B shows.
    void fitlinessides();

    // ---- results pager
    bool MainOfficePagerChanging(int from, int to);
    void MainOfficePagerChange();
    static bool isresultspage(int pageIndex);
    void SearchHistoryAdvOfficePager2Change();
    void moveFontControlPanel(QWidget *topBar);

    // ---- hub scroll handlers write these controls
    void wordListScrolled(kv::dataset::DataSet &table);
    void corpusScrolled(kv::dataset::DataSet &table);
    // The buttons that depend on what the corpus at the table's current row allows.
    void corpusbuttons(kv::dataset::DataSet &table);
    void textListScrolled(kv::dataset::DataSet &table);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class Form5SearchPart; // its tip rotation shows the next tip

    // The window's controls: buildLayout (src/app/form5_layout.cpp) calls one builder per page;
    // each part declares the builders of its own pages (page_*.cpp in its folder), these are the shell's.
    void buildLayout();
    void buildCorpusInfoPage();
    void buildWaitPage();
    void buildTextInfoPage();
    void buildButtonBars();
    void createTimers();
    void loadTips();
    void showTip();

    // The layout follows the window's size as it is, not as a resize event reports it: the
    // window system can hand two changes over as one event that carries the earlier size, and
    // report the frame only with a later move.
    bool sizechangedsincelayout() const;
    void layoutifsizechanged();

    bool m_shown = false;
    bool m_closed = false;
    QSize m_laidoutsize, m_laidoutoutersize; // the client and outer sizes of the last full layout
};

inline TForm5 &Form5Shell::form()
{
    return static_cast<TForm5 &>(*this);
}

inline const TForm5 &Form5Shell::form() const
{
    return static_cast<const TForm5 &>(*this);
}

extern TForm5 *Form5;

// The record count of an open table; 0 for a closed one.
int datasetrecordcount(const kv::dataset::DataSet &table);
