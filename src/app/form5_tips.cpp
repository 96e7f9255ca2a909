// The tip's pictures on the Wait page and the control paths that tips use to show a control.

#include "KovarenClientIcons.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "tiprules.h"

#include "dataset/dataset.h"
#include "ui/picturepanel.h"

#include <QApplication>
#include <QHash>
#include <QScopedValueRollback>

using kv::shell::TipPicture;

namespace {

QObject *namedamong(const QObjectList &candidates, const QString &name)
{
    for (QObject *o : candidates)
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

QString currenttippictures()
{
    return kv::dataset::currentFieldText(Form2->TipsClientDataSet, QStringLiteral("imagefilelist"));
}

} // namespace

QObject *Form5Shell::findcomponentbypath(const QString &path)
{
    QObject *current = nullptr; // the application: its components are the forms
    for (const QString &name : kv::shell::controlpathnames(path)) {
        QObjectList candidates;
        if (!current) {
            for (QWidget *w : QApplication::topLevelWidgets())
                candidates << w;
            for (QObject *form : {static_cast<QObject *>(Form2), static_cast<QObject *>(Form7)})
                if (form)
                    candidates << form;
        } else {
            candidates = current->findChildren<QObject *>();
        }
        if (QObject *found = namedamong(candidates, name))
            current = found;
    }
    return current;
}

void Form5Shell::DBHTMLabel1GetData()
{
    // Picturing a control lets the window's pending layouts run, which may resize the picture
    // panel and ask for the pictures again: that second asking is this one.
    static bool drawing = false;
    if (drawing || !TipPicturePanel || !Form2 || !Form7)
        return;
    const QScopedValueRollback guard(drawing, true);
    QHash<QString, QImage> images;
    auto imageof = [&](TipPicture::Kind kind, int index, const QString &name) {
        const QString key = QString::number(int(kind)) + u':' + QString::number(index) + u':' + name;
        if (const auto it = images.constFind(key); it != images.cend())
            return *it;
        QImage image;
        const auto fromlist = [index](const kv::ui::ImageList &list) {
            return index >= 0 && index < list.count() ? list.image(index).toImage() : QImage();
        };
        switch (kind) {
        case TipPicture::Kind::GeneralMessage:
            image = fromlist(Form7->GeneralMessageIconImageList1);
            break;
        case TipPicture::Kind::RightClick:
            image = fromlist(Form7->RightClickImageList1);
            break;
        case TipPicture::Kind::Size32:
            image = fromlist(Form7->Size32ImageList1);
            break;
        case TipPicture::Kind::Picture:
            image = Form7->GDIPPictureContainer1.picture(name).toImage();
            break;
        case TipPicture::Kind::Control:
            if (auto *control = qobject_cast<QWidget *>(findcomponentbypath(name)))
                image = controltobitmap(control).value_or(QImage());
            break;
        }
        images.insert(key, image);
        return image;
    };
    QList<kv::ui::PicturePanel::Picture> pictures;
    try {
        const QList<TipPicture> layout = kv::shell::tippictures(
            currenttippictures(), TipPicturePanel->size(),
            [&](TipPicture::Kind kind, int index, const QString &name) { return imageof(kind, index, name).size(); });
        for (const TipPicture &p : layout)
            pictures.append({p.place, imageof(p.kind, p.index, p.name)});
    } catch (...) {
        // A picture that cannot be had leaves the panel with what it has: the tip still reads.
    }
    TipPicturePanel->setPictures(pictures);
}
