// The once-per-run offer of file associations and the Options command that clears them, through
// the real window, with the user's desktop folders in a temporary folder.

#include "checks.h"
#include "mainwindowfixture.h"
#include "tempdir.h"
#include "windowtestmain.h"

#include "system/fileassociations.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString kQuestion = QStringLiteral(
    "Kovaren Settings, History and DIY Corpus files are not currently associated with this program.  Do you want to "
    "set these now?");
const QStringList kExtensions{QStringLiteral("KvoList"), QStringLiteral("KvoConf"), QStringLiteral("KvoDIY")};

int cancel(QDialog *)
{
    return QDialog::Rejected;
}

} // namespace

class TestFileAssociationsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<kvtest::TempDir> m_home;

    QString package(const QString &extension) const
    {
        return m_home->filePath(QStringLiteral("data/mime/packages/kovaren-") + extension.toLower() +
                                QStringLiteral("file.xml"));
    }
    QList<bool> written() const
    {
        QList<bool> found;
        for (const QString &e : kExtensions)
            found << QFile::exists(package(e));
        return found;
    }

    // A new run of the program: the offer has not been made yet.
    static void newrun(MainWindowFixture &f) { f.window().everpromptedforfileassociations = false; }

private slots:
    void init()
    {
        m_home = std::make_unique<kvtest::TempDir>();
        qputenv("XDG_DATA_HOME", m_home->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home->filePath(QStringLiteral("config")).toUtf8());
    }
    void cleanup() { m_home.reset(); }

    void yesWritesAllThreeAndAsksOncePerRun()
    {
        MainWindowFixture f;
        TForm5 &w = f.window();
        newrun(f);
        f.script()
            .expectMessage(kQuestion, kv::ui::Yes)
            .expectDialog(QStringLiteral("OpenDialog3"), cancel)
            .expectDialog(QStringLiteral("OpenDialog2"), cancel)
            .expectMessage(QStringLiteral("items to save."), kv::ui::Ok);
        w.LoadHistoryAdvGlowButton->click();
        QCOMPARE(written(), (QList<bool>{true, true, true}));
        // The next dialogs of the run ask nothing.
        w.ButtonItem8->click();
        w.HistoryExportPinsAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(f.script()));

        // "Clear" takes them away; the offer does not come back in this run.
        w.ButtonItem10->click();
        QCOMPARE(written(), (QList<bool>{false, false, false}));
        f.script().expectDialog(QStringLiteral("OpenDialog3"), cancel);
        w.AddtoHistoryAdvGlowButton->click();
    }

    void noWritesNothingAndAsksNextRun()
    {
        for (int run = 0; run < 2; ++run) {
            MainWindowFixture f;
            newrun(f);
            f.script()
                .expectMessage(kQuestion, run == 0 ? kv::ui::No : kv::ui::Yes)
                .expectDialog(QStringLiteral("OpenDialog2"), cancel);
            f.window().ButtonItem8->click();
            QCOMPARE(written(), (QList<bool>(3, run == 1)));
        }
    }

    // The history type decides alone: a settings type removed by hand is not repaired, and
    // another program's type of the same name survives "Clear".
    void associatedHistoryTypeAsksNothing()
    {
        const QString program = QStringLiteral("/opt/kovaren/kovaren");
        QVERIFY(kv::system::registerfiletype(kExtensions[0], QStringLiteral("Someone else's history"),
                                             program + QStringLiteral(",1"), true, program));
        MainWindowFixture f;
        newrun(f);
        f.script().expectDialog(QStringLiteral("SaveDialog2"), cancel);
        f.window().ButtonItem9->click();
        KV_CALL(kvtest::verifyprompts(f.script()));
        QCOMPARE(written(), (QList<bool>{true, false, false}));
        f.window().ButtonItem10->click();
        QCOMPARE(written(), (QList<bool>{true, false, false}));
    }
};

KV_WINDOW_TEST_MAIN(TestFileAssociationsWindow)
#include "tst_fileassociations.moc"
