/*
 * Checks how message boxes, modal dialogs and input queries behave when a script answers them,
 * when a handler is told of them, and when a real window opens. A script test queues expectations
 * in a DialogScript, calls messageBox, execModal or inputQuery, and compares the returned answer
 * with what the script recorded. The current script, the prompt handler and the end handler
 * outlive a single call, so scripts are kept in local scopes and the handler tests put back what
 * they replaced. A really shown message box blocks in its own event loop, which is why timers
 * press its button or close it. The caption tests show the windows and measure them against font,
 * screen and layout.
 */
#include "ui/dialogs.h"

#include "checks.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kv::ui;

// Test data columns keep their values in QVariant, which must know the flag type. The macro has to
// stand at global scope, before the first addColumn<Buttons>.
Q_DECLARE_METATYPE(kv::ui::Buttons)

namespace {

// Closes whatever modal window is up after a while, so a prompt that wrongly blocks fails
// the test instead of hanging it.
class HangGuard {
public:
    HangGuard()
    {
        // A blocking prompt runs a nested event loop, and that loop delivers this timeout. The
        // lambda holds a bare this, which is sound because the timer is a member: the connection
        // ends with the guard.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                m_fired = true;
                w->close();
            }
        });
        // The timer repeats, so a second blocking prompt in the same test is closed as well. A
        // test whose prompts return at once normally ends before the first 2000 ms are over.
        m_timer.start(2000);
    }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    // Once set it stays set, so one check at the end of a test covers the prompts before it.
    bool m_fired = false;
};

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. No test may leave a script or a handler behind: realBoxWithoutScript
// requires that no script is current, and the last two tests that no handler is set.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void scriptedAnswers();
    void unexpectedMessage_data();
    void unexpectedMessage();
    void unexpectedDialog_data();
    void unexpectedDialog();
    void lineBreaks_data();
    void lineBreaks();
    void nestedScripts();
    void realBoxWithoutScript();
    void captionFitsTheBox_data();
    void captionFitsTheBox();
    void longCaptionKeepsTheButtons_data();
    void longCaptionKeepsTheButtons();
    void unscriptedPromptHandler();
    void endHandler();
};

