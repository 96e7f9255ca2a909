#pragma once

// The rules of the tips and the help pop-up, without a widget: where the pictures of a tip go
// in its picture panel, and the small text helpers the help uses.

#include <QChar>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace kv::shell {

// Rounds to the nearest integer, a half to the even neighbour (the layout's "round").
int roundhalfeven(double value);

// The character at a 1-based position; the character 0 when the position is outside the text.
QChar charatposition(const QString &text, int position);

// Runs of four, three and two blanks become one; every ". " gets a second blank.
QString tidyhelptext(const QString &text);

// A control path: "<" names joined by "|" ">"; the names, or nothing when text is no path.
QStringList controlpathnames(const QString &text);

// One picture of a tip and where it is drawn in the panel (its size included).
struct TipPicture {
    enum class Kind { GeneralMessage, RightClick, Size32, Picture, Control };
    Kind kind = Kind::Picture;
    int index = 0; // an image list's image
    QString name;  // a picture's name, or the control path
    QRect place;
    bool operator==(const TipPicture &) const = default;
};

// The size of a picture at its own size: an image list's image, a named picture, or the
// control's bitmap. An empty size for one that is missing or empty.
using TipPictureSize = std::function<QSize(TipPicture::Kind kind, int index, const QString &name)>;

// The tip's pictures for a panel of this size, in the order they are drawn. A panel higher
// than 300 is laid out as if it were 300 high.
QList<TipPicture> tippictures(const QString &imagefilelist, QSize panel, const TipPictureSize &sizeof_);

} // namespace kv::shell
