/*
 * Lays made-up words out on the cloud panels of the real main window and checks where they land.
 * Each data row names a page and a panel; the test brings the page to the front, waits until the
 * panel has a usable size, calls layOutCloud and compares the word labels with the panel's box and
 * its fixed children. A second test gives the cloud a whole sentence as its first word and holds
 * every label to the panel's edges. The window is shared by all rows, so each one clears its panel
 * at the end.
 */
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"

#include "ui/cloudpanel.h"
#include "ui/pager.h"
#include "ui/rangeslider.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

using kv::results::CloudKind;
using kv::results::CloudRect;
using kv::ui::CloudPanel;

// QTest keeps data columns in QVariant, so the enum has to be known as a metatype before addColumn
// and QFETCH can use it. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(kv::results::CloudKind)

namespace {

// Edges in the parent's coordinates, with right and bottom one past the last pixel: x 10 and width
// 50 give right 60, where QRect::right() would say 59. Two widgets that merely touch therefore
// share an edge value without overlapping.
CloudRect bounds(const QWidget *w)
{
    return {w->x(), w->y(), w->x() + w->width(), w->y() + w->height()};
}

QList<kv::ui::CloudItem> items()
{
    QList<kv::ui::CloudItem> list;
    // Integer division lets the second value fall by one every two words: word0 and word1 get 12,
    // word2 and word3 get 11, and word12 ends with 6. The list is thus in falling order and has
    // ties.
    for (int i = 0; i < 13; ++i)
        list.append({QStringLiteral("word%1").arg(i), 12 - i / 2});
    return list;
}

} // namespace

class TestCloudPanels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_f.reset(); }
    void panels_data();
    void panels();
    void longFirstLabel_data();
    void longFirstLabel();

private:
    TForm5 &w() { return m_f->window(); }
    std::unique_ptr<MainWindowFixture> m_f;
};

void TestCloudPanels::initTestCase()
{
    m_f = std::make_unique<MainWindowFixture>();
    // Leaves a maximised or full-screen state before the size is set. The fixed size gives each
    // run the same room, and the panels must really be shown, as the tests wait for isVisible().
    w().showNormal();
    w().resize(1280, 800);
    w().allowmaintabchanges = true;
}

void TestCloudPanels::panels_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("fixed");
    QTest::addColumn<CloudKind>("kind");
    // The sixteen cloud panels in the order they are cleared, each with its fixed children.
    for (const char *side : {"Left", "Right"}) {
        const QString s = QString::fromLatin1(side);
        // The empty list says that a collocation panel has no fixed child at all, unlike the one
        // empty name used for the categories below.
        QTest::addRow("%s collocations", side)
            << QStringLiteral("CollocationsTab") << QStringLiteral("CollocationsView%1Panel").arg(s) << QStringList()
            << CloudKind::MWUCollocations;
    }
    for (const char *side : {"Left", "Right"}) {
        for (const char *kind : {"Text", "Section", "Producer", "Meaning"}) {
            // The three names are built from one stem: Left and Text give LeftTextTag, and so
            // LeftTextTagFocalPanel, LeftTextTagFocalPoint and LeftTextTagAdvRangeSlider. The
            // order of the two children matters, since the test compares them by position.
            const QString n = QString::fromLatin1(side) + QString::fromLatin1(kind) + QStringLiteral("Tag");
            QTest::addRow("%s %s labels", side, kind)
                << QStringLiteral("TagsTab") << n + QStringLiteral("FocalPanel")
                << QStringList{n + QStringLiteral("FocalPoint"), n + QStringLiteral("AdvRangeSlider")}
                << CloudKind::Labels;
        }
    }
    for (const char *side : {"Left", "Right"}) {
        for (const char *group : {"Top", "Second", "Other"}) {
            // A list with one empty string, which is not an empty list: it stands for exactly one
            // child without an object name.
            QTest::addRow("%s %s category", side, group)
                << QStringLiteral("AssociatesTab")
                << QString::fromLatin1(side) + QStringLiteral("Associates") + QString::fromLatin1(group) +
                       QStringLiteral("CategoryPanel")
                << QStringList{QString()} << CloudKind::CategoryAssociates;
        }
    }
}