void TestDialogs::scriptedAnswers()
{
    HangGuard guard;
    DialogScript script;
    // The expectations are used up in the order queued. A string need only occur in the message:
    // this one is just the last of the three lines shown below. A regular expression serves the
    // same purpose for the third prompt.
    script.expectMessage(QStringLiteral("Restore all settings to dafaults?"), No)
        .expectDialog(QStringLiteral("ConnectionDialog"),
                      [](QDialog *d) {
                          // The callback plays the user while execModal is running. It finds the
                          // field by object name, so the edit must have its name and parent before
                          // execModal is called.
                          d->findChild<QLineEdit *>(QStringLiteral("UserName"))->setText(QStringLiteral("reader"));
                          d->accept();
                          return int(QDialog::Accepted);
                      })
        .expectMessage(QRegularExpression(QStringLiteral("^Are you sure")), Yes);

    QCOMPARE(messageBox(QStringLiteral("Invalid user settings file:\rmy.kvs\rRestore all settings to dafaults?"),
                        MsgType::Confirmation, Yes | No, QStringLiteral("Cannot open user settings file")),
             int(No));

    QDialog dialog;
    // The script recognises the dialog by this object name; the window title is only recorded as
    // the caption.
    dialog.setObjectName("ConnectionDialog");
    dialog.setWindowTitle(QStringLiteral("Connect"));
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName("UserName");
    QCOMPARE(execModal(&dialog), int(QDialog::Accepted));
    QCOMPARE(edit->text(), QStringLiteral("reader"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    // The default button is No but the script says Yes, so the result shows that a scripted answer
    // overrides the default. The empty caption is replaced by the program's name, checked below.
    QCOMPARE(messageBox(QStringLiteral("Are you sure you want to reset all options?"), MsgType::Confirmation, Yes | No,
                        {}, No),
             int(Yes));

    QVERIFY2(script.unexpectedPrompts().isEmpty(), qPrintable(script.unexpectedPrompts().join(QStringLiteral("; "))));
    QVERIFY(script.unmetExpectations().isEmpty());
    QVERIFY(!guard.fired());

    const QList<DialogScript::Prompt> p = script.prompts();
    QCOMPARE(p.size(), 3);
    QCOMPARE(p[0].kind, DialogScript::Kind::Message);
    QCOMPARE(p[0].type, MsgType::Confirmation);
    QCOMPARE(p[0].caption, QStringLiteral("Cannot open user settings file"));
    // The record holds the text as shown, with each CR of the call turned into LF.
    QCOMPARE(p[0].text, QStringLiteral("Invalid user settings file:\nmy.kvs\nRestore all settings to dafaults?"));
    QCOMPARE(p[0].buttons, Buttons(Yes | No));
    QCOMPARE(p[0].answer, int(No));
    QCOMPARE(p[1].kind, DialogScript::Kind::Dialog);
    QCOMPARE(p[1].text, QStringLiteral("ConnectionDialog"));
    QCOMPARE(p[1].caption, QStringLiteral("Connect"));
    QCOMPARE(p[2].caption, QStringLiteral("Kovaren")); // the program's name by default
    QCOMPARE(p[2].defaultButton, No);
    QVERIFY(p[0].expected && p[1].expected && p[2].expected);
}

// The answer column pins down the fallback for a prompt without a usable script answer: Cancel
// wherever it is offered, otherwise No for Yes/No, Abort for Abort/Retry/Ignore, and the only
// button where there is just one.
void TestDialogs::unexpectedMessage_data()
{
    QTest::addColumn<QString>("scripted"); // expected text; empty: nothing queued
    QTest::addColumn<int>("scriptedAnswer");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("answer");
    // Number of expectations still queued after the message.
    QTest::addColumn<int>("unmet");

    QTest::addRow("nothing queued, Yes/No") << "" << 0 << Buttons(Yes | No) << int(No) << 0;
    QTest::addRow("nothing queued, Yes/No/Cancel") << "" << 0 << Buttons(Yes | No | Cancel) << int(Cancel) << 0;
    QTest::addRow("nothing queued, OK only") << "" << 0 << Buttons(Ok) << int(Ok) << 0;
    QTest::addRow("nothing queued, Abort/Retry/Ignore")
        << "" << 0 << Buttons(Abort | Retry | Ignore) << int(Abort) << 0;
    QTest::addRow("nothing queued, Close") << "" << 0 << Buttons(Close) << int(Close) << 0;
    // The text does not match, so the queued expectation is not used up and remains as the one
    // unmet.
    QTest::addRow("other text queued") << "Zero hits." << int(Ok) << Buttons(Ok | Cancel) << int(Cancel) << 1;
    // The text matches, so the expectation is used up and unmet is 0. Yes is not among the
    // buttons, however, so the message still counts as unexpected and gets the fallback Ok.
    QTest::addRow("scripted answer not a button") << "Operation cancelled." << int(Yes) << Buttons(Ok) << int(Ok) << 0;
}

void TestDialogs::unexpectedMessage()
{
    QFETCH(QString, scripted);
    QFETCH(int, scriptedAnswer);
    QFETCH(Buttons, buttons);
    QFETCH(int, answer);
    QFETCH(int, unmet);

    // Declared before the script, because locals are destroyed in reverse order and this one must
    // still be in force when the script ends.
    kvtest::ScriptsEndUnchecked unchecked; // what the script recorded is the test
    HangGuard guard;
    DialogScript script;
    if (!scripted.isEmpty())
        script.expectMessage(scripted, Button(scriptedAnswer));

    QCOMPARE(messageBox(QStringLiteral("Operation cancelled."), MsgType::Information, buttons), answer);
    QCOMPARE(script.unexpectedPrompts().size(), 1);
    QVERIFY(script.unexpectedPrompts().first().contains(QStringLiteral("Operation cancelled.")));
    QCOMPARE(script.unmetExpectations().size(), unmet);
    QCOMPARE(script.prompts().size(), 1);
    // The prompt is recorded even when the script could not answer it, with expected false and the
    // fallback as its answer.
    QVERIFY(!script.prompts().first().expected);
    QCOMPARE(script.prompts().first().answer, answer);
    QVERIFY(!guard.fired());
}

void TestDialogs::unexpectedDialog_data()
{
    QTest::addColumn<QString>("queuedDialog"); // empty: a message box is queued instead
    QTest::addRow("nothing for it") << "";
    QTest::addRow("another dialog queued") << "ColumnsDialog";
}

void TestDialogs::unexpectedDialog()
{
    QFETCH(QString, queuedDialog);

    kvtest::ScriptsEndUnchecked unchecked; // what the script recorded is the test
    HangGuard guard;
    DialogScript script;
    bool answered = false;
    // Both rows queue something that does not fit: a message box, which cannot answer a dialog, or
    // a dialog of another name. Either way the expectation must stay queued, hence the one unmet
    // below.
    if (queuedDialog.isEmpty())
        script.expectMessage(QStringLiteral("anything"), Ok);
    else
        script.expectDialog(queuedDialog, [&answered](QDialog *) {
            answered = true;
            return int(QDialog::Accepted);
        });

    QDialog dialog;
    dialog.setObjectName("FontDialog");
    // Rejected is the fallback for a dialog, as if the user had dismissed it.
    QCOMPARE(execModal(&dialog), int(QDialog::Rejected));
    QVERIFY(!answered);
    QVERIFY(!guard.fired());
    QCOMPARE(script.unexpectedPrompts().size(), 1);
    QVERIFY(script.unexpectedPrompts().first().contains(QStringLiteral("FontDialog")));
    QCOMPARE(script.unmetExpectations().size(), 1);
    // A null dialog is also answered with Rejected. This comes last so that it cannot affect the
    // counts checked above.
    QCOMPARE(execModal(nullptr), int(QDialog::Rejected));
}

void TestDialogs::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // CR LF is one break, so the two pairs give two LFs. The blanks before the break are kept.
    QTest::addRow("CR LF paragraphs") << "Unable to connect to the server.  \r\n\r\nThere could be"
                                      << "Unable to connect to the server.  \n\nThere could be";
    // Read from the left, LF CR LF CR is two pairs and gives two breaks. Replacing CR LF first and
    // then the single CRs would find three.
    QTest::addRow("LF CR paragraphs") << "multiple lines of text.\n\r\n\rDo you want"
                                      << "multiple lines of text.\n\nDo you want";
    QTest::addRow("lone CRs") << "Error opening file:\rC:\\a.txt\r"
                              << "Error opening file:\nC:\\a.txt\n";
    // Two equal characters are not a pair, so each CR is a break of its own and the empty line
    // survives.
    QTest::addRow("double CR") << "Too much data.\r\rThese functions"
                               << "Too much data.\n\nThese functions";
    QTest::addRow("no breaks") << "No items to save."
                               << "No items to save.";
}

void TestDialogs::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    DialogScript script;
    // The script expects the converted text, so this also requires that the conversion happens
    // before the message is matched.
    script.expectMessage(shown, Ok);
    QCOMPARE(messageBox(text, MsgType::Error, Ok), int(Ok));
    QCOMPARE(script.prompts().first().text, shown);
    QVERIFY(script.unexpectedPrompts().isEmpty());
}

