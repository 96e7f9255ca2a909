#pragma once

// "Check text file encoding": shown when a text does not read like English, until the user has
// answered it once in an import, and for every file that is not valid in the chosen encoding,
// so the user can preview the file in another encoding before going on. Also holds the one
// reader of DIY text files, shared by the import and the preview.

#include <QDialog>
#include <QString>

#include <stdexcept>

class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace kv::diy {

// Encoding indexes shared by the file dialog, the encoding pick and this dialog.
enum DIYTextEncoding { encUtf16Le = 0, encUtf8 = 1, encWindows = 2 };

// The file was read but its bytes are not a text in the chosen encoding (invalid sequences, or
// a NUL character); preview holds them decoded anyway, each bad sequence shown as U+FFFD.
class DIYTextDecodeError : public std::runtime_error {
public:
    DIYTextDecodeError(const QString &message, const QString &text);
    QString preview;
};

// Reads a whole text file: 0 UTF-16 little-endian, 1 UTF-8 (a byte-order mark of the chosen
// encoding is skipped), 2 a byte-order mark decides, else Windows-1252, the code page of texts
// written on Windows in Western languages. Raises std::runtime_error naming the file when it
// cannot be read, and DIYTextDecodeError when it is not valid in the encoding, so a text is
// never taken in with characters silently replaced.
QString readdiytextfile(const QString &path, int encodingIndex);

// Windows-1252; the five bytes it leaves undefined stand for the control characters of the
// same code, as Windows reads them.
QString decodewindows1252(QByteArrayView bytes);

} // namespace kv::diy

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    QString currentfilename; // the file previewed
    QGroupBox *AdvOfficeRadioGroup1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *AdvGlowButton1 = nullptr; // "Cancel"
    QPushButton *AdvGlowButton2 = nullptr; // "Continue"

    int itemIndex() const;
    void setItemIndex(int index); // selects the item without reloading the preview

    // Sets the preview to a text already read (in the encoding now selected).
    void setpreview(const QString &text);

    void AdvGlowButton1Click();
    void AdvGlowButton2Click();
    void AdvOfficeRadioGroup1CheckBoxClick();

private:
    QButtonGroup *m_group = nullptr;
};
