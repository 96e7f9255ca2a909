// The small controls that belong to the server connection: the web-site button with the news
// alert, the corpus-information button, the corpus access codes and forgetting the home-network
// choice.

#include "KovarenClientIcons.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"
#include "system/settingsstore.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QUrl>

namespace {

// Lines that yield a code after the twentieth are dropped without a message when the memo is read.
constexpr int kMaxAccessCodes = 20;
// Both values index GeneralMessageIconImageList1; 10 is also the starting value of
// AdvGlowButton10ImageIndex, so the window begins in the no-news state.
constexpr int kNoNewsImage = 10;
constexpr int kNewsImage = 11;

const QString &websiteaddress()
{
    static const QString address = QStringLiteral("https://www.kovaren.org/");
    return address;
}

// The index is recorded even when the button or Form7 does not exist yet, because
// AdvGlowButton10Click chooses its message type from the index and not from the icon.
void setsiteimage(TForm5 &w, int index)
{
    w.AdvGlowButton10ImageIndex = index;
    if (w.AdvGlowButton10 && Form7)
        w.AdvGlowButton10->setIcon(Form7->GeneralMessageIconImageList1.icon(index));
}

} // namespace

// Called once the window exists: makes the special-access controls the layout has not made, and
// connects their handlers.
void createonlinestatuscontrols(TForm5 &w)
{
    // The handlers below use Memo1 without a null check, so it has to exist before any of them can
    // run.
    if (!w.Memo1) {
        w.Memo1 = new QPlainTextEdit(&w);
        w.Memo1->setObjectName(QStringLiteral("Memo1"));
        w.Memo1->hide();
    }
    // Taking the pointer by reference stores a new button in the form's own field. The connection
    // is made for layout buttons too, and on every call, so a second run for the same window would
    // make each click act twice.
    auto button = [&w](QPushButton *&b, const char *name, const QString &text, void (TForm5::*handler)()) {
        if (!b) {
            b = new QPushButton(text, &w);
            b->setObjectName(QString::fromLatin1(name));
            b->hide();
        }
        QObject::connect(b, &QPushButton::clicked, &w, kv::system::guard(name, [&w, handler] { (w.*handler)(); }));
    };
    button(w.AdvGlowButton12, "AdvGlowButton12", QStringLiteral("OK"), &TForm5::AdvGlowButton12Click);
    button(w.AdvGlowButton22, "AdvGlowButton22", QStringLiteral("Clear"), &TForm5::AdvGlowButton22Click);
    button(w.AdvGlowButton24, "AdvGlowButton24", QStringLiteral("Load..."), &TForm5::AdvGlowButton24Click);
    button(w.ButtonItem13, "ButtonItem13", QStringLiteral("Clear"), &TForm5::ButtonItem13ItemButtonClick);
    // The site and corpus-information buttons are optional: without them in the layout, nothing is
    // made or connected.
    if (w.AdvGlowButton10)
        QObject::connect(w.AdvGlowButton10, &QPushButton::clicked, &w,
                         kv::system::guard("AdvGlowButton10Click", [&w] { w.AdvGlowButton10Click(); }));
    if (w.CorpusInfoAdvGlowButton11)
        QObject::connect(
            w.CorpusInfoAdvGlowButton11, &QPushButton::clicked, &w,
            kv::system::guard("CorpusInfoAdvGlowButton11Click", [&w] { w.CorpusInfoAdvGlowButton11Click(); }));
}

// Compares with '0' to '9' because QChar::isDigit would also accept digits of other scripts. "123
// news" gives "123", while " 123" gives an empty string because the scan stops at the leading
// space.
QString Form5ServerPart::leadingdigits(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) >= u'0' && text.at(n) <= u'9')
        ++n;
    return text.left(n);
}

// Keeps tag, icon and text in step; an empty text means no news and puts a standing message in
// place of the alert.
void Form5ServerPart::setnewsalert(const QString &text)
{
    if (!text.isEmpty()) {
        AdvGlowButton10Tag = 1;
        setsiteimage(form(), kNewsImage);
        newsalert = text;
    } else {
        AdvGlowButton10Tag = 0;
        setsiteimage(form(), kNoNewsImage);
        newsalert = QStringLiteral("There are no news alert messages at this time.");
    }
}

// Replaces the whole list from the memo, keeping order and duplicates: the lines "12 first", "abc"
// and "34" become "12,34". A memo without codes empties the list.
void Form5ServerPart::AdvGlowButton12Click()
{
    QStringList codes;
    for (const QString &line : Memo1->toPlainText().split(u'\n')) {
        const QString code = leadingdigits(line);
        if (!code.isEmpty() && codes.size() < kMaxAccessCodes)
            codes.append(code);
    }
    corpusaccesscodes = codes.join(u',');
}

void Form5ServerPart::AdvGlowButton22Click()
{
    Memo1->clear();
}

// Only fills the memo, replacing its text; corpusaccesscodes stays as it was until
// AdvGlowButton12Click reads the memo. If the file cannot be opened, the memo is left alone.
void Form5ServerPart::loadaccesscodesfile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        kv::ui::messageBox(QStringLiteral("Could not open the file."), kv::ui::MsgType::Error, kv::ui::Ok,
                           QStringLiteral("Error"));
        return;
    }
    QTextStream in(&file);
    Memo1->setPlainText(in.readAll());
}

void Form5ServerPart::AdvGlowButton24Click()
{
    QString file;
    if (kv::ui::chooseFile(this,
                           {"OpenDialog1",
                            false,
                            {QStringLiteral("Text files (*.TXT *.txt)"), QStringLiteral("Any files (*)")},
                            QStringLiteral("TXT"),
                            {},
                            {}},
                           file))
        loadaccesscodesfile(file);
}

void Form5ServerPart::AdvGlowButton10Click()
{
    // Only the tag is reset. The image and newsalert stay, so a later click shows the same alert
    // again, until setnewsalert changes them.
    AdvGlowButton10Tag = 0;
    const QString question = QStringLiteral("Do you want to open the website now?");
    const QString text = newsalert.isEmpty() ? question : newsalert + QStringLiteral("\r\r") + question;
    const auto type = AdvGlowButton10ImageIndex == kNewsImage ? kv::ui::MsgType::Warning : kv::ui::MsgType::Information;
    if (kv::ui::messageBox(text, type, kv::ui::Yes | kv::ui::No, {}, kv::ui::No) == kv::ui::Yes)
        QDesktopServices::openUrl(QUrl(websiteaddress()));
}

void Form5ServerPart::CorpusInfoAdvGlowButton11Click()
{
    MainOfficePager->setActivePage(CorpusInfoTab);
}

void Form5ServerPart::ButtonItem13ItemButtonClick()
{
    // An exception from the store stops here, so a failed removal ends the click silently. The
    // tryhomenetwork field in memory is not touched either way.
    try {
        kv::system::SettingsStore store;
        store.removeKey(QString::fromLatin1(kv::system::kKovarenKey));
    } catch (...) {
    }
}
