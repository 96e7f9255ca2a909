/*
 * Lets the user choose a server and whether to try the home network, and turns each button into a
 * change of shared state plus a modal result. The constructor builds the widgets before it applies
 * the command line, because that step fills and indexes the server list. Each showing, and a
 * disconnect, runs FormShow, which picks the connected or unconnected layout from the main
 * window's ConnectionStatus. Connect opens nothing itself: it leaves the host name in the hub's
 * three connections and the home-network choice in Form5 for the connection step that follows.
 */
#include "KovarenClientGetIPForm.h"

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "remote/sqlconnection.h"
#include "system/guard.h"
#include "system/settingsstore.h"
#include "ui/fonts.h"
#include "ui/minihtml.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

TForm9 *Form9 = nullptr;

namespace {

using kv::remote::SQLConnection;

// Points into the hub, so the list must not outlive Form2. Without a hub it is empty and the loops
// over it do nothing.
QList<SQLConnection *> connections()
{
    if (!Form2)
        return {};
    return {&Form2->SQLConnection1, &Form2->SQLConnection2, &Form2->SQLConnection3};
}

// Bare host names: QUrl::fromUserInput supplies the scheme when the link is opened.
const QString kLicenceHost = QStringLiteral("help.kovaren.org");
const QString kPrivacyHost = QStringLiteral("privacy.kovaren.org");

} // namespace

bool readtryhomenetwork()
{
    try {
        bool stored = false;
        // Opening the store may throw as well as reading it, so both sit inside the try and either
        // failure ends in the false below.
        kv::system::SettingsStore store;
        if (store.readBool(QString::fromLatin1(kv::system::kKovarenKey),
                           QString::fromLatin1(kv::system::kTryHomeNetworkValue), stored))
            return stored;
    } catch (...) {
    }
    return false;
}

void writetryhomenetwork(bool choice)
{
    // A missing value reads as false, so choosing false on a fresh store writes nothing and the
    // value stays absent.
    if (choice == readtryhomenetwork())
        return;
    try {
        kv::system::SettingsStore store;
        store.writeBool(QString::fromLatin1(kv::system::kKovarenKey),
                        QString::fromLatin1(kv::system::kTryHomeNetworkValue), choice);
    } catch (...) {
    }
}

TForm9::TForm9(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    Form9 = this;
    setObjectName(QStringLiteral("Form9"));
    buildLayout();
    FormCreate();
}

TForm9::~TForm9()
{
    // A second dialog may have taken over the global meanwhile; its pointer must survive this
    // one's end.
    if (Form9 == this)
        Form9 = nullptr;
}

const QStringList &TForm9::defaultServers()
{
    static const QStringList servers{
        QStringLiteral("corpus1.kovaren.org"), QStringLiteral("corpus2.kovaren.org"),
        QStringLiteral("corpus3.kovaren.org"), QStringLiteral("corpus4.kovaren.org"),
        QStringLiteral("corpus5.kovaren.org"),
    };
    return servers;
}

