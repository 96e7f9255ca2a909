#pragma once

// Every message box and modal dialog of the program goes through here, so that a test can
// answer them from a script instead of sitting in a modal loop.

#include <QFlags>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QMessageBox;
class QWidget;

namespace kv::ui {

enum class MsgType { Information, Warning, Error, Confirmation };

enum Button {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    Close = 0x80,
};
Q_DECLARE_FLAGS(Buttons, Button)
Q_DECLARE_OPERATORS_FOR_FLAGS(Buttons)

// Shows a message box and returns the Button pressed. An empty caption shows the program's
// name. Line breaks may be written as CR, LF or a CR LF / LF CR pair; each shows as one.
// Closing the box without a button returns its safe default (below).
int messageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption = {},
               Button defaultButton = NoButton);

// The box messageBox shows, made but not shown: wide enough for its caption under a window
// manager that fits the title bar to the box.
std::unique_ptr<QMessageBox> newMessageBox(const QString &text, MsgType type, Buttons buttons,
                                           const QString &caption = {}, Button defaultButton = NoButton);

// Runs a modal dialog and returns its result code (QDialog::Accepted, Rejected or a done() code).
int execModal(QDialog *dialog);

// One file to open or save through the program's file dialog. The object name is how tests
// answer it; folder and file, when not empty, are where the dialog starts.
struct FileChoice {
    const char *objectName = "";
    bool save = false;
    QStringList filters;
    QString suffix;
    QString folder;
    QString file;
    int *selectedFilter = nullptr; // when given, set to the index of the filter chosen
    QString title{};               // empty: the dialog's own
};

// True and path set to the chosen file; false on Cancel.
bool chooseFile(QWidget *parent, const FileChoice &choice, QString &path);

// Asks for one line of text in a small dialog (object name "InputQuery", its edit
// "InputQueryEdit") titled caption, with prompt above the edit, which starts with value.
// True and value set to the text on OK; false and value unchanged on Cancel.
bool inputQuery(const QString &caption, const QString &prompt, QString &value);

// Told of a prompt that comes while no script is in force, instead of showing it; the prompt is
// then answered with its safe default (Rejected for a dialog). Tests set it so that a prompt
// nobody answers fails at once instead of waiting in a modal loop that nothing ends. The
// description reads like DialogScript's. Returns the handler it replaces; empty: show prompts.
using UnscriptedPromptHandler = std::function<void(const QString &description)>;
UnscriptedPromptHandler setUnscriptedPromptHandler(UnscriptedPromptHandler handler);

// The answer given when nobody answers: Cancel, else No, Abort, Close, Ok, else the first button.
Button safeDefaultButton(Buttons buttons);

// The text of a message box as shown: CR, LF and CR LF / LF CR pairs become one '\n' each.
QString messageText(const QString &text);

// While an instance lives, prompts are answered from its queue, in order, and nothing is
// shown. A prompt that does not match the head of the queue (or comes when the queue is
// empty) is recorded as unexpected and answered with the safe default: Cancel/No for a
// message box, QDialog::Rejected for a dialog. Scripts nest; the newest one answers.
class DialogScript {
public:
    enum class Kind { Message, Dialog };

    struct Prompt {
        Kind kind = Kind::Message;
        MsgType type = MsgType::Information; // message boxes
        QString caption;                     // as shown (window title of a dialog)
        QString text;                        // message text as shown; a dialog's object name
        Buttons buttons;
        Button defaultButton = NoButton;
        int answer = 0;
        bool expected = false;
    };

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    // A message box whose shown text contains 'substring' (or matches 'pattern') is answered
    // with 'answer', which must be one of its buttons.
    DialogScript &expectMessage(const QString &substring, Button answer);
    DialogScript &expectMessage(const QRegularExpression &pattern, Button answer);
    // As expectMessage, and runs whileshown while the box stands, as the box's modal loop would
    // run events and timers meanwhile; the box is answered when it returns.
    DialogScript &expectMessage(const QString &substring, Button answer, std::function<void()> whileshown);
    // A dialog with this object name is handed to 'answer', which may fill it in and returns
    // the result code.
    DialogScript &expectDialog(const QString &objectName, std::function<int(QDialog *)> answer);

    QList<Prompt> prompts() const { return m_prompts; } // every prompt, in order
    QStringList unexpectedPrompts() const { return m_unexpected; }
    QStringList unmetExpectations() const; // queued but never asked

    // The script in force, or nullptr.
    static DialogScript *current();

    // Told of every script as it ends, after it stopped answering. Tests set it once for the
    // whole process, so that no script can end with a stray or unanswered prompt unseen.
    // Returns the handler it replaces.
    using EndHandler = std::function<void(const DialogScript &script)>;
    static EndHandler setEndHandler(EndHandler handler);

private:
    friend int messageBox(const QString &, MsgType, Buttons, const QString &, Button);
    friend int execModal(QDialog *);

    struct Expectation {
        Kind kind = Kind::Message;
        QString description;
        std::function<bool(const QString &)> matches;
        Button answer = NoButton;
        std::function<void()> whileShown;
        std::function<int(QDialog *)> dialogAnswer;
    };

    int answerMessage(Prompt prompt);
    int answerDialog(QDialog *dialog);
    static EndHandler &endHandler();

    QList<Expectation> m_queue;
    QList<Prompt> m_prompts;
    QStringList m_unexpected;
    DialogScript *m_previous = nullptr;
};

} // namespace kv::ui
