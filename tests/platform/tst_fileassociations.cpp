// The program's file types in the user's desktop folders, all pointed into a temporary folder:
// what is written, what a fresh process then sees, what asking and removing keep.

#include "tempdir.h"

#include "system/fileassociations.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace kv::system;

namespace {

// Passed in mixed case, while the names derived from it are in lower case:
// application/x-kvolistfile and kovaren-kvolistfile.desktop.
const QString kHistory = QStringLiteral("KvoList");
const QString kHistoryText = QStringLiteral("Concordance Line History file for Kovaren");
// Only a part of the question, which is enough because a script looks for the text within the
// message.
const QString kQuestion = QStringLiteral("are not currently associated with this program");

// A file that cannot be opened reads as empty text, so a check that something is absent also holds
// when the file does not exist.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Creates the missing parent folders first. A failing QVERIFY marks the test as failed but returns
// only from this helper, so the calling test goes on.
void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Another program's type for our extension, under its own description.
QString otherPackage(const QString &type, const QString &comment, const QString &extension)
{
    // The arg call with several strings fills all the places in one pass, so a percent sign in one
    // value is not taken for a place by the next.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<mime-info "
                          "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "<mime-type type=\"%1\"><comment>%2</comment><comment xml:lang=\"de\">x</comment>"
                          "<glob pattern=\"*.%3\"/></mime-type>\n</mime-info>\n")
        .arg(type, comment, extension);
}

} // namespace

// Each test row gets a temporary home of its own. The path helpers build on m_home and so are
// valid only between init and cleanup.
class TestFileAssociations : public QObject {
    Q_OBJECT

    std::unique_ptr<kvtest::TempDir> m_home;
    QString data() const { return m_home->filePath(QStringLiteral("data")); }
    QString config() const { return m_home->filePath(QStringLiteral("config")); }
    QString package(const QString &name) const { return data() + QStringLiteral("/mime/packages/") + name; }
    QString entry() const { return data() + QStringLiteral("/applications/kovaren-kvolistfile.desktop"); }
    QString mimeapps() const { return config() + QStringLiteral("/mimeapps.list"); }

