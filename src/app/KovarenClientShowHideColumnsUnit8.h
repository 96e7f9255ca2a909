#pragma once

// "Select columns to show": a string grid's columns as a check list, for showing or hiding
// them. Made for one modal run and freed afterwards.

#include <QDialog>

class QPushButton;
namespace kv::ui {
class StringGrid;
}

namespace kv::ui {
class SmoothListBox;
}

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);
    ~TForm8() override;

    QPushButton *AdvGlowButton1 = nullptr; // "Show all"
    QPushButton *AdvGlowButton7 = nullptr; // "Invert selection"
    // One item per column with a header text: caption the header, Tag the column's index.
    kv::ui::SmoothListBox *ShowHideColAdvSmoothListBox1 = nullptr;
    QPushButton *AdvGlowButton4 = nullptr; // "OK"
    QPushButton *AdvGlowButton3 = nullptr; // "Cancel"

    void AdvGlowButton2Click(); // Show all
    void AdvGlowButton7Click(); // Invert selection
    // Closes with OK only when at least one column stays ticked.
    void AdvGlowButton4Click();

private:
    void buildLayout();
};

extern TForm8 *Form8;

// Lets the user choose the grid's shown columns in the dialog, owned by owner. On OK every
// column is shown and then the unticked ones hidden; returns whether that happened.
bool showhidecolumns(QWidget *owner, kv::ui::StringGrid *grid);
