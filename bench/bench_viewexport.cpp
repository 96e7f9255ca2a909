// Times "Save all as Pictures..." on 1,200 cards of side A in the real main window, offscreen,
// beside an anchor in the same run: the same number of JPEG files of one fixed card-sized
// picture written through the same save. Prints both figures and the target (under 10 s).

#include "benchmain.h"
#include "benchsize.h"
#include "mainwindowfixture.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "export/jpegwriter.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using kv::dataset::DataSet;

// Serves as the row count, the anchor's file count and the number of files the export must leave,
// so the three cannot drift apart.
const int kCards = kvbench::sized(1200, 40);
constexpr double kTargetSeconds = 10.0;

void filllines(DataSet &t)
{
    kv::dataset::loadBuiltinPacket(94, t);
    // Held off while rows go in. The cursor is back on the first row before enableControls ends
    // it.
    t.disableControls();
    for (int i = 0; i < kCards; ++i) {
        t.append();
        // Required fields get a filler first, -1 for names starting with "col" and 0 for the rest.
        // The named values must come after this loop, or the filler would overwrite those that are
        // required.
        for (const QString &name : t.fieldNames())
            if (t.fieldByName(name).def().required)
                t.fieldByName(name).setInteger(name.startsWith(QLatin1String("col")) ? -1 : 0);
        auto set = [&t](const char *name, const QVariant &v) { t.fieldByName(QString::fromLatin1(name)).setValue(v); };
        set("rowid", i + 1);
        set("Category", QStringLiteral("Fiction"));
        set("citationfield", QStringLiteral("Harbour Lights, chapter %1").arg(1 + i % 20));
        set("NodeString", QStringLiteral("water"));
        set("CardCaption", QStringLiteral("\u00A0water\u00A0"));
        set("LineContainingNodeLeft", QStringLiteral("The harbour lights were still burning when we came down. "));
        set("LineContainingNode", QStringLiteral("A cold wind blew across the <FONT bgcolor=\"#80DFFF\">water</FONT> "
                                                 "while the boats rocked gently (%1).")
                                      .arg(i));
        set("LineContainingNodeRight", QStringLiteral(" Nobody spoke of what had happened that morning."));
        t.post();
    }
    t.first();
    t.enableControls();
}

} // namespace

int bench(int, char **)
{
    MainWindowFixture f;
    TForm5 &w = f.window();
    w.showNormal();
    w.resize(1280, 800);
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.KWICTab);
    w.ViewOptionsItems[0]->trigger(); // "Lines +": the card beside the lines
    filllines(f.hub().LeftLinesClientDataSet1);
    // Pending layout runs before the clock starts and before the label's size is read for the
    // anchor picture.
    QApplication::processEvents();

    QTemporaryDir dir;
    // Separate folders, so that counting the exported files does not pick up the anchor's.
    const QString cards = dir.filePath(QStringLiteral("cards"));
    const QString anchor = dir.filePath(QStringLiteral("anchor"));
    QDir().mkpath(cards);
    QDir().mkpath(anchor);

    // The menu handler is called directly below, with no popup opened, so the sender and text are
    // set by hand first.
    w.lastpopupsender = w.DBHTMLabel2;
    w.lastpopupstring = QStringLiteral("run");
    QElapsedTimer clock;
    double saveall = 0;
    {
        kv::ui::DialogScript script;
        // Answers the save dialog with run.jpg in the cards folder. The script must exist before
        // the handler runs, and its block ends before the anchor starts.
        script.expectDialog(QStringLiteral("SaveDialog1"), [&](QDialog *d) {
            auto *dialog = static_cast<QFileDialog *>(d);
            dialog->setDirectory(cards);
            dialog->selectFile(QStringLiteral("run.jpg"));
            return int(QDialog::Accepted);
        });
        // Setting up the script is not timed, but answering the dialog is.
        clock.start();
        w.AdvStickyPopupMenu1MenuItems11Click();
        saveall = double(clock.nsecsElapsed()) / 1e9;
    }
    const qsizetype written = QDir(cards).entryList(QDir::Files).size();

    // The anchor: the same number of JPEG files of one picture of the card's size.
    QImage picture(w.DBHTMLabel2->width() + 5, w.DBHTMLabel2->height() + 10, QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised; the fill gives the anchor the same content on every
    // run.
    picture.fill(Qt::white);
    clock.restart();
    for (int i = 1; i <= kCards; ++i) {
        QString error;
        // The number is padded to at least three digits: 7 gives "run 007.jpg" and 1200 gives "run
        // 1200.jpg", so no file replaces another.
        kv::exporting::saveJpeg(picture, anchor + QStringLiteral("/run %1.jpg").arg(i, 3, 10, QLatin1Char('0')),
                                &error);
    }
    const double plain = double(clock.nsecsElapsed()) / 1e9;

    std::printf("%-46s %8s %10s\n", "figure", "files", "seconds");
    std::printf("%-46s %8lld %10.2f\n", qPrintable(QStringLiteral("Save all as Pictures (%1 cards)").arg(kCards)),
                static_cast<long long>(written), saveall);
    std::printf("%-46s %8d %10.2f\n", "anchor: one fixed picture saved as JPEG", kCards, plain);
    // "met" needs both the time and the full count. The ratio relates the export to plain JPEG
    // writing: 6 s against 1.5 s prints 4.0.
    std::printf("target: under %.0f s for %d cards: %s (%.1f x the anchor)\n", kTargetSeconds, kCards,
                saveall < kTargetSeconds && written == kCards ? "met" : "NOT met", plain > 0 ? saveall / plain : 0.0);
    // Only a wrong count fails the run; a missed time target is printed and still exits with 0.
    if (written != kCards) {
        std::fprintf(stderr, "bench_viewexport: %lld pictures written of %d cards\n", static_cast<long long>(written),
                     kCards);
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    // Passed on, not called here, because the window fixture needs the application object that
    // runwindow creates first.
    return kvbench::runwindow(argc, argv, bench);
}
