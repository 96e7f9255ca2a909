#pragma once

// The connection dialog: choose a server and the home-network port, or work offline; while
// connected, disconnect. Made for one modal run and freed afterwards.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kv::ui {
class MiniHtmlLabel;
}

// The stored "Try Kvo Home Network" choice; False when missing or unreadable.
bool readtryhomenetwork();
// Stores the choice when it differs from the stored one; errors are ignored.
void writetryhomenetwork(bool choice);

class TForm9 : public QDialog {
    Q_OBJECT
public:
    // The dialog's modal results. Cancel is the close box, so it is QDialog's own Rejected.
    enum ModalResult { mrNone = -1, mrCancel = QDialog::Rejected, mrOk = QDialog::Accepted, mrAbort = 3 };

    // Takes the command line from the main window when there is one.
    explicit TForm9(QWidget *parent = nullptr);
    ~TForm9() override;

    // The built-in servers, in list order.
    static const QStringList &defaultServers();

    // Selects the server the command line asks for: "/ip HOST" adds HOST to the list and
    // selects it. The arguments exclude the program's own path.
    void applycommandline(const QStringList &arguments);

    QCheckBox *AdvOfficeCheckBox1 = nullptr; // "Use Default Server"
    QComboBox *AdvComboBox1 = nullptr;       // the server
    QCheckBox *AdvOfficeCheckBox2 = nullptr; // "Try Kvo Home Network"
    QCheckBox *AdvOfficeCheckBox3 = nullptr; // "Remember this setting"
    QPushButton *AdvGlowButton2 = nullptr;   // "Connect"
    QPushButton *AdvGlowButton3 = nullptr;   // "Disconnect"
    QPushButton *AdvGlowButton1 = nullptr;   // "Work Offline"
    kv::ui::MiniHtmlLabel *HTMLabel1 = nullptr;
    QLabel *Image1 = nullptr;

    void FormShow();
    void AdvOfficeCheckBox1Click();
    void AdvGlowButton2Click(); // Connect
    // Work Offline; the connection state machine also runs it without showing the dialog.
    void AdvGlowButton1Click();
    void AdvGlowButton3Click(); // Disconnect
    void HTMLabel1AnchorClick(const QString &anchor);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void buildLayout();

    QStringList m_arguments;
};

extern TForm9 *Form9;
