#pragma once

// "Check text file encoding": shown once per import when a text does not read like English,
// so the user can preview the file in another encoding before going on. Also holds the one
// reader of DIY text files, shared by the import and the preview.

#include <QDialog>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace kv::diy {

// Encoding indexes shared by the file dialog, the encoding pick and this dialog.
enum DIYTextEncoding { encUtf16Le = 0, encUtf8 = 1, encSystem = 2 };

// Reads a whole text file: 0 UTF-16 little-endian, 1 UTF-8 (a byte-order mark of the chosen
// encoding is skipped), 2 a byte-order mark decides, else the system's encoding. Raises
// std::runtime_error naming the file when it cannot be read or is not valid in the encoding,
// so a text is never taken in with characters silently replaced.
QString readdiytextfile(const QString &path, int encodingIndex);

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