void TestDialogs::nestedScripts()
{
    DialogScript outer;
    outer.expectMessage(QStringLiteral("second"), Yes);
    {
        // The newest script becomes the current one and hides the outer one. When it is destroyed
        // at the end of the block, the outer script answers again with its queue untouched.
        DialogScript inner;
        inner.expectMessage(QStringLiteral("first"), No);
        QCOMPARE(DialogScript::current(), &inner);
        QCOMPARE(messageBox(QStringLiteral("first"), MsgType::Confirmation, Yes | No), int(No));
    }
    QCOMPARE(DialogScript::current(), &outer);
    QCOMPARE(messageBox(QStringLiteral("second"), MsgType::Confirmation, Yes | No), int(Yes));
    QVERIFY(outer.unexpectedPrompts().isEmpty());
    // Only "second" is recorded here; the prompt answered by the inner script does not appear in
    // the outer one.
    QCOMPARE(outer.prompts().size(), 1);
}

void TestDialogs::realBoxWithoutScript()
{
    // With a script current, the box would be answered without being shown and the poll below
    // would have nothing to read.
    QVERIFY(!DialogScript::current());
    HangGuard guard;

    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standardButtons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QTimer poll;
    // messageBox does not return until the box is closed, so the box is inspected from a timer
    // running in its event loop. The properties are copied into locals because the comparisons
    // come only after the call has returned.
    connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer may tick before the box is up; such a tick does nothing and the next one tries
        // again.
        if (!box)
            return;
        // Stopped before the click, so that no later tick handles the box a second time.
        poll.stop();
        title = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        icon = box->icon();
        standardButtons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
        // Yes is clicked although No is the default, so the answer can only come from the click
        // and not from the default button.
        box->button(QMessageBox::Yes)->click();
    });
    poll.start(10);

    const int answer = messageBox(QStringLiteral("The text contains <p> tags.\r\rDo you want to skip tags?"),
                                  MsgType::Confirmation, Yes | No, {}, No);
    QVERIFY(!guard.fired());
    QCOMPARE(answer, int(Yes));
    QCOMPARE(title, QStringLiteral("Kovaren"));
    QCOMPARE(text, QStringLiteral("The text contains <p> tags.\n\nDo you want to skip tags?"));
    QCOMPARE(format, Qt::PlainText); // "<p>" is text here, not markup
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(standardButtons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(defaultButton, QMessageBox::No);
}