    // The type and its comment as a new process's type database names them for a file.
    QStringList typeOfFile(const QString &name)
    {
        // A separate process loads the type database afresh, so nothing this process may have kept
        // from before can hide a change. It inherits the environment set in init and thus looks
        // into the same temporary folders.
        QProcess p;
        p.start(QStringLiteral(KV_MIMETYPEOF_MAIN), {name});
        // The wait has no time limit. It returns false if the helper cannot be started, and the
        // list is then empty.
        if (!p.waitForFinished(-1))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    // Runs before each test function and each data row. The variables must be set before any path
    // is looked up, or the tests would write to the real user's folders.
    void init()
    {
        m_home = std::make_unique<kvtest::TempDir>();
        qputenv("HOME", m_home->path().toUtf8());
        qputenv("XDG_DATA_HOME", data().toUtf8());
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        // Icon 1 is red and every other index blue, so the colour of the written file tells which
        // index was asked for.
        setProgramIcons([](int index) {
            QImage icon(64, 64, QImage::Format_ARGB32);
            icon.fill(index == 1 ? Qt::red : Qt::blue);
            return icon;
        });
    }
    // Also runs after a failed test, so the icon source and the folder do not carry over to the
    // next one.
    void cleanup()
    {
        setProgramIcons({});
        m_home.reset();
    }

    void openCommandQuotesThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::addRow("plain") << QStringLiteral("/opt/kovaren/kovaren")
                               << QStringLiteral("\"/opt/kovaren/kovaren\" %f");
        QTest::addRow("blanks") << QStringLiteral("/home/a b/My Programs/kovaren")
                                << QStringLiteral("\"/home/a b/My Programs/kovaren\" %f");
        // Reserved inside quotes: a backslash before each, then the value's own escape of the backslash.
        QTest::addRow("reserved") << QStringLiteral("/x/$HOME\"`\\/k")
                                  << QStringLiteral("\"/x/\\\\$HOME\\\\\"\\\\`\\\\\\\\/k\" %f");
        // A percent sign starts a field code in an Exec line, so one in the path is doubled. The
        // final %f stays single because it stands for the opened file.
        QTest::addRow("percent") << QStringLiteral("/x/100%/k") << QStringLiteral("\"/x/100%%/k\" %f");
    }
    void openCommandQuotesThePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        // In the reserved row a dollar sign gains two backslashes: one for the quoting, doubled by
        // the value's own escape. A backslash in the path therefore becomes four.
        QCOMPARE(openCommand(path), exec);
    }

    // The whole association as the desktop sees it afterwards, from a program path with blanks.
    void registeredTypeIsSeenByAFreshProcess()
    {
        const QString program = m_home->filePath(QStringLiteral("My Programs/kovaren"));
        // The icon is given as a path and an index after a comma. With true as the fourth argument
        // the type is registered without asking; askingWritesOnlyOnYes passes false.
        QVERIFY(registerfiletype(kHistory, kHistoryText, program + QStringLiteral(",1"), true, program));

        const QString desktop = readAll(entry());
        // The line breaks on both sides make this match a whole line, not a part of a longer one.
        QVERIFY2(desktop.contains(QStringLiteral("\nExec=\"") + program + QStringLiteral("\" %f\n")),
                 qPrintable(desktop));
        QVERIFY(desktop.contains(QStringLiteral("\nMimeType=application/x-kvolistfile;\n")));
        const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // The validator is an optional extra check; without it the test simply goes on.
        if (!validate.isEmpty()) {
            QProcess p;
            p.start(validate, {entry()});
            QVERIFY(p.waitForFinished(-1));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());
        }
        QVERIFY(readAll(mimeapps())
                    .contains(QStringLiteral(
                        "[Default Applications]\napplication/x-kvolistfile=kovaren-kvolistfile.desktop\n")));
        const QImage icon(data() + QStringLiteral("/icons/hicolor/48x48/mimetypes/application-x-kvolistfile.png"));
        // The source image is 64 by 64, so this size shows that it was scaled for the 48x48
        // folder. The red pixel below shows that index 1 was taken from the text after the comma.
        QCOMPARE(icon.size(), QSize(48, 48));
        QCOMPARE(icon.pixelColor(24, 24), QColor(Qt::red));

        // Without this tool the cache is not built and a new process would not know the type. The
        // checks above need only the written files, so they come before the skip.
        if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QSKIP("update-mime-database is not installed (scripts/setup.sh installs it)");
        QVERIFY(QFile::exists(data() + QStringLiteral("/mime/mime.cache")));
        QCOMPARE(typeOfFile(QStringLiteral("x.KvoList")),
                 (QStringList{QStringLiteral("application/x-kvolistfile"), kHistoryText}));
        // Asked in lower case although registered as KvoList: the case of the extension must not
        // matter.
        QVERIFY(isExtensionClaimed(QStringLiteral("kvolist")));

        unregisterfiletype(kHistory, kHistoryText);
        QVERIFY(!isExtensionClaimed(kHistory));
        QVERIFY(!QFile::exists(entry()));
        QVERIFY(
            !QFile::exists(data() + QStringLiteral("/icons/hicolor/48x48/mimetypes/application-x-kvolistfile.png")));
        QVERIFY(!readAll(mimeapps()).contains(QStringLiteral("kvolist")));
        // With the type gone, the name matches no known pattern and the generic type is reported.
        // value(0) gives an empty string if the helper printed nothing, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(typeOfFile(QStringLiteral("x.KvoList")).value(0), QStringLiteral("application/octet-stream"));
    }

    // mimeapps.list is the user's own file: only our line changes.
    void mimeappsKeepsTheUsersLines()
    {
        // The type stands in two groups, but only the line under Default Applications may change.
        // That line already names two programs, ours second.
        const QString before = QStringLiteral("[Added Associations]\napplication/x-kvolistfile=other.desktop;\n\n"
                                              "[Default Applications]\ntext/plain=editor.desktop\n"
                                              "application/x-kvolistfile=other.desktop;kovaren-kvolistfile.desktop;\n"
                                              "\n[Removed Associations]\nimage/png=viewer.desktop\n");
        writeText(mimeapps(), before);
        QVERIFY(registerfiletype(kHistory, kHistoryText, QStringLiteral("/p,1"), true, QStringLiteral("/p")));
        // Registering a second time must leave the same text, without a second line for the type.
        QVERIFY(registerfiletype(kHistory, kHistoryText, QStringLiteral("/p,1"), true, QStringLiteral("/p")));
        QString expected = before;
        // The whole list gives way to our entry alone. The line under Added Associations is not
        // touched by this replacement, since it lacks our entry.
        expected.replace(QStringLiteral("other.desktop;kovaren-kvolistfile.desktop;"),
                         QStringLiteral("kovaren-kvolistfile.desktop"));
        QCOMPARE(readAll(mimeapps()), expected);

        unregisterfiletype(kHistory, kHistoryText);
        // Removing deletes the line as a whole; the other program that was listed there before is
        // not put back.
        expected.remove(QStringLiteral("application/x-kvolistfile=kovaren-kvolistfile.desktop\n"));
        QCOMPARE(readAll(mimeapps()), expected);
    }

    // For an unclaimed extension the answer decides. If another program has claimed it, no
    // question is due and the result is false.
    void askingWritesOnlyOnYes_data()
    {
        QTest::addColumn<bool>("claimedBefore");
        QTest::addColumn<int>("answer"); // NoButton: no question expected
        QTest::addColumn<bool>("result");
        QTest::addRow("unclaimed, Yes") << false << int(kv::ui::Yes) << true;
        QTest::addRow("unclaimed, No") << false << int(kv::ui::No) << false;
        QTest::addRow("claimed by another program") << true << int(kv::ui::NoButton) << false;
    }
    void askingWritesOnlyOnYes()
    {
        QFETCH(bool, claimedBefore);
        QFETCH(int, answer);
        QFETCH(bool, result);
        // The other program claims the extension in lower case, while the call below uses KvoList,
        // so the claim must be found regardless of case.
        if (claimedBefore)
            writeText(package(QStringLiteral("other.xml")),
                      otherPackage(QStringLiteral("application/x-other"), QStringLiteral("Other"),
                                   QStringLiteral("kvolist")));
        {
            kv::ui::DialogScript script;
            if (answer != kv::ui::NoButton)
                script.expectMessage(kQuestion, kv::ui::Button(answer));
            QCOMPARE(registerfiletype(kHistory, kHistoryText, QStringLiteral("/p,1"), false, QStringLiteral("/p")),
                     result);
            // An expectation left over here would mean that the question was never asked.
            QVERIFY(script.unmetExpectations().isEmpty());
        }
        // The desktop entry, the type package and the default must appear together on Yes, and
        // none of them otherwise.
        QCOMPARE(QFile::exists(entry()), result);
        QCOMPARE(QFile::exists(package(QStringLiteral("kovaren-kvolistfile.xml"))), result);
        QCOMPARE(QFile::exists(mimeapps()), result);
    }

    // Removing leaves a type of another description alone, and everything else of the user's.
    void removingKeepsAnotherProgramsType()
    {
        // The type has the same name as ours and only the description differs, so removal has to
        // compare the description to see that it belongs to someone else.
        const QString others = otherPackage(QStringLiteral("application/x-kvolistfile"),
                                            QStringLiteral("Another program's list"), QStringLiteral("KvoList"));
        writeText(package(QStringLiteral("other.xml")), others);
        writeText(mimeapps(), QStringLiteral("[Default Applications]\napplication/x-kvolistfile=other.desktop\n"));
        unregisterfiletype(kHistory, kHistoryText);
        QCOMPARE(readAll(package(QStringLiteral("other.xml"))), others);
        QCOMPARE(readAll(mimeapps()),
                 QStringLiteral("[Default Applications]\napplication/x-kvolistfile=other.desktop\n"));
        // The other program's package is still in place, so the extension remains claimed after
        // our removal.
        QVERIFY(isExtensionClaimed(kHistory));
    }

    // A part that cannot be written stops the rest; the agreement still counts.
    void unwritableFolderStopsTheRest()
    {
        // A plain file in the folder's place makes writing the icon fail even for a user with full
        // rights, whom a read-only folder would not stop.
        writeText(data() + QStringLiteral("/icons"), QStringLiteral("a file where a folder should be"));
        // The result tells whether the user agreed, not whether everything was written, so it is
        // true here.
        QVERIFY(registerfiletype(kHistory, kHistoryText, QStringLiteral("/p,1"), true, QStringLiteral("/p")));
        // Shows the order of the steps: the type package is written before the icon, and the
        // desktop entry and the default only after it.
        QVERIFY(QFile::exists(package(QStringLiteral("kovaren-kvolistfile.xml"))));
        QVERIFY(!QFile::exists(entry()));
        QVERIFY(!QFile::exists(mimeapps()));
    }
};

QTEST_MAIN(TestFileAssociations)
#include "tst_fileassociations.moc"
