// Tests whose window fixture meets trouble, run one at a time by tst_fixtures: a prompt no
// dialog script answers, a fixture's script that meets a prompt it did not expect or misses
// one it did, a line table that breaks the model contract, or a window that never shows.
// Each must fail, saying so, instead of waiting in a modal loop nothing ends or going on
// without a window.

#include "mainwindowfixture.h"
#include "windowtestmain.h"

#include "dataset/datasetmodel.h"
#include "ui/advedit.h"

#include <QDialog>
#include <QtTest>

class UnansweredPrompt : public QObject {
    Q_OBJECT

private slots:
    void messageBox()
    {
        MainWindowFixture f;
        kv::ui::messageBox(QStringLiteral("Nobody answers this."), kv::ui::MsgType::Information, kv::ui::Ok);
    }
    void dialog()
    {
        MainWindowFixture f;
        QDialog d(&f.window());
        d.setObjectName(QStringLiteral("NobodysDialog"));
        kv::ui::execModal(&d);
    }
    // The fixture's script meets a prompt it does not expect, and never meets the one it does.
    void scriptedUnexpected()
    {
        MainWindowFixture f;
        f.script().expectMessage(QStringLiteral("Nobody asks this."), kv::ui::Ok);
        kv::ui::messageBox(QStringLiteral("Nobody answers this."), kv::ui::MsgType::Information, kv::ui::Ok);
    }
    void scriptedNeverAsked()
    {
        MainWindowFixture f;
        f.script().expectMessage(QStringLiteral("Nobody asks this."), kv::ui::Ok);
    }
    // A line table that tells its views of a change to a row it does not have.
    void brokenModel()
    {
        MainWindowFixture f;
        kv::dataset::DataSetModel *model = f.window().LeftLinesModel;
        emit model->dataChanged(model->index(0, 0), QModelIndex());
    }
    // Run on a screen smaller than the window: the program asks whether to go on, gets No from
    // the fixture's script and never shows its window.
    void noWindow()
    {
        MainWindowFixture f;
        f.window().LeftSideSearchBoxAdvEdit->setText(QStringLiteral("water"));
    }
};

KV_WINDOW_TEST_MAIN(UnansweredPrompt)
#include "unansweredprompt_main.moc"