// A window manager fits the title bar to the box: a long caption over a short text must not be
// cut. The title takes at least the caption in bold, and the frame's icon and buttons 100 pixels.
void TestDialogs::captionFitsTheBox_data()
{
    QTest::addColumn<bool>("query");
    QTest::addColumn<QString>("caption");
    QTest::addRow("message box") << false << "Cannot show this item of the list";
    QTest::addRow("input query") << true << "Name the new column of the table";
}

void TestDialogs::captionFitsTheBox()
{
    QFETCH(bool, query);
    QFETCH(QString, caption);
    int width = 0;
    QFont titlefont;
    if (query) {
        DialogScript script;
        // The script runs this callback in place of showing the dialog, so the callback shows it
        // itself. The dialog is measured here because inputQuery gives the test no other access to
        // it.
        script.expectDialog(QStringLiteral("InputQuery"), [&](QDialog *d) {
            d->show();
            width = d->width();
            titlefont = d->font();
            return int(QDialog::Rejected);
        });
        QString value = QStringLiteral("x");
        // The callback returns Rejected, which inputQuery reports as false.
        QVERIFY(!inputQuery(caption, QStringLiteral("Name:"), value));
    } else {
        const std::unique_ptr<QMessageBox> box =
            newMessageBox(QStringLiteral("No item to show."), MsgType::Information, Ok, caption);
        box->show();
        // The width is read only once the window is exposed, when its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        width = box->width();
        titlefont = box->font();
        QCOMPARE(box->windowTitle(), caption);
    }
    titlefont.setBold(true);
    // A caption 240 pixels wide in bold, for example, needs a box at least 340 wide.
    const int needed = QFontMetrics(titlefont).horizontalAdvance(caption) + 100;
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 wide for a title of %2").arg(width).arg(needed)));
}

// A caption wider than the screen cannot widen the box past what the box lets itself be: the
// box stays on the screen, its layout within it and every button inside it, the caption cut
// instead.
void TestDialogs::longCaptionKeepsTheButtons_data()
{
    QTest::addColumn<bool>("query");
    QTest::addRow("message box") << false;
    QTest::addRow("input query") << true;
}

void TestDialogs::longCaptionKeepsTheButtons()
{
    QFETCH(bool, query);
    // The path has 46 characters, so twelve copies and the 21 in front make 573. At 7 pixels each
    // that would be about 4000 pixels.
    const QString caption = QStringLiteral("Unable to open file: ") +
                            QStringLiteral("/home/reader/corpora/a folder with a long name").repeated(12);
    QStringList outside;
    int width = 0, room = 0, laidout = 0;
    // Takes the window's width, the least width its layout needs and the screen width free of
    // panels, and collects the labels of buttons that are cut off. It must run while the window is
    // shown.
    const auto look = [&](QWidget *w) {
        width = w->width();
        laidout = w->layout()->minimumSize().width();
        room = w->screen()->availableGeometry().width();
        // A button's position is relative to its parent, which may be a button box inside the
        // window. mapTo turns it into window coordinates before it is compared with the window's
        // rectangle.
        for (const QPushButton *b : w->findChildren<QPushButton *>())
            if (!w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())))
                outside << b->text();
    };
    if (query) {
        DialogScript script;
        script.expectDialog(QStringLiteral("InputQuery"), [&](QDialog *d) {
            d->show();
            look(d);
            return int(QDialog::Rejected);
        });
        QString value = QStringLiteral("x");
        QVERIFY(!inputQuery(caption, QStringLiteral("Name:"), value));
    } else {
        const std::unique_ptr<QMessageBox> box =
            newMessageBox(QStringLiteral("No such file."), MsgType::Error, Ok | Cancel, caption);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        look(box.get());
    }
    QVERIFY2(width <= room, qPrintable(QStringLiteral("%1 wide on a screen of %2").arg(width).arg(room)));
    // A layout whose minimum exceeds the window would have its contents cut, even if the window
    // itself fits the screen.
    QVERIFY2(laidout <= width, qPrintable(QStringLiteral("a layout of %1 squeezed into %2").arg(laidout).arg(width)));
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("cut off: ") + outside.join(QStringLiteral(", "))));
}

