#pragma once

// The main window's history part: the search history, which is also the result cache, and
// the history file.

#include "form5diypart.h"

class Form5HistoryPart : public Form5DIYPart {
public:
    using Form5DIYPart::Form5DIYPart;

    // ---- history
    void resetsearchcache();
    // A history file named on the command line replaces the history (true when it did, or when
    // the user took the offered new one); the path is recorded in openedhistoryfiles.
    bool openhistoryfile(const QString &path, bool offernew = false);
    std::unique_ptr<kv::dataset::DataSet> SearchCacheClientDataSet;

    // ---- the history page of the search tab
    kv::ui::Pager *SearchHistoryAdvOfficePager2 = nullptr;
    QWidget *MainSearchHistoryAdvOfficePage = nullptr;
    QTableView *DBAdvGrid3 = nullptr;
    QPushButton *HistoryTabBackButton = nullptr, *LoadHistoryAdvGlowButton = nullptr;

    // ---- the history as the search flow's result cache
    // The search history as the result cache: finds a record and leaves the cursor on it.
    bool searchcachehit(const QString &command, const QString &db, const QString &type, bool ignoretype,
                        bool ignorelimit);

    // ---- the user's files: search history and the history file (src/app/form5_history.cpp)
    QPushButton *SaveHistoryAdvGlowButton = nullptr, *AddtoHistoryAdvGlowButton = nullptr,
                *HistoryExportPinsAdvGlowButton = nullptr, *HistorySendtoLeftAdvGlowButton = nullptr,
                *HistorySendtoRightAdvGlowButton = nullptr, *HistoryDeleteAdvGlowButton = nullptr,
                *HistoryDeleteNoPinsAdvGlowButton = nullptr, *HistoryInvertPinsAdvGlowButton = nullptr,
                *HistoryPinallAdvGlowButton = nullptr;
    kv::dataset::DataSetModel *SearchCacheModel = nullptr;               // the list's view of SearchCacheClientDataSet
    QString OpenDialog3FileName = QStringLiteral("Kvo_History.KvoList"); // the history file last chosen
    // The back button's Tag (its property "Tag"): the results page to return to, -1 for none.
    int historybacktag() const;
    void autosizehistorygrid();
    static QString stripdbprefix(const QString &text);
    void locateclonedcategory(int id);
    // Loads a history file into table and checks its fields; false, with table closed, when
    // the file is not one.
    static bool loadhistoryfile(const QString &path, kv::dataset::DataSet &table);
    void LoadHistoryAdvGlowButtonClick();
    void SaveHistoryAdvGlowButtonClick();
    void AddtoHistoryAdvGlowButtonClick();
    void HistoryExportPinsAdvGlowButtonClick();
    void HistoryTabBackButtonClick();
    void HistorySendtoLeftAdvGlowButtonClick(QObject *Sender);
    void HistoryDeleteAdvGlowButtonClick();
    void HistoryDeleteNoPinsAdvGlowButtonClick();
    void HistoryInvertPinsAdvGlowButtonClick();
    void HistoryPinallAdvGlowButtonClick();
    bool DBAdvGrid3CanEditCell(int ACol, int ARow) const;
    Qt::Alignment DBAdvGrid3GetAlignment(int ACol, int ARow) const;
    // (history: end)

public:
    // The pages this part owns; buildLayout calls them in order (page_*.cpp in this folder).
    void buildHistoryTab();
};