void TestCloudPanels::panels()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(QStringList, fixed);
    QFETCH(CloudKind, kind);
    // The page has to be in front first, because a panel on a page that is not shown never becomes
    // visible and the wait further down would run out.
    w().MainOfficePager->setActivePage(w().findChild<QWidget *>(page));
    // Both sides shown, as after a comparison.
    for (const char *main : {"CollocationsMainRightPanel", "TagsMainRightPanel", "AssociatesMainRightPanel"})
        w().findChild<QWidget *>(QString::fromLatin1(main))->show();
    auto *panel = w().findChild<CloudPanel *>(name);
    QVERIFY2(panel, qPrintable(name));
    if (kind == CloudKind::CategoryAssociates) {
        // A category group has a panel only when it has hits and associates.
        kv::dataset::DataSet associates;
        associates.fieldDefs() = {kv::dataset::FieldDef(QStringLiteral("categoryid"), kv::dataset::FieldType::Int32)};
        associates.createDataSet();
        // Both sides get the same table, which has the categoryid column but no rows, so the setup
        // does not depend on which side the data row names.
        for (kv::dataset::DataSet *t : {&Form2->KeyAssocClientDataSet1, &Form2->KeyAssocClientDataSet2})
            t->setData(associates.data());
        for (TForm5::CategoryBars *c : {&w().LeftAssociates, &w().RightAssociates})
            for (QProgressBar *bar : {c->TopCategoryBar, c->SecondCategoryBar, c->OtherCategoryBar})
                bar->setValue(30);
        // Comes last, after the tables and the bars are set, because the arrangement follows from
        // them.
        w().arrangeresultpanels();
    }
    // Layout reaches the panel through the event loop, so its size is polled for; the lower limits
    // make sure that there is room for a cloud.
    KV_TRY_VERIFY(panel->isVisible() && panel->width() > 150 && panel->height() > 100);

    // Fixed children first, nothing else; an unnamed one is the category's inner header.
    const QList<QWidget *> children = kv::ui::cloudChildren(panel);
    // Compared before the loop, so that children[i] stays in range for each expected name.
    QCOMPARE(children.size(), fixed.size());
    for (int i = 0; i < fixed.size(); ++i) {
        // Comparing the meta objects asks for a plain QWidget; a QLabel or any other subclass
        // without a name would fail here.
        if (fixed[i].isEmpty())
            QCOMPARE(children[i]->metaObject(), &QWidget::staticMetaObject);
        else
            QCOMPARE(children[i]->objectName(), fixed[i]);
    }
    // Only the label panels have a slider; for the others findChild gives null and the check is
    // passed over.
    if (auto *slider = panel->findChild<kv::ui::RangeSlider *>())
        QVERIFY(slider->isHidden());

    // A cloud on it keeps clear of the fixed children and stays in the box.
    const int made = kv::ui::layOutCloud(panel, kind, items(), w().SmallpanelFont);
    QVERIFY(made >= 1);
    const QList<QLabel *> labels = kv::ui::wordLabels(panel);
    // The number layOutCloud returns must be the number of labels really on the panel, with none
    // lost or left from an earlier row.
    QCOMPARE(labels.size(), made);
    const CloudRect box = kv::results::cloudBox(kind, panel->fillBorderWidth(), panel->width(), panel->height());
    // Starts at 1: the first label is not held to the box here. The long first label has a test of
    // its own, which holds it to the whole panel.
    for (int i = 1; i < labels.size(); ++i) {
        const CloudRect r = bounds(labels[i]);
        QVERIFY(r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom);
        // Hidden children take no room, so the slider does not count here; it is tested separately
        // once it is shown.
        for (int j = 0; j < fixed.size(); ++j)
            if (!children[j]->isHidden())
                QVERIFY2(!kv::results::CloudRectsOverlap(bounds(children[j]), r, 0, 0), qPrintable(labels[i]->text()));
    }
    // The slider a label cloud shows after its build stays in the band above the box.
    if (auto *slider = panel->findChild<kv::ui::RangeSlider *>()) {
        slider->show();
        // Runs the layout now. Without it the children would keep their old geometry until the
        // event loop came round, and the check below would measure that.
        panel->layout()->activate();
        for (QWidget *child : children)
            QVERIFY2(bounds(child).bottom <= box.top,
                     qPrintable(QStringLiteral("%1 reaches down to %2, the cloud starts at %3")
                                    .arg(child->objectName())
                                    .arg(bounds(child).bottom)
                                    .arg(box.top)));
        slider->hide();
    }
    kv::ui::ClearCloudPanel(panel);
    // Compares pointers: the very same widgets in the same order must remain, not new ones built
    // in their place.
    QCOMPARE(kv::ui::cloudChildren(panel), children);
}

