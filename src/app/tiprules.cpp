/*
 * Computes where the pictures of a tip go and tidies the help's text, without drawing anything.
 * The layout in tippictures takes one of three paths: a control path gives one centred picture, an
 * empty list gives four message images, and anything else is a list of entries split at semicolons
 * and set along a diagonal. Picture sizes come from a callback, so the caller decides where images
 * are looked up. Coordinates computed from fractions go through roundhalfeven.
 */
#include "tiprules.h"

#include <algorithm>
#include <cmath>

namespace kv::shell {

// Gives 2 for 2.5 but 4 for 3.5, where std::round would give 3 and 4. The result depends on the
// thread's floating-point rounding mode.
int roundhalfeven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode takes halves to even
}

QChar charatposition(const QString &text, int position)
{
    if (position < 1 || position > text.size())
        return QChar(0);
    return text.at(position - 1);
}

QString tidyhelptext(const QString &text)
{
    QString s = text;
    // The longest run goes first and each pass works on what the last one left: five blanks become
    // two, then one. The sentence blank is added afterwards, since the two-blank pass would remove
    // it again.
    for (const char *run : {"    ", "   ", "  "})
        s.replace(QLatin1String(run), QLatin1String(" "));
    s.replace(QLatin1String(". "), QLatin1String(".  "));
    return s;
}

QStringList controlpathnames(const QString &text)
{
    // charatposition returns character 0 for an empty text, so the test fails without reading out
    // of range. "<>" passes and yields one empty name, not an empty list.
    if (charatposition(text, 1) != u'<' || charatposition(text, int(text.size())) != u'>' || text.size() < 2)
        return {};
    return text.mid(1, text.size() - 2).split(u'|');
}

namespace {

// "GeneralMessage:", "RightClick:" and "Size32:" name an image of a list by its last two characters.
bool listentry(const QString &entry, TipPicture::Kind &kind)
{
    // Matching is case-sensitive, and kind is written only on a match, so callers may read it only
    // after true.
    static const std::pair<const char *, TipPicture::Kind> prefixes[] = {
        {"GeneralMessage:", TipPicture::Kind::GeneralMessage},
        {"RightClick:", TipPicture::Kind::RightClick},
        {"Size32:", TipPicture::Kind::Size32},
    };
    for (const auto &[prefix, k] : prefixes)
        if (entry.startsWith(QLatin1String(prefix))) {
            kind = k;
            return true;
        }
    return false;
}

} // namespace

QList<TipPicture> tippictures(const QString &imagefilelist, QSize panel, const TipPictureSize &sizeof_)
{
    const int W = panel.width();
    const int H = std::min(panel.height(), 300);
    QList<TipPicture> out;
    if (!controlpathnames(imagefilelist).isEmpty()) {
        const QSize s = sizeof_(TipPicture::Kind::Control, 0, imagefilelist);
        if (s.isEmpty())
            return out;
        // Centres a control's picture that fits; one as large as the panel or larger starts at 0
        // on that axis.
        const int x = s.width() < W ? roundhalfeven((W - s.width()) / 2.0) : 0;
        const int y = s.height() < H ? roundhalfeven((H - s.height()) / 2.0) : 0;
        out.append({TipPicture::Kind::Control, 0, imagefilelist, QRect(QPoint(x, y), s)});
        return out;
    }
    if (imagefilelist.isEmpty()) {
        const QSize s = sizeof_(TipPicture::Kind::GeneralMessage, 0, {});
        // Places four images at 0.5 to 3.5 fifths of the panel. For 500 by 300 the corners are
        // (50,30), (150,90), (250,150) and (350,210).
        for (double c = 0.5; c < 4; c += 1)
            out.append({TipPicture::Kind::GeneralMessage,
                        0,
                        {},
                        QRect(QPoint(roundhalfeven(c * W / 5), roundhalfeven(c * H / 5)), s)});
        return out;
    }
    const QStringList entries = imagefilelist.split(u';');
    // Dividing by one more than the entry count leaves room after the last corner. Three entries
    // in 400 by 300 give steps of 100 and 75, so the corners are (50,38), (150,112) and (250,188).
    const double sx = double(W) / (entries.size() + 1);
    const double sy = double(H) / (entries.size() + 1);
    double counter = 0.5;
    for (const QString &entry : entries) {
        const QPoint diagonal(roundhalfeven(counter * sx), roundhalfeven(counter * sy));
        TipPicture::Kind kind;
        if (listentry(entry, kind)) {
            bool number = false;
            // Exactly two characters are read, so "Size32:07" gives 7, while "Size32:7" yields
            // ":7", fails to parse and is skipped.
            const int index = entry.right(2).toInt(&number);
            if (!number)
                continue;
            const QSize s = sizeof_(kind, index, {});
            if (s.isEmpty())
                continue;
            out.append({kind, index, {}, QRect(diagonal, s)});
        } else {
            const QSize s = sizeof_(TipPicture::Kind::Picture, 0, entry);
            if (s.width() + s.height() < 1)
                continue;
            QRect place(diagonal, s);
            // A large picture that fits is centred and leaves the diagonal. This test comes first,
            // so a large square one keeps its size; other square pictures are scaled to the
            // horizontal step on both sides.
            if (s.width() > 200 && s.height() > 200 && s.width() < W && s.height() < H)
                place.moveTopLeft(QPoint(roundhalfeven((W - s.width()) / 2.0), roundhalfeven((H - s.height()) / 2.0)));
            else if (s.width() == s.height())
                place.setSize(QSize(roundhalfeven(sx), roundhalfeven(sx)));
            out.append({TipPicture::Kind::Picture, 0, entry, place});
        }
        // Reached only when a picture was added: the continue statements above skip it, so a
        // missing picture leaves no gap on the diagonal.
        counter += 1;
    }
    return out;
}

} // namespace kv::shell
