#pragma once

#include <QWidget>

class QLabel;

// The splash: shown while the program starts and while it connects.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;

    // Paints the splash now, before the event loop runs.
    void repaintNow();
    // The second line's text at every repaint, in order: what the user saw.
    QStringList shownTexts;

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormShow();
};

extern TForm6 *Form6;