void TestCloudPanels::longFirstLabel_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<CloudKind>("kind");
    QTest::addColumn<bool>("large"); // in the large cloud font
    // One row uses the small panel font and the other the large cloud font, so the sentence is
    // tried at both sizes.
    QTest::newRow("section labels") << QStringLiteral("TagsTab") << QStringLiteral("LeftSectionTagFocalPanel")
                                    << CloudKind::Labels << false;
    QTest::newRow("collocations") << QStringLiteral("CollocationsTab") << QStringLiteral("CollocationsViewLeftPanel")
                                  << CloudKind::MWUCollocations << true;
}

void TestCloudPanels::longFirstLabel()
{
    QFETCH(QString, page);
    QFETCH(QString, name);
    QFETCH(CloudKind, kind);
    QFETCH(bool, large);
    w().MainOfficePager->setActivePage(w().findChild<QWidget *>(page));
    auto *panel = w().findChild<CloudPanel *>(name);
    QVERIFY2(panel, qPrintable(name));
    KV_TRY_VERIFY(panel->isVisible() && panel->width() > 150);
    // A sentence for a name, as corpora without short section names have, then short words.
    const QList<kv::ui::CloudItem> cloud = {
        {QStringLiteral("The Fulton County Grand Jury said Friday an investigation of recent primary elections"), 9},
        {QStringLiteral("jury"), 6},
        {QStringLiteral("county"), 5}};
    // The sentence comes first and has the highest value, 9 against 6 and 5, so it is the label
    // placed while the panel is still empty.
    const int made = kv::ui::layOutCloud(panel, kind, cloud, large ? w().CollocationFont : w().SmallpanelFont);
    QVERIFY(made >= 1);
    // The whole panel and not the inner cloud box: the first label may go beyond the box but not
    // beyond the panel.
    const QRect inside = panel->rect();
    for (const QLabel *label : kv::ui::wordLabels(panel)) {
        QVERIFY2(inside.contains(label->geometry()),
                 qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5 leaves the panel of %6x%7")
                                .arg(label->text())
                                .arg(label->x())
                                .arg(label->y())
                                .arg(label->width())
                                .arg(label->height())
                                .arg(panel->width())
                                .arg(panel->height())));
        // Its whole text is shown: nothing cut, however it is broken.
        QVERIFY(label->sizeHint().width() <= label->width() || label->wordWrap());
    }
    // Set KV_SCREENSHOT_DIR to keep a picture of the panel.
    if (const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR"); !dir.isEmpty() && QDir().mkpath(dir))
        panel->grab().save(dir + QStringLiteral("/longfirstlabel-") + name + QStringLiteral(".png"));
    // Takes the words away again, as the panel belongs to the window that the next row uses.
    kv::ui::ClearCloudPanel(panel);
}

KV_WINDOW_TEST_MAIN(TestCloudPanels)
#include "tst_cloudpanels.moc"