void TForm9::buildLayout()
{
    setFont(kv::ui::tahoma(13));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(256, 256);

    AdvOfficeCheckBox1 = new QCheckBox(QStringLiteral("Use Default Server"), this);
    AdvOfficeCheckBox1->setObjectName(QStringLiteral("AdvOfficeCheckBox1"));
    // Ticked here and the list disabled below: the two must agree from the start, since setChecked
    // does not run AdvOfficeCheckBox1Click.
    AdvOfficeCheckBox1->setChecked(true);

    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(false);
    AdvComboBox1->addItems(defaultServers());
    AdvComboBox1->setCurrentIndex(0);
    AdvComboBox1->setEnabled(false);
    AdvComboBox1->setMinimumWidth(230);

    AdvOfficeCheckBox2 = new QCheckBox(QStringLiteral("Try Kvo Home Network"), this);
    AdvOfficeCheckBox2->setObjectName(QStringLiteral("AdvOfficeCheckBox2"));
    AdvOfficeCheckBox2->setToolTip(QStringLiteral("If you are not on Kvo's home network you can untick this."));
    // Holds only until FormShow loads the stored choice.
    AdvOfficeCheckBox2->setChecked(false);

    AdvOfficeCheckBox3 = new QCheckBox(QStringLiteral("Remember this setting"), this);
    AdvOfficeCheckBox3->setObjectName(QStringLiteral("AdvOfficeCheckBox3"));
    AdvOfficeCheckBox3->setChecked(true);

    AdvGlowButton2 = new QPushButton(QStringLiteral("Connect"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton3 = new QPushButton(QStringLiteral("Disconnect"), this);
    AdvGlowButton3->setObjectName(QStringLiteral("AdvGlowButton3"));
    AdvGlowButton3->setVisible(false);
    AdvGlowButton1 = new QPushButton(QStringLiteral("Work Offline"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    // Push buttons in a QDialog are auto-default unless told otherwise. With that off, Qt does not
    // appoint one of them as the button Return presses.
    for (QPushButton *b : {AdvGlowButton2, AdvGlowButton3, AdvGlowButton1}) {
        b->setMinimumSize(110, 32);
        b->setAutoDefault(false);
    }

    HTMLabel1 = new kv::ui::MiniHtmlLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setToolTip(QStringLiteral("View EULA or Privacy Statement in Browser"));
    HTMLabel1->setHtml(QStringLiteral("By using this software, you agree to the <A href=\"%1\">End User Licence "
                                      "Agreement</A> and the <A href=\"%2\">Privacy Statement</A>")
                           .arg(kLicenceHost, kPrivacyHost));

    // The server choice sits to the right of the icon, the buttons under it, the licence line
    // across the bottom.
    auto *choices = new QVBoxLayout;
    choices->setSpacing(8);
    choices->addStretch(1);
    choices->addWidget(AdvOfficeCheckBox1);
    choices->addWidget(AdvComboBox1);
    choices->addSpacing(6);
    choices->addWidget(AdvOfficeCheckBox2);
    choices->addWidget(AdvOfficeCheckBox3);
    choices->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(AdvGlowButton2);
    buttons->addWidget(AdvGlowButton3);
    buttons->addWidget(AdvGlowButton1);
    choices->addLayout(buttons);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(choices, 1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 16, 12);
    outer->setSpacing(10);
    outer->addLayout(top);
    outer->addWidget(HTMLabel1);

    // The clicked signal comes from the user's clicks, not from setChecked, so code can set the
    // box without running the handler.
    connect(AdvOfficeCheckBox1, &QCheckBox::clicked, this,
            kv::system::guard("TForm9.AdvOfficeCheckBox1Click", [this] { AdvOfficeCheckBox1Click(); }));
    // Shares the check box's handler. The activated signal is not sent for setCurrentIndex, so the
    // handler can move the selection without calling itself.
    connect(AdvComboBox1, &QComboBox::activated, this,
            kv::system::guard("TForm9.AdvOfficeCheckBox1Click", [this] { AdvOfficeCheckBox1Click(); }));
    connect(AdvGlowButton2, &QPushButton::clicked, this,
            kv::system::guard("TForm9.AdvGlowButton2Click", [this] { AdvGlowButton2Click(); }));
    connect(AdvGlowButton1, &QPushButton::clicked, this,
            kv::system::guard("TForm9.AdvGlowButton1Click", [this] { AdvGlowButton1Click(); }));
    connect(AdvGlowButton3, &QPushButton::clicked, this,
            kv::system::guard("TForm9.AdvGlowButton3Click", [this] { AdvGlowButton3Click(); }));
    connect(HTMLabel1, &kv::ui::MiniHtmlLabel::anchorClicked, this,
            kv::system::guard("TForm9.HTMLabel1AnchorClick",
                              [this](const QString &anchor) { HTMLabel1AnchorClick(anchor); }));

    // One size for both layouts; the frame cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(620, 0)));
}

// Needs the fixed size set by buildLayout, because centring subtracts the dialog's own centre.
// With an available area of 1920x1040 at the origin and a dialog of 620x330, (959,519) minus
// (309,164) puts the corner at (650,355).
void TForm9::FormCreate()
{
    setWindowTitle(QStringLiteral("Kovaren V3.30"));
    Image1->setPixmap(TForm7::programIcon(256));
    applycommandline(Form5 ? Form5->settingsArguments : QStringList());
    // In the middle of the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Fewer than two arguments select the first server; two or more select the last entry, whether or
// not "/ip" added one. With the five built-in servers, "/ip HOST" gives six entries and index 5,
// while two other arguments give index 4.
void TForm9::applycommandline(const QStringList &arguments)
{
    // Kept because AdvOfficeCheckBox1Click works out the default server from them again.
    m_arguments = arguments;
    if (arguments.size() < 2) {
        AdvComboBox1->setCurrentIndex(0);
        return;
    }
    if (arguments.at(0) == QLatin1String("/ip"))
        AdvComboBox1->addItem(arguments.at(1));
    AdvComboBox1->setCurrentIndex(AdvComboBox1->count() - 1);
}

void TForm9::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    kv::system::guarded("TForm9.FormShow", [this] { FormShow(); });
}

// Escape does not close the dialog: at start-up that would end the program.
void TForm9::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm9::FormShow()
{
    // QDialog starts out with Rejected, which the connection step takes as a wish to quit. With
    // mrNone, a dialog that goes away without done() is not mistaken for the close box.
    setResult(mrNone);
    const bool connected = Form5 && Form5->ConnectionStatus == 2;
    AdvGlowButton3->setVisible(connected);
    AdvGlowButton2->setVisible(!connected);
    AdvGlowButton2->setEnabled(!connected);
    AdvGlowButton1->setVisible(true);
    AdvGlowButton1->setEnabled(!connected);
    for (QWidget *w : {static_cast<QWidget *>(AdvOfficeCheckBox1), static_cast<QWidget *>(AdvComboBox1),
                       static_cast<QWidget *>(AdvOfficeCheckBox2), static_cast<QWidget *>(AdvOfficeCheckBox3)})
        w->setVisible(!connected);
    // The connected layout hides the choices, so there is nothing to fill in.
    if (connected)
        return;
    AdvOfficeCheckBox2->setChecked(readtryhomenetwork());
    AdvOfficeCheckBox1->setEnabled(true);
    // While the box is ticked the list is disabled and could not take the focus.
    if (AdvOfficeCheckBox1->isChecked())
        AdvGlowButton2->setFocus();
    else
        AdvComboBox1->setFocus();
}

void TForm9::AdvOfficeCheckBox1Click()
{
    const bool useDefault = AdvOfficeCheckBox1->isChecked();
    // Unticking keeps the current selection and merely unlocks the list; ticking again drops a
    // server picked by hand.
    AdvComboBox1->setEnabled(!useDefault);
    if (!useDefault)
        return;
    // One argument is enough here (a file name selects the last server too).
    AdvComboBox1->setCurrentIndex(m_arguments.isEmpty() ? 0 : AdvComboBox1->count() - 1);
}

void TForm9::AdvGlowButton2Click()
{
    const bool choice = AdvOfficeCheckBox2->isChecked();
    // The running session gets the choice even when the user does not want it remembered;
    // connectstep reads it from here.
    if (Form5)
        Form5->tryhomenetwork = choice;
    if (AdvOfficeCheckBox3->isChecked())
        writetryhomenetwork(choice);

    const QString server = AdvComboBox1->currentText();
    try {
        // Open connections are closed before the host changes, so that the next opening uses the
        // new server.
        const QList<SQLConnection *> all = connections();
        for (SQLConnection *c : all)
            if (c->connected())
                c->close();
        for (SQLConnection *c : all)
            c->setParam(QStringLiteral("HostName"), server);
    } catch (...) {
        // The attempt that follows reports an unreachable server.
    }
    done(mrOk);
}

// Sets the state itself instead of going through the transition table, then starts the timer so
// that the next tick shows the window offline. On a dialog that was never shown, done() just
// records the result, which lets dialogstep call this in place of a modal run.
void TForm9::AdvGlowButton1Click()
{
    if (Form5) {
        TForm5 &w = *Form5;
        w.ConnectionStatus = 255;
        // These buttons are tested because the main window creates them late, on a timer tick.
        for (QWidget *hide :
             {static_cast<QWidget *>(w.ConnectionSettingsAdvGlowButton), static_cast<QWidget *>(w.DBAdvSmoothComboBox1),
              static_cast<QWidget *>(w.CorpusInfoAdvGlowButton11)})
            if (hide)
                hide->setVisible(false);
        if (w.GoOnlineAdvGlowButton)
            w.GoOnlineAdvGlowButton->setVisible(true);
        if (w.GetCorpusStatisticsAdvGlowButton43)
            w.GetCorpusStatisticsAdvGlowButton43->setEnabled(false);
        if (w.AuthenticationTimer1)
            w.AuthenticationTimer1->setEnabled(true);
    }
    // Must differ from mrCancel, on which dialogstep closes the main window.
    done(mrAbort);
}

void TForm9::AdvGlowButton3Click()
{
    // A connection that fails to close must not leave the user stuck in the connected layout,
    // nor end the program: the state still becomes "disconnected".
    for (SQLConnection *c : connections())
        kv::system::guarded("TForm9.AdvGlowButton3Click", [c] { c->close(); });
    // State 4 has no step in the transition table, so a tick does nothing while the dialog stays
    // open for a new choice.
    if (Form5)
        Form5->ConnectionStatus = 4;
    // The dialog is already visible, so no show event will come to switch the layout.
    FormShow();
}

void TForm9::HTMLabel1AnchorClick(const QString &anchor)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(anchor));
}
