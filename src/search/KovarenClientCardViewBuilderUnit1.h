#pragma once

// The card builder: the last step of every search and of every extension of one. It records
// the side's result tables in the search history (or reads them back from it when the search
// was answered from there), applies the side's sort order and moves the request state machine
// on to the display. It makes no server call: the thread is only the request pattern's shape,
// and all of its work runs in synchronised steps on the main thread.

#include "KovarenGlobalTypesUnit1.h"
#include "side.h"
#include "threads/workerthread.h"

#include <QString>

#include <exception>
#include <functional>

namespace kv::dataset {
class DataSet;
}

class KovarenClientCardViewBuilder : public kv::threads::WorkerThread {
    Q_OBJECT

public:
    KovarenClientCardViewBuilder() = default;

    // Main thread: starts the thread; it frees itself when its body ends.
    // Remembers the flow it belongs to: once a launcher or a reset has begun another flow, its
    // steps change nothing.
    void launch();

    QString thecommand;        // the concordance instructions; with thedb and thetype the cache key
    QString thedisplay;        // what names the search for the user
    QString thedisplaycorpus;  // the corpus's display name
    QString thedb;             // "db:" + corpus schema
    QString theids;            // the word ids, five lines
    QString thetype;           // the search type as text; empty for single words
    QString theparams;         // multiple or word-list search parameters
    QString theprimingfilters; // multiple search filters
    QString theadvancedfilters;
    QString thenodestring;
    int thecats = -1;   // text category, -1 for none
    int thedataset = 1; // 1 left; 2 right; 3 right with the compare corpus
    bool retrievefromcache = false;
    TGetMoreCommand getmore = gmcNotGetMore;

    // Main thread, on the history's current record. A closed table leaves the field untouched;
    // the record must be in insert or edit mode.
    static void SaveDataSetToCacheBlob(const QString &fieldname, kv::dataset::DataSet &table);
    // Main thread: closes the table and loads it from the field; an empty field leaves it closed.
    static void LoadDataSetFromCacheBlob(const QString &fieldname, kv::dataset::DataSet &table);

protected:
    void execute() override;

private:
    // Runs body as one synchronised step, unless an earlier step failed; a failure is kept.
    void step(const std::function<void()> &body);
    void copycorpustables();
    void writerecord();
    void readrecord();
    void displayside();
    void errorstep();
    void resumelinedisplay(); // once per build, and only when held off

    kv::Side side() const { return kv::datasetside(thedataset); }

    bool readytoexit = false; // the writer has posted the record itself
    bool displayresumed = false;
    std::exception_ptr failure;
    quint32 generation = 0;
    bool stale = false;
};

// The holder of the thread between its creation and its start.
extern KovarenClientCardViewBuilder *thecardviewbuilder;
