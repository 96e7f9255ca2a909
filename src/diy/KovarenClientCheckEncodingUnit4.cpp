/*
 * Reads a text file in one of three encodings and runs the modal dialog in which the user tries
 * another encoding on the same file. readdiytextfile either returns the whole text or throws; the
 * dialog's radio handler calls it with currentfilename and the picked item, and turns both the
 * text and the exceptions into preview content. currentfilename must be set before a radio button
 * is clicked, and the pick can be read through itemIndex() after the dialog closes.
 */
#include "KovarenClientCheckEncodingUnit4.h"

#include "system/guard.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace kv::diy {

DIYTextDecodeError::DIYTextDecodeError(const QString &message, const QString &text)
    : std::runtime_error(message.toStdString()), preview(text)
{
    // Invalid sequences are already U+FFFD from the decoder; a NUL decodes without error, so it is
    // marked here.
    preview.replace(QChar(0), QChar::ReplacementCharacter);
}

QString decodewindows1252(QByteArrayView bytes)
{
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char b : bytes) {
        // char may be signed; without the cast 0x93 would be negative and miss the table, where it
        // picks entry 19, 0x201C. A byte outside the table's range keeps its value, so 0xE9
        // becomes U+00E9.
        const auto u = static_cast<unsigned char>(b);
        *out++ = u >= 0x80 && u < 0xA0 ? high[u - 0x80] : char16_t(u);
    }
    return text;
}

QString readdiytextfile(const QString &path, int encodingIndex)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got and reports no failure itself, so a read broken off halfway
    // shows up only here.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());

    QString text, fault;
    std::optional<QStringConverter::Encoding> encoding;
    QString name;
    if (encodingIndex == encUtf16Le) {
        encoding = QStringConverter::Utf16LE;
        name = QStringLiteral("Unicode (UTF-16)");
    } else if (encodingIndex == encUtf8) {
        encoding = QStringConverter::Utf8;
        name = QStringLiteral("UTF-8");
    } else {
        // An index other than 0 and 1 lands here, the -1 of an empty selection included; without a
        // byte-order mark the result is empty and Windows-1252 is used.
        encoding = QStringConverter::encodingForData(bytes);
        if (encoding)
            name = QString::fromLatin1(QStringConverter::nameForEncoding(*encoding));
    }
    if (encoding) {
        // The decoder drops a leading byte-order mark of its own encoding.
        QStringDecoder decoder(*encoding);
        // The conversion runs on this assignment, so hasError() means something only afterwards.
        text = decoder.decode(bytes);
        // A lone last byte is held back by the decoder as unfinished input and not flagged as an
        // error: 5 bytes give two units and a remainder.
        if (*encoding == QStringConverter::Utf16LE && bytes.size() % 2 != 0)
            fault = QStringLiteral("%1: an odd number of bytes cannot be %2").arg(path, name);
        else if (decoder.hasError())
            fault = QStringLiteral("%1: not valid %2").arg(path, name);
    } else {
        text = decodewindows1252(bytes);
    }
    // Catches UTF-16 text read as a single-byte encoding: the bytes 41 00 decode without error to
    // an A and a NUL.
    if (fault.isEmpty() && text.contains(QChar(0)))
        fault = QStringLiteral("%1: holds a NUL character (not a text file, or not in this encoding)").arg(path);
    if (!fault.isEmpty())
        throw DIYTextDecodeError(fault, text);
    return text;
}

} // namespace kv::diy

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Check text file encoding"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    for (const char *line : {"The text file may not be loading correctly.",
                             "Are you sure you have selected the correct text file encoding?",
                             "Review the options and then choose Continue or Cancel."}) {
        auto *label = new QLabel(QString::fromLatin1(line));
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
    }
    texts->addStretch(1);
    top->addLayout(texts, 1);

    AdvOfficeRadioGroup1 = new QGroupBox(QStringLiteral("File encoding:"));
    AdvOfficeRadioGroup1->setObjectName(QStringLiteral("AdvOfficeRadioGroup1"));
    m_group = new QButtonGroup(this);
    auto *radios = new QVBoxLayout(AdvOfficeRadioGroup1);
    // The position becomes the button id and must match DIYTextEncoding, since itemIndex() is
    // passed to the reader as it is.
    const char *items[] = {"Unicode", "UTF-8", "Windows Default"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromLatin1(items[i]));
        radio->setObjectName(QStringLiteral("AdvOfficeRadioGroup1Item%1").arg(i));
        m_group->addButton(radio, i);
        radios->addWidget(radio);
    }
    // idClicked follows a click, not setChecked(), so setItemIndex() does not read the file.
    connect(m_group, &QButtonGroup::idClicked, this, [this] {
        kv::system::guarded("AdvOfficeRadioGroup1CheckBoxClick", [this] { AdvOfficeRadioGroup1CheckBoxClick(); });
    });
    top->addWidget(AdvOfficeRadioGroup1);
    layout->addLayout(top);

    layout->addWidget(new QLabel(QStringLiteral("Preview:")));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AdvGlowButton1 = new QPushButton(QStringLiteral("Cancel"));
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton2 = new QPushButton(QStringLiteral("Continue"));
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setDefault(true);
    // Auto-default is on for push buttons in a dialog; left on, Cancel would take over Enter when
    // it has the focus.
    AdvGlowButton1->setAutoDefault(false);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton2);
    layout->addLayout(buttons);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });

    resize(640, 440);
}

int TForm4::itemIndex() const
{
    // Gives -1 until an item is checked; the constructor checks none.
    return m_group->checkedId();
}

void TForm4::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

void TForm4::setpreview(const QString &text)
{
    Memo1->setPlainText(text);
}

void TForm4::AdvGlowButton1Click()
{
    done(QDialog::Rejected);
}

void TForm4::AdvGlowButton2Click()
{
    done(QDialog::Accepted);
}

void TForm4::AdvOfficeRadioGroup1CheckBoxClick()
{
    // The decode error must be caught first: it is a std::runtime_error, so the general handler
    // would show its message and lose the decoded text.
    try {
        setpreview(kv::diy::readdiytextfile(currentfilename, itemIndex()));
    } catch (const kv::diy::DIYTextDecodeError &e) {
        // What the bytes look like in this encoding, the bad ones marked.
        setpreview(e.preview);
    } catch (const std::exception &e) {
        // The preview says why; the import reads the file again and reports it the same way.
        Memo1->setPlainText(QString::fromStdString(e.what()));
    }
}
