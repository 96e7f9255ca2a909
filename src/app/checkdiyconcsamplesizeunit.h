#pragma once

#include <QDialog>

// "DIY Corpus Sample Size": asks how many DIY concordance lines to show.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget *parent = nullptr);
    int Tag = 0;
};

extern TForm10 *Form10;
