#pragma once

// The main window's part that talks to the server: the connection dialog, the connection
// state machine and the online status.

#include "form5shell.h"

class Form5ServerPart : public Form5Shell {
public:
    using Form5Shell::Form5Shell;

    // ---- fields set at creation
    quint8 ConnectionStatus = 5;
    bool firsttimeopening = true;
    bool everskippedconnectiondialog = false;
    qint32 serversetmaxallowedfiles = 10000;
    qint32 serversetmaxallowedpairsorinstances = 10000000;
    qint32 serversetmaxallowedheadwords = 10000000;
    qint32 serversetmaxallowedmultisearchterms = 20;
    QString corpusaccesscodes;

    // ---- fields set by the one-time set-up
    TSimpleConnectionStatus simpleconnectionstatus = scsDoingNothing;
    bool islanport = false;

    // ---- the site button on the pager's bar
    QPushButton *AdvGlowButton10 = nullptr; // the site button; Tag 1 while a news alert is up
    int AdvGlowButton10Tag = 0;

    // ---- connection dialog
    bool tryhomenetwork = false;                            // the dialog's home-network choice at its last "Connect"
    QPushButton *GoOnlineAdvGlowButton = nullptr;           // "Go online", shown only offline
    QPushButton *ConnectionSettingsAdvGlowButton = nullptr; // "Check Connection", shown only online
    QPushButton *CorpusInfoAdvGlowButton11 = nullptr, *GetCorpusStatisticsAdvGlowButton43 = nullptr;
    // Shows the dialog; true when a connection attempt has been started.
    bool showconnectiondialog();
    void GoOnlineAdvGlowButtonClick();
    // Runs the dialog and acts on its answer; Cancel goes on to connect only when cancelstillconnects.
    bool connectbydialog(bool cancelstillconnects);
    void ConnectionSettingsAdvGlowButtonClick();

    // ---- connection state machine
    void AuthenticationTimer1Timer();
    void createconnectioncontrols(); // connects the controls below, making any the layout has not made
    // Hand-overs of a file named on the command line; they record the path. A history file
    // (the history part opens it) replaces the history.
    QStringList openedhistoryfiles;
    QString serverversion;
    bool startupdatafailed = false;
    // How long the connection state machine's server calls wait for their answer: a silent
    // server sends the user back to the connection dialog after this.
    static constexpr int kConnectionAnswerTimeoutMs = 60000;
    int connectionanswertimeoutms = kConnectionAnswerTimeoutMs;
    QLabel *CurrentCorpusNameLabel = nullptr, *CurrentCorpusLanguageLabel = nullptr,
           *CurrentCompareCorpusNameLabel = nullptr, *CurrentCompareCorpusLanguageLabel = nullptr;
    kv::ui::MiniHtmlLabel *CurrentCorpusHTMLStaticText1 = nullptr, *CurrentCompareCorpusHTMLStaticText1 = nullptr;
    QWidget *SearchCompareCorpusOfficePage = nullptr;
    QString programfolder; // where the program runs from; start-up warns when it is a temporary folder
    QCheckBox *RefCorpusClusterMatchSingleCategoryCheckItem9 = nullptr;

    // ---- online status and access codes
    static QString leadingdigits(const QString &text);
    int AdvGlowButton10ImageIndex = 10;
    class QPlainTextEdit *Memo1 = nullptr;
    QPushButton *AdvGlowButton12 = nullptr, *AdvGlowButton22 = nullptr, *AdvGlowButton24 = nullptr;
    QPushButton *ButtonItem13 = nullptr; // "Clear "Home Network" setting"
    void setnewsalert(const QString &text);
    void AdvGlowButton12Click();
    void AdvGlowButton22Click();
    void AdvGlowButton24Click();
    void loadaccesscodesfile(const QString &path);
    void AdvGlowButton10Click();
    void CorpusInfoAdvGlowButton11Click();
    void ButtonItem13ItemButtonClick();

protected:
    // ---- state only this part's handlers keep
    bool firsttimeconnecting = true;
    bool connectioncontrolsmade = false; // the connection controls' handlers are connected once
    QString newsalert;
};