// With a handler set, a prompt that no script answers is handed to it instead of shown, and gets
// its safe default; a script still comes first; the previous handler comes back.
void TestDialogs::unscriptedPromptHandler()
{
    HangGuard guard;
    QStringList told;
    // The setter returns the handler it replaces. The lambda refers to the local list, so it must
    // be removed before this function ends.
    const UnscriptedPromptHandler before = setUnscriptedPromptHandler([&told](const QString &d) { told << d; });
    QVERIFY(!before);
    QCOMPARE(messageBox(QStringLiteral("Save the changes?"), MsgType::Confirmation, Yes | No | Cancel,
                        QStringLiteral("Closing")),
             int(Cancel));
    QCOMPARE(messageBox(QStringLiteral("Done."), MsgType::Information, Ok), int(Ok));
    QDialog dialog;
    dialog.setObjectName("FontDialog");
    dialog.setWindowTitle(QStringLiteral("Font"));
    QCOMPARE(execModal(&dialog), int(QDialog::Rejected));
    {
        DialogScript script;
        script.expectMessage(QStringLiteral("scripted"), Yes);
        QCOMPARE(messageBox(QStringLiteral("scripted"), MsgType::Confirmation, Yes | No), int(Yes));
    }
    QVERIFY(!guard.fired());
    // Three entries for four prompts: the scripted one never reaches the handler. A missing
    // caption is reported as the program's name, and a dialog by object name and title.
    QCOMPARE(told, QStringList({QStringLiteral("message box \"Closing\": \"Save the changes?\""),
                                QStringLiteral("message box \"Kovaren\": \"Done.\""),
                                QStringLiteral("dialog FontDialog \"Font\"")}));
    // The first call returns the lambda, which is not empty. The second returns the handler just
    // restored, which must be empty again as it was at the start.
    QVERIFY(setUnscriptedPromptHandler(before));
    QVERIFY(!setUnscriptedPromptHandler({}));
}

// The end handler is told of each script as it ends, inner first, once the script no longer
// answers; the previous handler comes back.
void TestDialogs::endHandler()
{
    kvtest::ScriptsEndUnchecked unchecked;
    QStringList told;
    // Each ending script adds one string: its unexpected prompts, a slash, then its unmet
    // expectations.
    const DialogScript::EndHandler before = DialogScript::setEndHandler([&told](const DialogScript &script) {
        told << script.unexpectedPrompts().join(QLatin1Char('|')) + QLatin1Char('/') +
                    script.unmetExpectations().join(QLatin1Char('|'));
        QVERIFY(DialogScript::current() != &script);
    });
    QVERIFY(!before); // taken by the guard
    {
        DialogScript outer;
        outer.expectMessage(QStringLiteral("never"), Ok);
        {
            DialogScript inner;
            // The inner script has nothing queued, so the message gets the fallback Cancel and
            // counts as unexpected there, not in the outer script.
            QCOMPARE(messageBox(QStringLiteral("stray"), MsgType::Information, Ok | Cancel), int(Cancel));
        }
        // Only the inner script has ended so far. Nothing follows the slash because it had no
        // expectations left over.
        QCOMPARE(told, QStringList({QStringLiteral("unexpected message box \"Kovaren\": \"stray\"/")}));
    }
    QCOMPARE(told.size(), 2);
    // Nothing precedes the slash, since the stray message belonged to the inner script; the text
    // queued but never asked for follows it.
    QCOMPARE(told.last(), QStringLiteral("/message box containing \"never\""));
    QVERIFY(DialogScript::setEndHandler(before));
}

// Supplies main with the QApplication the widgets need. The moc file is included after it because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
