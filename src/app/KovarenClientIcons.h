#pragma once

// The icon form: never shown; it holds the program's pictures, image lists,
// default fonts and a few helpers the views share.

#include "helptexts.h"
#include "ui/picturecontainer.h"

#include <QFont>
#include <QObject>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QToolButton;

class TForm7 : public QObject {
    Q_OBJECT
public:
    explicit TForm7(QObject *parent = nullptr);
    ~TForm7() override;

    kv::ui::PictureContainer GDIPPictureContainer1;
    kv::ui::ImageList GeneralMessageIconImageList1{32};
    kv::ui::ImageList RightClickImageList1{16};
    kv::ui::ImageList Size32ImageList1{32};

    // The help texts of "More information": the Search tab's sub-pages, the result pages, the
    // Options topics and the pages of priming features, each item's notes one text.
    QList<kv::shell::HelpItem> LifeRingSearchTabAdvSmoothListBox3, MainTabPagerAdvSmoothListBox,
        LifeRingOptionsAdvSmoothListBox2, LifeRingPrimingTabAdvSmoothListBox1;

    QFont DefaultCollocationFont;
    QFont DefaultSmallCloudFont;
    QFont DefaultChartFont;

    // Its font is set to the chart font; its height is the chart's line height.
    std::unique_ptr<QLabel> FontSizeHelper;
    // The copy memo of the shared right-click menu. Its Tag is 0 while a longer text is on
    // offer, 1 while there is none or the memo shows it; the button swaps the two texts.
    std::unique_ptr<QPlainTextEdit> CopyTextMemo1;
    int CopyTextMemo1Tag = 1;
    std::unique_ptr<QToolButton> Expandselectionbutton;
    QString memo1expandedtext;
    QString closeduptext;
    void ExpandselectionbuttonClick();
    // Shows text in the memo, all of it selected.
    void setmemotext(const QString &text);

    // The names of every picture the container holds.
    static const QStringList &pictureNames();
    // The program's icon, 256 x 256.
    static QPixmap programIcon(int size = 256);
    // The icons of the program's files by their index: 1 history, 2 user settings, 3 DIY
    // corpus; 0 and any other index give the program's icon.
    static QPixmap programFileIcon(int index, int size = 256);
};

extern TForm7 *Form7;
