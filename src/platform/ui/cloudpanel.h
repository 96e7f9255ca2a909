#pragma once

// The panel a word cloud is drawn on. Its children are its fixed controls, made with the
// window, followed by the word labels of the last build in the order they were made; the
// labels are plain child labels placed by the cloud layout.

#include <QFont>
#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

#include "cloudlayout.h"

class QLabel;
class QMouseEvent;

namespace kv::ui {

class CloudPanel : public QFrame {
    Q_OBJECT

public:
    explicit CloudPanel(QWidget *parent = nullptr);

    // The width of the fill's border: the cloud box keeps 10 px inside it on the left.
    int fillBorderWidth() const { return m_borderWidth; }
    void setFillBorderWidth(int width);

    // A grey hint drawn in the middle while the panel shows no words.
    void setPlaceholderText(const QString &text);

    // The panel's own mouse handlers, given a word label's presses and double clicks, so a
    // word acts as the panel does.
    using MouseHook = std::function<void(QLabel *label, QMouseEvent *event)>;
    void setMouseHook(MouseHook hook) { m_mouseHook = std::move(hook); }

    // A new word label for caption at points, in the cloud font's face, black, sized to its
    // text and not yet shown.
    QLabel *makeWordLabel(const QString &caption, int points, const QFont &cloudFont);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    int m_borderWidth = 1;
    QString m_placeholder;
    MouseHook m_mouseHook;
};

// Points to pixels at 96 per inch, whatever the screen: a cloud lays out the same everywhere.
int cloudPixelSize(int points);

// A cloud font's size in points at 96 per inch (a font given in pixels, as the defaults are).
int cloudFontPoints(const QFont &font);

// The children that take part in the layout: the widgets among the panel's direct children.
QList<QWidget *> cloudChildren(const QWidget *panel);

// The word labels: the text-label children.
QList<QLabel *> wordLabels(const QWidget *panel);

// Frees the word labels, last first; the fixed children stay.
void ClearCloudPanel(QWidget *panel);

// Greys the word labels after a build, each one step lighter than the one before.
void ShadeCloudLabels(QWidget *panel);

struct CloudItem {
    QString text;
    int weight = 0; // the item's weight; its font gets weight * scale points
};

// Clears the panel, lays the items out in order while the build takes more (at most limit
// labels, fewer after the second item that finds no place), then shades the cloud.
// Returns the number of word labels made.
int layOutCloud(CloudPanel *panel, kv::results::CloudKind kind, const QList<CloudItem> &items, const QFont &cloudFont,
                int limit = 12);

// One cloud built label by label, for builders that decide per item whether it is drawn: the
// panel's fixed children as they stand, then each label placed as it comes. The caller clears
// the panel first and shades it after.
class CloudLayout {
public:
    CloudLayout(CloudPanel *panel, kv::results::CloudKind kind, const QFont &cloudFont, int limit = 12);

    // The limit was reached or the second label found no place.
    bool finished() const { return m_build.finished(); }
    // The label number of the last label made (0 before the first).
    int labelNumber() const { return m_build.n; }
    double scale() const { return m_build.scale; }
    int made() const { return m_made; }
    // Places one label of the given weight; one that finds no place is not kept.
    kv::results::CloudPlacement place(const QString &text, int weight);

private:
    CloudPanel *m_panel;
    QFont m_font;
    kv::results::CloudBuild m_build;
    int m_made = 0;
};

} // namespace kv::ui
