#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Corpus Statistics": the choices of the DIY text statistics, made afresh for each use. Closes
// with 1 (Continue) or 2 (Cancel, also the title bar's close).
class TForm11 : public QDialog {
    Q_OBJECT
public:
    // online: the online corpus may be chosen; compare: the second DIY corpus may.
    TForm11(QWidget *parent, bool online, bool compare);

    QLabel *Label2 = nullptr;
    QCheckBox *AdvOfficeCheckBox1 = nullptr; // "Include MTTR"
    QGroupBox *AdvGroupBox1 = nullptr;       // "Corpus for comparison"
    QRadioButton *AdvOfficeRadioButton1 = nullptr, *AdvOfficeRadioButton2 = nullptr, *AdvOfficeRadioButton3 = nullptr;
    QPushButton *AdvGlowButton1 = nullptr, *AdvGlowButton2 = nullptr; // "Cancel", "Continue"

    static constexpr int mrOk = 1, mrCancel = 2;

public slots:
    void reject() override;
};
