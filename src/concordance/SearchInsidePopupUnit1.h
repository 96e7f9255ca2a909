#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Find text inside lines": what to look for in the concordance lines and where. Ends with
// QDialog::Accepted for "Mark all matching lines", Abort for "Clear all matching lines" and
// Rejected when closed.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    static constexpr int Abort = 3;

    explicit TForm1(QWidget *parent = nullptr);

    QLabel *TexttoFindLabel = nullptr, *LeftRightLabel = nullptr, *RangeLabel = nullptr;
    QComboBox *TexttoFindAdvComboBox1 = nullptr;
    QPushButton *ClearSearchInsideTextButton = nullptr;
    QComboBox *SearchInsideLeftRightAdvComboBox2 = nullptr, *SearchInsideRangeAdvComboBox1 = nullptr;
    QGroupBox *AdvOfficeRadioGroup1 = nullptr;
    QButtonGroup *AdvOfficeRadioGroup1Buttons = nullptr; // ids 0 side A, 1 side B, 2 both
    QCheckBox *UseWildcardsCheckBox1 = nullptr, *SemicolonseparatorCheckBox2 = nullptr,
              *CaseSensitiveCheckBox1 = nullptr;
    QPushButton *SearchInsideFindAllAdvGlowButton1 = nullptr, *SearchInsideClearAllAdvGlowButton2 = nullptr;

    // The radio group's choice, 0 to 2; -1 when none.
    int radioItemIndex() const;
    void setRadioItemIndex(int index);
    void setRadioEnabled(bool enabled);
    // The combo box's list of earlier texts.
    QStringList textHistory() const;

    void ClearSearchInsideTextButtonClick();
    void SearchInsideFindAllAdvGlowButton1Click();
    void SearchInsideClearAllAdvGlowButton2Click();
    bool checkfindtext();

protected:
    void showEvent(QShowEvent *event) override;
};
