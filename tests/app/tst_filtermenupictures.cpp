// The line filter menu's pictures: each command has a picture of its own, and the side-A and
// side-B forms of a command are told apart, so no item shows another command's picture.

#include "KovarenClientIcons.h"
#include "linefilters.h"

#include <QImage>
#include <QTest>

namespace lc = kv::concordance;

class TestFilterMenuPictures : public QObject {
    Q_OBJECT

private slots:
    void eachCommandHasItsOwnPicture();
};

void TestFilterMenuPictures::eachCommandHasItsOwnPicture()
{
    TForm7 icons;
    const kv::ui::ImageList &list = icons.Size32ImageList1;
    struct Item {
        QString caption;
        int image;
        int command; // items of one command may share a picture
    };
    // The checkboxes item in both its forms, then the other items as made.
    QList<Item> items = {{lc::checkboxescaption(false), lc::checkboxesimage(false), -1},
                         {lc::checkboxescaption(true), lc::checkboxesimage(true), -2}};
    for (int i = lc::fmiSearchInside; i < lc::filtermenuitems; ++i)
        // Invert Selection is one act on either side.
        items.append({lc::filtermenucaption(i), lc::filtermenuimage(i), i == lc::fmiInvertB ? int(lc::fmiInvertA) : i});
    for (const Item &item : items) {
        QVERIFY2(item.image >= 0 && item.image < list.count(), qPrintable(item.caption));
        QVERIFY2(!list.image(item.image).isNull(), qPrintable(item.caption));
    }
    for (qsizetype a = 0; a < items.size(); ++a)
        for (qsizetype b = a + 1; b < items.size(); ++b)
            if (items[a].command != items[b].command)
                QVERIFY2(list.image(items[a].image).toImage() != list.image(items[b].image).toImage(),
                         qPrintable(QStringLiteral("\"%1\" and \"%2\" show the same picture")
                                        .arg(items[a].caption.trimmed(), items[b].caption.trimmed())));
}

QTEST_MAIN(TestFilterMenuPictures)
#include "tst_filtermenupictures.moc"
