#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "DIY Corpus Sample Size": asks how many DIY concordance lines to show. Tag carries the answer
// to a running search: 2 not answered yet, 1 OK, 0 Cancel.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget *parent = nullptr);
    int Tag = 0;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *SampleSizeLabel = nullptr;
    QRadioButton *UseSampleRadioButton1 = nullptr, *NoSampleRadioButton2 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QCheckBox *FixedRandomCheckBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    void Button1Click();
    void Button2Click();
    void UseSampleRadioButton1Click();

protected:
    void closeEvent(QCloseEvent *event) override;
};

extern TForm10 *Form10;
