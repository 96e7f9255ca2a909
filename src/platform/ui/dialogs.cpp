/*
 * Answers each prompt in one of three ways, tried in this order: the newest living DialogScript,
 * the handler for unscripted prompts, and a real modal window. messageBox and execModal make that
 * choice; chooseFile and inputQuery build a dialog and run it through execModal, so a script can
 * answer them too. Living scripts form a linked stack with s_current on top. A script compares
 * each prompt with the head of its queue and records both the prompt and any mismatch.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kv::ui {

namespace {

DialogScript *s_current = nullptr;
UnscriptedPromptHandler s_unscripted;

const QString &programName()
{
    static const QString name = QStringLiteral("Kovaren");
    return name;
}

struct ButtonMap {
    Button button;
    QMessageBox::StandardButton standard;
    const char *name;
};

// The order counts: newMessageBox adds its buttons in it, and safeDefaultButton falls back to the
// first entry on offer. A Button without an entry here would never appear in a box.
constexpr ButtonMap buttonMap[] = {
    {Ok, QMessageBox::Ok, "Ok"},
    {Cancel, QMessageBox::Cancel, "Cancel"},
    {Yes, QMessageBox::Yes, "Yes"},
    {No, QMessageBox::No, "No"},
    {Abort, QMessageBox::Abort, "Abort"},
    {Retry, QMessageBox::Retry, "Retry"},
    {Ignore, QMessageBox::Ignore, "Ignore"},
    {Close, QMessageBox::Close, "Close"},
};

// A value that is not exactly one known button, such as a combination or NoButton, comes out as
// its number.
QString buttonName(int button)
{
    for (const ButtonMap &m : buttonMap) {
        if (m.button == button)
            return QLatin1String(m.name);
    }
    return QString::number(button);
}

QMessageBox::Icon iconOf(MsgType type)
{
    switch (type) {
    case MsgType::Information:
        return QMessageBox::Information;
    case MsgType::Warning:
        return QMessageBox::Warning;
    case MsgType::Error:
        return QMessageBox::Critical;
    case MsgType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The window manager's title font is not Qt's to know: taken as the window's own in bold, a
// fifth larger, with room for the frame's icon and its three buttons.
constexpr int kFrameButtonsWidth = 120;

// A title 200 pixels wide in bold needs 200 * 6 / 5 + 120 = 360 pixels, before the limit set by
// the screen.
int titlewidth(const QWidget &window, const QString &title)
{
    QFont font = window.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(title) * 6 / 5 + kFrameButtonsWidth;
    // Never wider than a message box lets itself be, or its buttons would be cut instead.
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return width;
    const int available = screen->availableGeometry().width();
    // A screen 1920 wide limits the title to 1000 and one 1366 wide to 886, while one of 1024 or
    // less gives its whole width.
    return std::min(width, available <= 1024 ? available : std::min(available - 480, 1000));
}

// A spacer as wide as the title, across the layout's columns: the window is sized from its layout.
void widenfortitle(QWidget &window, const QString &title)
{
    int width = titlewidth(window, title);
    // The window is the spacer and the layout's margins: a capped one would stand past the screen.
    if (const QLayout *layout = window.layout())
        width = std::max(0, width - layout->contentsMargins().left() - layout->contentsMargins().right());
    auto *spacer = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A grid gets the spacer in a new row below the others, across all columns, so no single
    // column is stretched by it. The layout takes ownership of the spacer; without a layout it
    // must be deleted here.
    if (auto *grid = qobject_cast<QGridLayout *>(window.layout()))
        grid->addItem(spacer, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    else if (QLayout *layout = window.layout())
        layout->addItem(spacer);
    else
        delete spacer;
}

} // namespace

UnscriptedPromptHandler setUnscriptedPromptHandler(UnscriptedPromptHandler handler)
{
    // After the swap the parameter holds the former handler, which is what the caller gets back to
    // restore later.
    std::swap(s_unscripted, handler);
    return handler;
}

Button safeDefaultButton(Buttons buttons)
{
    // Refusing answers come first: Yes with No gives No. Retry with Ignore has none of these five,
    // so the table below decides and gives Retry.
    for (Button b : {Cancel, No, Abort, Close, Ok}) {
        if (buttons.testFlag(b))
            return b;
    }
    for (const ButtonMap &m : buttonMap) {
        if (buttons.testFlag(m.button))
            return m.button;
    }
    return Ok;
}

QString messageText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Skips the second half of a pair only if it differs from the first. CR LF CR LF is
            // two pairs and gives two breaks, and LF LF also stays two, so blank lines survive.
            if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c)
                ++i;
            out += u'\n';
        } else {
            out += c;
        }
    }
    return out;
}

int messageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption, Button defaultButton)
{
    // From here on the set holds at least one button, so the safe default is one the box really
    // offers.
    if (buttons == NoButton)
        buttons = Ok;
    DialogScript::Prompt prompt;
    prompt.kind = DialogScript::Kind::Message;
    prompt.type = type;
    prompt.caption = caption.isEmpty() ? programName() : caption;
    prompt.text = messageText(text);
    prompt.buttons = buttons;
    // A default that is not among the buttons is recorded as NoButton, just as newMessageBox then
    // sets none.
    prompt.defaultButton = buttons.testFlag(defaultButton) ? defaultButton : NoButton;

    // The script comes before the handler, so a handler set for the whole process stays silent
    // while a script lives.
    if (DialogScript *script = DialogScript::current())
        return script->answerMessage(prompt);
    // The handler may return normally, so an answer is still needed, and no box is shown.
    if (s_unscripted) {
        s_unscripted(QStringLiteral("message box \"%1\": \"%2\"").arg(prompt.caption, prompt.text));
        return safeDefaultButton(buttons);
    }

    // A QMessageBox cannot be made without a QApplication. A program with only a core or GUI
    // application, or with none, gets the text in its log and the safe default as its answer.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("Message box without a widget application, answered %s: %s",
                 qPrintable(buttonName(safeDefaultButton(buttons))), qPrintable(prompt.text));
        return safeDefaultButton(buttons);
    }

    const std::unique_ptr<QMessageBox> box = newMessageBox(text, type, buttons, caption, defaultButton);
    box->exec();
    // Closing the box may leave no clicked button, or one outside the table. Then no entry matches
    // and the safe default is returned.
    const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    for (const ButtonMap &m : buttonMap) {
        if (m.standard == clicked)
            return m.button;
    }
    return safeDefaultButton(buttons);
}

std::unique_ptr<QMessageBox> newMessageBox(const QString &text, MsgType type, Buttons buttons, const QString &caption,
                                           Button defaultButton)
{
    // Repeated from messageBox because this function can also be called directly.
    if (buttons == NoButton)
        buttons = Ok;
    // Made without buttons, since the loop below adds them one by one and needs the pointer of the
    // one that becomes the default.
    auto box = std::make_unique<QMessageBox>(iconOf(type), caption.isEmpty() ? programName() : caption,
                                             messageText(text), QMessageBox::NoButton, QApplication::activeWindow());
    // Texts such as "The text contains <p> tags." must not be taken for rich text.
    box->setTextFormat(Qt::PlainText);
    for (const ButtonMap &m : buttonMap) {
        if (buttons.testFlag(m.button)) {
            QPushButton *b = box->addButton(m.standard);
            if (m.button == defaultButton)
                box->setDefaultButton(b);
        }
    }
    // Last: a change of icon or of the informative texts lays the box out anew.
    widenfortitle(*box, box->windowTitle());
    return box;
}

int execModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (DialogScript *script = DialogScript::current())
        return script->answerDialog(dialog);
    if (s_unscripted) {
        s_unscripted(QStringLiteral("dialog %1 \"%2\"").arg(dialog->objectName(), dialog->windowTitle()));
        // Set on the dialog as well as returned, so a caller reading dialog->result() afterwards
        // sees the same outcome as after a real run.
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return dialog->exec();
}

bool chooseFile(QWidget *parent, const FileChoice &choice, QString &path)
{
    // An own instance instead of QFileDialog's static functions, which would run their loop
    // outside execModal and out of a script's reach.
    QFileDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(choice.objectName));
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(choice.suffix);
    dialog.setNameFilters(choice.filters);
    if (!choice.title.isEmpty())
        dialog.setWindowTitle(choice.title);
    // The folder is set before the file, because a bare file name is looked up in the dialog's
    // current directory.
    if (!choice.folder.isEmpty())
        dialog.setDirectory(choice.folder);
    if (!choice.file.isEmpty())
        dialog.selectFile(choice.file);
    if (execModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().constFirst();
    // A filter that is not in the list gives -1 from indexOf, which becomes 0, so the caller
    // always gets an index that is not negative.
    if (choice.selectedFilter)
        *choice.selectedFilter = int(std::max<qsizetype>(0, choice.filters.indexOf(dialog.selectedNameFilter())));
    return true;
}

bool inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    // The dialog lives on the stack and owns the layout and the widgets added to it, so the edit's
    // text must be read before returning.
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("InputQuery"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto *edit = new QLineEdit(value);
    edit->setObjectName(QStringLiteral("InputQueryEdit"));
    edit->setMinimumWidth(300);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    widenfortitle(dialog, caption);
    edit->selectAll();
    // A script's answer function gets the dialog here and can fill in the edit, found by its
    // object name, before returning Accepted.
    if (execModal(&dialog) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

// Puts this script on top of the stack. The one below keeps its queue and answers again once this
// one ends.
DialogScript::DialogScript() : m_previous(s_current)
{
    s_current = this;
}

DialogScript::~DialogScript()
{
    // Scripts need not end in the reverse order of their making. One in the middle is cut out by
    // linking its successor to its predecessor, so that no living script points to a destroyed
    // one.
    if (s_current == this) {
        s_current = m_previous;
    } else {
        for (DialogScript *s = s_current; s; s = s->m_previous) {
            if (s->m_previous == this) {
                s->m_previous = m_previous;
                break;
            }
        }
    }
    // Runs after the unlinking, so a prompt raised by the handler goes to the script below or to
    // the unscripted way. The queue and the records are still intact and can be read.
    if (const EndHandler &told = endHandler())
        told(*this);
}

// A function's static, so that a handler set while the program's statics are made is kept.
DialogScript::EndHandler &DialogScript::endHandler()
{
    static EndHandler handler;
    return handler;
}

DialogScript::EndHandler DialogScript::setEndHandler(EndHandler handler)
{
    return std::exchange(endHandler(), std::move(handler));
}

DialogScript *DialogScript::current()
{
    return s_current;
}

// The text compared is the one after messageText, so a line break in the substring must be written
// as a single LF.
DialogScript &DialogScript::expectMessage(const QString &substring, Button answer)
{
    Expectation e;
    e.kind = Kind::Message;
    e.description = QStringLiteral("message box containing \"%1\"").arg(substring);
    e.matches = [substring](const QString &text) { return text.contains(substring); };
    e.answer = answer;
    m_queue.append(e);
    return *this;
}

DialogScript &DialogScript::expectMessage(const QRegularExpression &pattern, Button answer)
{
    Expectation e;
    e.kind = Kind::Message;
    e.description = QStringLiteral("message box matching /%1/").arg(pattern.pattern());
    e.matches = [pattern](const QString &text) { return pattern.match(text).hasMatch(); };
    e.answer = answer;
    m_queue.append(e);
    return *this;
}

DialogScript &DialogScript::expectMessage(const QString &substring, Button answer, std::function<void()> whileshown)
{
    // The other overload has just appended the expectation, so it is the last in the queue.
    expectMessage(substring, answer);
    m_queue.last().whileShown = std::move(whileshown);
    return *this;
}

DialogScript &DialogScript::expectDialog(const QString &objectName, std::function<int(QDialog *)> answer)
{
    Expectation e;
    e.kind = Kind::Dialog;
    e.description = QStringLiteral("dialog %1").arg(objectName);
    e.matches = [objectName](const QString &name) { return name == objectName; };
    e.dialogAnswer = std::move(answer);
    m_queue.append(e);
    return *this;
}

QStringList DialogScript::unmetExpectations() const
{
    QStringList list;
    for (const Expectation &e : m_queue)
        list << e.description;
    return list;
}

// Takes the prompt by value, fills in its answer and records the finished copy. Only the head of
// the queue is compared: on a mismatch it stays there and can still meet a later prompt.
int DialogScript::answerMessage(Prompt prompt)
{
    const Button safe = safeDefaultButton(prompt.buttons);
    const QString shown = QStringLiteral("message box \"%1\": \"%2\"").arg(prompt.caption, prompt.text);
    prompt.answer = safe;
    std::function<void()> whileshown;
    if (!m_queue.isEmpty() && m_queue.first().kind == Kind::Message && m_queue.first().matches(prompt.text)) {
        // Taken off the queue before whileshown runs, so that prompts raised meanwhile meet the
        // next expectation and not this one.
        const Expectation e = m_queue.takeFirst();
        whileshown = e.whileShown;
        // An answer the box does not offer uses up the expectation all the same, but the safe
        // default is returned and the prompt counts as unexpected. For example, Yes expected from
        // a box with Ok and Cancel gives Cancel.
        if (prompt.buttons.testFlag(e.answer) && e.answer != NoButton) {
            prompt.answer = e.answer;
            prompt.expected = true;
        } else {
            m_unexpected << QStringLiteral("%1 has no button %2").arg(shown, buttonName(e.answer));
        }
    } else {
        m_unexpected << QStringLiteral("unexpected %1%2")
                            .arg(shown, m_queue.isEmpty()
                                            ? QString()
                                            : QStringLiteral(" (expected %1)").arg(m_queue.first().description));
    }
    // Recorded before the box's loop runs, which may raise prompts of its own.
    m_prompts << prompt;
    if (whileshown)
        whileshown();
    return prompt.answer;
}

int DialogScript::answerDialog(QDialog *dialog)
{
    Prompt prompt;
    prompt.kind = Kind::Dialog;
    prompt.caption = dialog->windowTitle();
    prompt.text = dialog->objectName();
    prompt.answer = QDialog::Rejected;
    // Recorded before the answer runs, which may raise prompts of its own.
    const qsizetype at = m_prompts.size();
    m_prompts << prompt;

    // The dialog's object name is what gets compared; its title serves only for the report. A
    // mismatch leaves the head of the queue in place.
    if (m_queue.isEmpty() || m_queue.first().kind != Kind::Dialog || !m_queue.first().matches(prompt.text)) {
        m_unexpected << QStringLiteral("unexpected dialog %1 \"%2\"%3")
                            .arg(prompt.text, prompt.caption,
                                 m_queue.isEmpty() ? QString()
                                                   : QStringLiteral(" (expected %1)").arg(m_queue.first().description));
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    const Expectation e = m_queue.takeFirst();
    // An expectation without an answer function rejects the dialog but still counts as met.
    const int result = e.dialogAnswer ? e.dialogAnswer(dialog) : int(QDialog::Rejected);
    dialog->setResult(result);
    // Reached by index because the answer function may have raised prompts that were appended
    // meanwhile: the list may have moved in memory, and this prompt need not be its last.
    m_prompts[at].answer = result;
    m_prompts[at].expected = true;
    return result;
}

} // namespace kv::ui
