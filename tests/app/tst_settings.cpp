// The user's settings through the real window: each stored value saved, reloaded and applied,
// the damaged-file question, the Options page's commands and the fonts.

#include "checks.h"
#include "failingsaves.h"
#include "mainwindowfixture.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/builtinpackets.h"
#include "dataset/dataset.h"
#include "ui/pager.h"
#include "ui/polypager.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <array>
#include <functional>
#include <memory>
#include <utility>

using kv::dataset::DataSet;
using WindowStep = std::function<void(TForm5 &)>;
using WindowCheck = std::function<bool(TForm5 &)>;
// Qt Test keeps the table cells as QVariant values, so each type used in a column is declared to
// the meta-type system. The declarations stand at global scope, ahead of the unnamed namespace,
// because the macro specialises a Qt template and cannot be used inside another namespace.
Q_DECLARE_METATYPE(WindowStep)
Q_DECLARE_METATYPE(WindowCheck)
using PageOf = std::function<QWidget *(TForm5 &)>;
Q_DECLARE_METATYPE(PageOf)
using FontMember = QFont TForm5::*;
// A member pointer names one font of the window without needing a window yet, so a table row can
// hold it. The tests also compare these pointers with == to tell which font a row is about, and a
// null pointer stands for no font.
Q_DECLARE_METATYPE(FontMember)
using ButtonMember = QPushButton *TForm5::*;
Q_DECLARE_METATYPE(ButtonMember)

namespace {

const QString kFieldNotWritten = QStringLiteral("<no value>");

bool viewitem(const TForm5 &w, int index)
{
    // value() gives a null pointer for an index that is not there, so a missing menu item reads as
    // unchecked instead of crashing the test.
    return w.ViewOptionsItems.value(index) && w.ViewOptionsItems[index]->isChecked();
}

// The font text of a font, written out by hand: name, character set, points, style, colour.
QString fonttext(const char *name, int points, int style, int colour)
{
    // The character set is fixed at 1 here. The style adds 1 for bold, 2 for italic and 4 for
    // underline: bold and underlined DejaVu Serif 12 in black gives the lines "DejaVu Serif", 1,
    // 12, 5 and 0, each ended by a carriage return and a line feed, the last one too.
    return QStringLiteral("%1\r\n1\r\n%2\r\n%3\r\n%4\r\n").arg(QLatin1String(name)).arg(points).arg(style).arg(colour);
}

} // namespace

// Drives one shared window through its own buttons and dialogs, then checks three places: the
// widgets, the settings data set of the hub, and the file read back separately from disk. The
// window lives through the whole run, so init() has to undo whatever a case changed, including
// values that loading the defaults does not touch. Files stay in one temporary folder for the
// whole run, so a case that lists or rereads files needs names of its own.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these by name: initTestCase() once at the start, init() before each test and
    // each row of its table, and cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once for each row. Renaming one without the other leaves the test without
    // its rows.
    void storedValue_data();
    void storedValue();
    void savedFileReloadsIdentically();
    void packetToolShowsAllFields();
    void damagedFile_data();
    void damagedFile();
    void saveAfterRefusedFileSucceeds();
    void fileWithoutLaterFieldUsesItsDefault();
    void failedSaveReportsAndKeepsTheRecord();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void resetAsksFirst();
    void fontText_data();
    void fontText();
    void fontDialog_data();
    void fontDialog();
    void fontSizeButtonsStopAtTheirBounds_data();
    void fontSizeButtonsStopAtTheirBounds();
    void fontSizeButtonsFollowThePage_data();
    void fontSizeButtonsFollowThePage();
    void chartColourDialog_data();
    void chartColourDialog();
    void plotLineWidthLimit_data();
    void plotLineWidthLimit();
    void optionsSetTheViewMenu();
    void similarMeaningsAndLineLimit();

private:
    // Usable only between initTestCase() and cleanupTestCase(), because the fixture pointer is
    // null outside them.
    TForm5 &w() const { return m_f->window(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void save(const QString &file);
    void load(const QString &file);
    // Kept apart from load() so that a test can add a further expected message to the same script
    // before it clicks the button.
    static void expectopen(kv::ui::DialogScript &script, const QString &file);
    static std::unique_ptr<DataSet> readfile(const QString &file);

    // Held by pointer so that the window is built in initTestCase() and destroyed in
    // cleanupTestCase(), not together with the test object.
    std::unique_ptr<MainWindowFixture> m_f;
    // The folder and the files in it are removed when the test object is destroyed, after the
    // window has gone.
    QTemporaryDir m_dir;
};

void TestSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_f = std::make_unique<MainWindowFixture>();
    QVERIFY(w().isVisible());
}

void TestSettings::cleanupTestCase()
{
    m_f.reset();
}

void TestSettings::init()
{
    // Every case starts from the defaults; they leave the DIY options and access codes alone.
    w().corpusaccesscodes.clear();
    // This box decides whether the DIY options take part, both when saving and when loading. It
    // starts checked, so a row that wants them left out has to uncheck it at the right step.
    w().DIYSettingsImportExportCheckItem16->setChecked(true);
    w().DIYSkipTagsCheckItem->setChecked(false);
    w().ProcessEntitiesCheckItem9->setChecked(false);
    w().DIYSingleLineSpaceCheckItem15->setChecked(false);
    w().DIYParagraphRadioItem27->setChecked(true);
    w().DIYSentenceBreakMemo2->clear();
    w().DIYTagSentenceBreakMemo3->clear();
    for (QCheckBox *c : {w().Similarmeaningcheckitem1, w().Similarmeaningcheckitem2, w().Similarmeaningcheckitem3,
                         w().Similarmeaningcheckitem4, w().Similarmeaningcheckitem5, w().Similarmeaningcheckitem6})
        c->setEnabled(true);
    // Must come after the six boxes are enabled again. One row of storedValue() leaves the third
    // box disabled, and applying settings does not check a disabled box, so the later cases would
    // start with a meaning missing.
    w().loaddefaultusersettings();
    w().applyusersettings();
    w().allowmaintabchanges = true;
    // Some cases end on another page, and the font size buttons act according to the page shown,
    // so the page is put back as well.
    w().MainOfficePager->setActivePage(w().OptionsTab);
}

void TestSettings::save(const QString &file)
{
    // The script has to exist before the click, because the dialog opens and is answered while
    // click() is still running.
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog2"), [file](QDialog *d) {
        // The cast is not checked at run time, so the dialog name expected above must be that of a
        // QFileDialog.
        static_cast<QFileDialog *>(d)->selectFile(file);
        return int(QDialog::Accepted);
    });
    w().ButtonItem9->click();
    KV_CALL(kvtest::verifyprompts(script));
}

void TestSettings::expectopen(kv::ui::DialogScript &script, const QString &file)
{
    // The file name is captured by value because the answer runs later, during the click, when
    // this function has already returned and its parameter may be gone.
    script.expectDialog(QStringLiteral("OpenDialog2"), [file](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(file);
        return int(QDialog::Accepted);
    });
}

void TestSettings::load(const QString &file)
{
    kv::ui::DialogScript script;
    expectopen(script, file);
    w().ButtonItem8->click();
    KV_CALL(kvtest::verifyprompts(script));
}

// Reads the file into a data set of its own, apart from the one the window uses, so the tests see
// what really reached the disk. It stands on the first record, since field values are read from
// the current one. The caller owns the result.
std::unique_ptr<DataSet> TestSettings::readfile(const QString &file)
{
    auto t = std::make_unique<DataSet>();
    t->loadFromFile(file);
    t->first();
    return t;
}

// Each row is a round trip. "setup" changes the window before the save, "stored" is what the named
// field must hold in the file, "beforeload" runs after the reset and just before the load, and
// "applied" looks at the window afterwards.
void TestSettings::storedValue_data()
{
    QTest::addColumn<WindowStep>("setup");
    QTest::addColumn<QString>("field");
    // Three kinds of value are told apart: an invalid QVariant means that the field must be null,
    // a string is compared as text, and anything else is compared as an integer.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<WindowStep>("beforeload");
    QTest::addColumn<WindowCheck>("applied");
    const WindowStep nothing = [](TForm5 &) {};

    // QVariant(QString()) is valid although its string is empty, so this row asks for empty text.
    // A default QVariant() would ask for a null field instead.
    QTest::addRow("large cloud font at its default: empty")
        << nothing << "large_cloud_font" << QVariant(QString()) << nothing << WindowCheck([](TForm5 &w) {
               return !TForm5::fontsdiffer(w.CollocationFont, Form7->DefaultCollocationFont);
           });
    QTest::addRow("small cloud font at its default: empty")
        << nothing << "small_cloud_font" << QVariant(QString()) << nothing
        << WindowCheck([](TForm5 &w) { return !TForm5::fontsdiffer(w.SmallpanelFont, Form7->DefaultSmallCloudFont); });
    QTest::addRow("chart font at its default: empty")
        << nothing << "chart_font" << QVariant(QString()) << nothing
        << WindowCheck([](TForm5 &w) { return !TForm5::fontsdiffer(w.ChartFont, Form7->DefaultChartFont); });
    // Black is not the window-text colour, so the default line font is written out.
    QTest::addRow("line font at its default: written")
        << nothing << "kwic_font" << QVariant(fonttext("Tahoma", 8, 0, 0)) << nothing << WindowCheck([](TForm5 &w) {
               return w.kwicfont.family() == QStringLiteral("Tahoma") && TForm5::fontpoints(w.kwicfont) == 8;
           });
    QTest::addRow("other tables font changed")
        << WindowStep([](TForm5 &w) {
               // The font is put straight into the member without refreshing any table. The grid
               // checked at the end of this row can therefore take the new family only from the
               // load. Style 5 in the expected text is bold 1 plus underline 4.
               QFont f(QStringLiteral("DejaVu Serif"));
               TForm5::setfontpoints(f, 12);
               f.setBold(true);
               f.setUnderline(true);
               w.Othergridfont = f;
           })
        << "other_tables_font" << QVariant(fonttext("DejaVu Serif", 12, 5, 0)) << nothing << WindowCheck([](TForm5 &w) {
               return w.Othergridfont.family() == QStringLiteral("DejaVu Serif") &&
                      TForm5::fontpoints(w.Othergridfont) == 12 && w.Othergridfont.bold() &&
                      w.Othergridfont.underline() && !w.Othergridfont.italic() &&
                      w.CollocationsAdvStringGrid1->font().family() == QStringLiteral("DejaVu Serif");
           });
    QTest::addRow("DIY settings not included, loaded with them included") << WindowStep([](TForm5 &w) {
        // Skipping tags is switched on, yet with the DIY options left out the field must be null
        // in the file.
        w.DIYSettingsImportExportCheckItem16->setChecked(false);
        w.DIYSkipTagsCheckItem->setChecked(true);
    }) << "DIYSkipTags" << QVariant() << WindowStep([](TForm5 &w) {
        // Everything is set to something other than the expected result, so that a load which did
        // nothing would fail the check.
        w.DIYSettingsImportExportCheckItem16->setChecked(true);
        w.ProcessEntitiesCheckItem9->setChecked(true);
        w.DIYSingleLineSpaceCheckItem15->setChecked(true);
        w.DIYSentenceBreakMemo2->setPlainText(QStringLiteral("Mr."));
        w.DIYTagSentenceBreakMemo3->setPlainText(QStringLiteral("h1"));
    }) << WindowCheck([](TForm5 &w) {
        // With the DIY options included at the load, null fields switch the boxes off, empty both
        // memos and select the paragraph choice of item 25. That differs from init(), which
        // selects item 27.
        return !w.DIYSkipTagsCheckItem->isChecked() && !w.ProcessEntitiesCheckItem9->isChecked() &&
               !w.DIYSingleLineSpaceCheckItem15->isChecked() && w.DIYParagraphRadioItem25->isChecked() &&
               w.DIYSentenceBreakMemo2->toPlainText().isEmpty() && w.DIYTagSentenceBreakMemo3->toPlainText().isEmpty();
    });
    QTest::addRow("DIY settings included") << WindowStep([](TForm5 &w) {
        w.DIYSkipTagsCheckItem->setChecked(true);
        w.DIYParagraphRadioItem26->setChecked(true);
        w.DIYTagSentenceBreakMemo3->setPlainText(QStringLiteral("h1\nli"));
    }) << "DIYParagraph" << QVariant(1) << WindowStep([](TForm5 &w) {
        // A reset leaves the DIY options alone, so they are changed back by hand here. Otherwise
        // the check would pass on the values left over from the setup, whether or not the file was
        // applied.
        w.DIYSkipTagsCheckItem->setChecked(false);
        w.DIYParagraphRadioItem25->setChecked(true);
        w.DIYTagSentenceBreakMemo3->clear();
    }) << WindowCheck([](TForm5 &w) {
        return w.DIYSkipTagsCheckItem->isChecked() && w.DIYParagraphRadioItem26->isChecked() &&
               w.DIYTagSentenceBreakMemo3->toPlainText() == QStringLiteral("h1\nli");
    });
    QTest::addRow("DIY settings in the file, not applied when not included") << WindowStep([](TForm5 &w) {
        w.DIYSkipTagsCheckItem->setChecked(true);
    }) << "DIYSkipTags" << QVariant(1) << WindowStep([](TForm5 &w) {
        // The file holds 1 for this field, but the include box is off when the file is loaded. The
        // option must stay off, which shows that the box is looked at on loading too, and not just
        // on saving.
        w.DIYSkipTagsCheckItem->setChecked(false);
        w.DIYSettingsImportExportCheckItem16->setChecked(false);
    }) << WindowCheck([](TForm5 &w) { return !w.DIYSkipTagsCheckItem->isChecked(); });
    QTest::addRow("Alphabetical R3")
        << WindowStep([](TForm5 &w) { w.DefaultRankingTextItem8->setText(QStringLiteral("Alphabetical R3")); })
        << "ranking_method" << QVariant(QStringLiteral("Alphabetical R3")) << nothing << WindowCheck([](TForm5 &w) {
               // Entry 11 takes the stored caption and keeps the word position as its item data:
               // "Alphabetical R3" gives 3. Entry 10 has no position in this file and holds 1.
               QComboBox *a = w.RankingMethodAdvSmoothComboBox1;
               return a->currentIndex() == 11 && a->itemText(11) == QStringLiteral("Alphabetical R3") &&
                      a->itemData(11).toInt() == 3 && a->itemData(10).toInt() == 1 &&
                      w.DefaultRankingTextItem8->text() == QStringLiteral("Alphabetical R3");
           });
    QTest::addRow("an ordinary sort order keeps the alphabetical captions") << WindowStep([](TForm5 &w) {
        w.DefaultRankingTextItem8->setText(QStringLiteral("Collocations"));
    }) << "ranking_method" << QVariant(QStringLiteral("Collocations")) << WindowStep([](TForm5 &w) {
        // Gives both alphabetical entries captions and positions other than those of a first-word
        // sort, to see what a stored order that is not alphabetical does to them.
        QComboBox *a = w.RankingMethodAdvSmoothComboBox1;
        a->setItemText(10, QStringLiteral("Alphabetical L3"));
        a->setItemData(10, 3);
        a->setItemText(11, QStringLiteral("Alphabetical R2"));
        a->setItemData(11, 2);
    }) << WindowCheck([](TForm5 &w) {
        QComboBox *a = w.RankingMethodAdvSmoothComboBox1;
        // The stored order selects its own entry. The captions of entries 10 and 11 stay as set
        // just before the load, while their item data go from 3 and 2 back to 1.
        return a->currentText() == QStringLiteral("Collocations") &&
               a->itemText(10) == QStringLiteral("Alphabetical L3") &&
               a->itemText(11) == QStringLiteral("Alphabetical R2") && a->itemData(10).toInt() == 1 &&
               a->itemData(11).toInt() == 1 && w.DefaultRankingTextItem8->text() == QStringLiteral("Collocations");
    });
    QTest::addRow("similar meanings 5 with Chinese disabled") << WindowStep([](TForm5 &w) {
        // Clears all six meanings first, so the two boxes checked next give exactly bit 1 and bit
        // 4, stored as 5.
        w.ButtonItem11->click();
        w.Similarmeaningcheckitem1->setChecked(true);
        w.Similarmeaningcheckitem3->setChecked(true);
    }) << "similar_meanings" << QVariant(5) << WindowStep([](TForm5 &w) {
        w.Similarmeaningcheckitem3->setEnabled(false);
    }) << WindowCheck([](TForm5 &w) {
        // The stored 5 asks for boxes 1 and 3, but box 3 is disabled at the load and stays
        // unchecked. The filter is then built from what is checked, so it becomes 1 and not 5.
        return w.Similarmeaningcheckitem1->isChecked() && !w.Similarmeaningcheckitem2->isChecked() &&
               !w.Similarmeaningcheckitem3->isChecked() && !w.Similarmeaningcheckitem6->isChecked() &&
               w.languagefilter == 1;
    });
    QTest::addRow("chart_fit_y 2") << WindowStep([](TForm5 &w) {
        w.fixyaxisCheckItem->setChecked(false);
        w.GraphsTabShowValuesforWholeCorpusCheckItem9->setChecked(true);
    }) << "chart_fit_y" << QVariant(2)
                                   << nothing << WindowCheck([](TForm5 &w) {
                                          return !w.fixyaxisCheckItem->isChecked() &&
                                                 w.GraphsTabShowValuesforWholeCorpusCheckItem9->isChecked();
                                      });
    // The codes are cleared again before the load because a reset does not remove them. Left in
    // place, they would satisfy the check without being read from the file.
    QTest::addRow("access codes taken when none are entered")
        << WindowStep([](TForm5 &w) { w.corpusaccesscodes = QStringLiteral("111,222"); }) << "access_codes"
        << QVariant(QStringLiteral("111,222")) << WindowStep([](TForm5 &w) { w.corpusaccesscodes.clear(); })
        << WindowCheck([](TForm5 &w) {
               return w.corpusaccesscodes == QStringLiteral("111,222") &&
                      w.Memo1->toPlainText() == QStringLiteral("111,222");
           });
    // Codes in a file fill an empty entry only. Here "999" is entered before the load, so the
    // stored "111,222" is passed over, and the memo goes on showing "999".
    QTest::addRow("access codes entered are never replaced")
        << WindowStep([](TForm5 &w) { w.corpusaccesscodes = QStringLiteral("111,222"); }) << "access_codes"
        << QVariant(QStringLiteral("111,222"))
        << WindowStep([](TForm5 &w) { w.corpusaccesscodes = QStringLiteral("999"); }) << WindowCheck([](TForm5 &w) {
               return w.corpusaccesscodes == QStringLiteral("999") && w.Memo1->toPlainText() == QStringLiteral("999");
           });
    QTest::addRow("no access codes: no value") << nothing << "access_codes" << QVariant() << nothing
                                               << WindowCheck([](TForm5 &w) { return w.corpusaccesscodes.isEmpty(); });
    // "stored" is the number expected in the file and "back" the button checked after loading.
    // They are separate because the trip is not always to the same button: Delta P is stored as 1,
    // the number of Log-Likelihood, and so comes back as Log-Likelihood.
    const struct {
        const char *name;
        QRadioButton *TForm5::*item;
        int stored;
        QRadioButton *TForm5::*back;
    } measures[] = {{"Delta P", &TForm5::RadioItem19, 1, &TForm5::RadioItem2},
                    {"Log-Likelihood", &TForm5::RadioItem2, 1, &TForm5::RadioItem2},
                    {"MI3", &TForm5::RadioItem3, 2, &TForm5::RadioItem3},
                    {"T-Score", &TForm5::RadioItem4, 3, &TForm5::RadioItem4},
                    {"Dice", &TForm5::RadioItem5, 4, &TForm5::RadioItem5},
                    {"Clusters", &TForm5::RadioItem6, 5, &TForm5::RadioItem6}};
    for (const auto &m : measures) {
        // The two pointers are copied so that the functions below capture values. They run after
        // this function has returned, when the local array no longer exists.
        auto item = m.item;
        auto back = m.back;
        QTest::addRow("measure %s", m.name)
            << WindowStep([item](TForm5 &w) { (w.*item)->setChecked(true); }) << "default_collocation_measure"
            << QVariant(m.stored) << WindowStep([](TForm5 &w) { w.RadioItem6->setChecked(true); })
            << WindowCheck([back](TForm5 &w) { return (w.*back)->isChecked(); });
    }
    QTest::addRow("Cards as the first view")
        << WindowStep([](TForm5 &w) { w.jumptocards->setChecked(true); }) << "default_tab" << QVariant(2)
        << WindowStep([](TForm5 &w) { w.jumptolines->setChecked(true); })
        << WindowCheck([](TForm5 &w) { return w.jumptocards->isChecked() && viewitem(w, 2); });
    QTest::addRow("line limit") << WindowStep([](TForm5 &w) { w.LimitSetting->setValue(350); }) << "limit_setting"
                                << QVariant(350) << nothing
                                << WindowCheck([](TForm5 &w) { return w.LimitSetting->value() == 350; });
    QTest::addRow("chart colour") << WindowStep(
                                         [](TForm5 &w) { TForm5::setchartbuttoncolour(w.ChartColor3Button, 0x123456); })
                                  << "ChartColour3" << QVariant(0x123456) << nothing << WindowCheck([](TForm5 &w) {
                                         return TForm5::chartbuttoncolour(w.ChartColor3Button) == 0x123456;
                                     });
    // Only the orientation is compared in the file. The other two options of this row are covered
    // by the check on the window after the reload.
    QTest::addRow("horizontal charts, categories, per million") << WindowStep([](TForm5 &w) {
        w.ChartHorizontal->setChecked(true);
        w.RadioItem21->setChecked(true);
        w.PermillionRadioItem26->setChecked(true);
    }) << "chart_orientation" << QVariant(2) << nothing << WindowCheck([](TForm5 &w) {
        return w.ChartHorizontal->isChecked() && w.RadioItem21->isChecked() && w.PermillionRadioItem26->isChecked();
    });
    QTest::addRow("plots") << WindowStep([](TForm5 &w) {
        // With 40 plot buckets the line width may be at most 8, so the 6 set next is stored uncut.
        // A larger bucket count could shorten it and change the expected number.
        w.BucketCountSpinEdit->setValue(40);
        w.PlotLineWidthSpinEdit->setValue(6);
        w.PlotColourBluesRadioItem26->setChecked(true);
    }) << "PlotLineWidth" << QVariant(6)
                           << nothing << WindowCheck([](TForm5 &w) {
                                  return w.BucketCountSpinEdit->value() == 40 &&
                                         w.PlotLineWidthSpinEdit->value() == 6 &&
                                         w.PlotColourBluesRadioItem26->isChecked();
                              });
    QTest::addRow("tables as the default view, no bands") << WindowStep([](TForm5 &w) {
        w.DefaulttoTablesRadioItem16->setChecked(true);
        w.KWICOptionsBandsCheckbox->setChecked(false);
        w.ShowArrowIndicatorsCheckItem10->setChecked(false);
        w.ExtraSpaceforPunctCheckItem9->setChecked(true);
    }) << "show_tables" << QVariant(1) << nothing << WindowCheck([](TForm5 &w) {
        // Besides the option boxes, this looks at the line grid itself, so the row also fails if
        // the stored choice reaches the box but not the table.
        return w.DefaulttoTablesRadioItem16->isChecked() && !w.KWICOptionsBandsCheckbox->isChecked() &&
               !w.DBAdvGrid1->alternatingRowColors() && !w.ShowArrowIndicatorsCheckItem10->isChecked() &&
               w.ExtraSpaceforPunctCheckItem9->isChecked();
    });
}

void TestSettings::storedValue()
{
    QFETCH(WindowStep, setup);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(WindowStep, beforeload);
    QFETCH(WindowCheck, applied);

    setup(w());
    // The row's name gives the file name with spaces turned into underscores, for example
    // "line_limit.KvoConf", so no row reads a file left by another.
    const QString file =
        path(QStringLiteral("%1.KvoConf").arg(QString::fromLatin1(QTest::currentDataTag())).replace(u' ', u'_'));
    save(file);
    QVERIFY(QFile::exists(file));
    // The file is examined before the window touches it again, so a wrong value here belongs to
    // saving and a failure further down to loading.
    const std::unique_ptr<DataSet> saved = readfile(file);
    QCOMPARE(saved->recordCount(), 1);
    const kv::dataset::Field f = saved->fieldByName(field);
    // The null test comes first, because an invalid QVariant has no value to compare. If it fails,
    // the text found in the field is printed.
    if (!stored.isValid())
        QVERIFY2(f.isNull(), qPrintable(f.asString()));
    else if (stored.typeId() == QMetaType::QString)
        QCOMPARE(f.asString(), stored.toString());
    else
        QCOMPARE(f.asInteger(), stored.toInt());

    // Back to the defaults, then the file.
    kv::ui::DialogScript reset;
    reset.expectMessage(QStringLiteral("Are you sure you want to reset all options?"), kv::ui::Yes);
    w().ButtonItem6->click();
    KV_CALL(kvtest::verifyprompts(reset));
    // Has to follow the reset, which would otherwise undo many of the changes made here, and come
    // before the load, which is expected to win over them.
    beforeload(w());
    load(file);
    QVERIFY(applied(w()));
    // A loaded file leaves one record in the window's data set, whereas a reset leaves none.
    QCOMPARE(m_f->hub().UserSettings.recordCount(), 1);
}

void TestSettings::savedFileReloadsIdentically()
{
    // The changes cover different kinds of field: a number, a choice, text, a check box and a
    // font. None of them may be left at its default, or the second file could match without the
    // load having worked.
    w().LimitSetting->setValue(450);
    w().RadioItem5->setChecked(true);
    w().corpusaccesscodes = QStringLiteral("42");
    w().ShowCitationCheckItem->setChecked(false);
    TForm5::setfontpoints(w().ChartFont, 20);
    const QString first = path(QStringLiteral("first.KvoConf")), second = path(QStringLiteral("second.KvoConf"));
    save(first);
    {
        // The braces end this script before load() creates its own.
        kv::ui::DialogScript reset;
        reset.expectMessage(QStringLiteral("reset all options"), kv::ui::Yes);
        w().ButtonItem6->click();
    }
    // Shows that the reset really took effect. Without this, the second save could be writing
    // values that had never left the window.
    QCOMPARE(w().LimitSetting->value(), 200);
    load(first);
    save(second);
    const std::unique_ptr<DataSet> a = readfile(first), b = readfile(second);
    QCOMPARE(a->fieldNames(), b->fieldNames());
    QCOMPARE(a->fieldCount(), 44);
    for (int i = 0; i < a->fieldCount(); ++i) {
        // Null is compared apart from the text, so that a null field and one holding empty text do
        // not count as equal.
        QCOMPARE(a->field(i).isNull(), b->field(i).isNull());
        QCOMPARE(a->field(i).asString(), b->field(i).asString());
    }
    // Changing just the size is enough for the chart font to be written out instead of left empty.
    // Its colour is stored as the window-text constant, not as a plain black 0.
    QCOMPARE(a->fieldByName(QStringLiteral("chart_font")).asString(), fonttext("Tahoma", 20, 0, TForm5::clWindowText));
}

void TestSettings::packetToolShowsAllFields()
{
    const QString tool = QStringLiteral(KV_KVPACKET);
    // The path is fixed when the test is built, so a tool that was not built is reported by its
    // path here and not as a process that failed to start.
    QVERIFY2(QFile::exists(tool), qPrintable(tool + QStringLiteral(" is not built")));
    const QString file = path(QStringLiteral("shown.KvoConf"));
    save(file);
    QProcess p;
    p.start(tool, {file});
    // False both when the tool could not be started and when it ran too long, so the exit code
    // below is read only after a real end.
    QVERIFY(p.waitForFinished(kvtest::kEventWaitMs));
    QCOMPARE(p.exitCode(), 0);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QStringList columns;
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(QLatin1String("column ")))
            columns << line.section(u' ', 1, 1);
    DataSet empty;
    // Built-in packet 91 holds the program's own layout for settings. Comparing with its names in
    // order catches a field that was added, lost or moved.
    kv::dataset::loadBuiltinPacket(91, empty);
    QCOMPARE(columns.size(), 44);
    QCOMPARE(columns, empty.fieldNames());
    // Counting "row" straight after a line break finds lines that begin with it and passes over
    // the word inside other text. A settings file has a single record.
    QCOMPARE(text.count(QLatin1String("\nrow")), 1);
    QVERIFY(text.contains(QLatin1String("ExtraSetting3 = null")));
    QVERIFY(text.contains(QLatin1String("DefaultIP = null")));
}

void TestSettings::damagedFile_data()
{
    QTest::addColumn<QByteArray>("kind");
    // Held as a plain int, which Qt Test can store without a further type declaration, and turned
    // back into a button when the message is scripted.
    QTest::addColumn<int>("answer");
    QTest::addRow("not a packet, No") << QByteArray("junk") << int(kv::ui::No);
    QTest::addRow("not a packet, Yes") << QByteArray("junk") << int(kv::ui::Yes);
    QTest::addRow("a listed field missing, No") << QByteArray("short") << int(kv::ui::No);
    QTest::addRow("a number field holding text, Yes") << QByteArray("wrongtype") << int(kv::ui::Yes);
}

void TestSettings::damagedFile()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, answer);
    const QString file = path(QStringLiteral("%1.KvoConf").arg(QString::fromLatin1(kind)));
    if (kind == "junk") {
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a settings file");
    } else {
        DataSet empty;
        kv::dataset::loadBuiltinPacket(91, empty);
        // The list is a copy, so the edits below change the layout of the file being built and not
        // the data set it was taken from.
        QList<kv::dataset::FieldDef> defs = std::as_const(empty).fieldDefs();
        for (auto &d : defs) {
            d.properties.clear();
            // The file stays a well-formed packet, but one field has another type than the window
            // expects, here text of up to 20 characters in place of a number.
            if (kind == "wrongtype" && d.name == QLatin1String("limit_setting"))
                d = kv::dataset::FieldDef(d.name, kv::dataset::FieldType::String, 20);
        }
        if (kind == "short")
            defs.removeIf([](const auto &d) { return d.name == QLatin1String("show_citation"); });
        DataSet t;
        t.fieldDefs() = defs;
        t.createDataSet();
        t.append();
        // Works as a marker. If any part of the refused file were applied, the duplicates box
        // checked further down would be on.
        t.fieldByName(QStringLiteral("hide_duplicates")).setInteger(1);
        t.post();
        t.saveToFile(file);
    }
    // Changed options before the load: No keeps them, Yes gives the defaults.
    w().LimitSetting->setValue(450);
    w().jumptocards->setChecked(true);
    kv::ui::DialogScript script;
    // The script now expects two prompts from one click, first the file dialog and then the
    // question.
    expectopen(script, file);
    script.expectMessage(QStringLiteral("Invalid user settings file:"), kv::ui::Button(answer));
    w().ButtonItem8->click();
    KV_CALL(kvtest::verifyprompts(script));
    const QList<kv::ui::DialogScript::Prompt> prompts = script.prompts();
    // last() must not be called on an empty list, so this check guards the lines that follow.
    QVERIFY(!prompts.isEmpty());
    QCOMPARE(prompts.last().caption, QStringLiteral("Cannot open user settings file"));
    // The whole text is compared, including the full file name, so it must match the window's
    // wording letter for letter.
    QCOMPARE(prompts.last().text, QStringLiteral("Invalid user settings file:\n") + file +
                                      QStringLiteral("\nRestore all settings to dafaults?"));
    QVERIFY(prompts.last().buttons == (kv::ui::Yes | kv::ui::No));
    // Nothing of the bad file was applied, whatever the answer.
    QVERIFY(!w().ScreenoutduplicatesCheckItem2->isChecked());
    if (answer == kv::ui::No) {
        // Answering No leaves the data set closed, while the options on the page stay as the user
        // had them.
        QVERIFY(!m_f->hub().UserSettings.isOpen());
        QCOMPARE(w().LimitSetting->value(), 450);
        QVERIFY(w().jumptocards->isChecked());
    } else {
        // Answering Yes leaves an open data set with the full layout of 44 fields but no record,
        // the same record count as after an ordinary reset.
        QCOMPARE(m_f->hub().UserSettings.recordCount(), 0);
        QCOMPARE(m_f->hub().UserSettings.fieldCount(), 44);
        QCOMPARE(w().LimitSetting->value(), 200);
        QVERIFY(w().jumptolinesplus->isChecked());
    }
}

void TestSettings::saveAfterRefusedFileSucceeds()
{
    const QString junk = path(QStringLiteral("refused.KvoConf"));
    {
        // The inner block closes the file before the window opens it, so the bytes are on disk by
        // then.
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The space before "damaged" is needed: a hexadecimal escape takes in as many hex digits
        // as follow, and "d" is one.
        f.write("\x96\x19\xE0\xBD damaged");
    }
    w().LimitSetting->setValue(250);
    {
        kv::ui::DialogScript script;
        expectopen(script, junk);
        script.expectMessage(QStringLiteral("Invalid user settings file:"), kv::ui::No);
        w().ButtonItem8->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QVERIFY(!m_f->hub().UserSettings.isOpen());

    const QString file = path(QStringLiteral("afterrefused.KvoConf"));
    save(file); // fails on any message
    // The refused load left the data set closed, so saving has to open it again by itself. The
    // value 250 differs from the default 200, which shows that the file was written from the
    // window.
    QCOMPARE(readfile(file)->fieldByName(QStringLiteral("limit_setting")).asInteger(), 250);
}

void TestSettings::fileWithoutLaterFieldUsesItsDefault()
{
    DataSet empty;
    kv::dataset::loadBuiltinPacket(91, empty);
    QList<kv::dataset::FieldDef> defs = std::as_const(empty).fieldDefs();
    // Keeps ExtraSetting1 and drops the other fields whose names begin that way. Such a file is
    // still accepted, unlike one that lacks "show_citation", which damagedFile() expects to be
    // refused.
    defs.removeIf([](const auto &d) {
        return d.name.startsWith(QLatin1String("ExtraSetting")) && d.name != QStringLiteral("ExtraSetting1");
    });
    for (auto &d : defs)
        d.properties.clear();
    DataSet t;
    t.fieldDefs() = defs;
    t.createDataSet();
    t.append();
    t.fieldByName(QStringLiteral("limit_setting")).setInteger(300);
    t.fieldByName(QStringLiteral("ExtraSetting1")).setInteger(1);
    t.post();
    const QString file = path(QStringLiteral("older.KvoConf"));
    t.saveToFile(file);

    // Switched on before the load, so finding it off afterwards means that the default was applied
    // for the missing field and not that the box was simply left alone.
    w().ExtraSpaceforPunctCheckItem9->setChecked(true);
    load(file);
    QCOMPARE(w().LimitSetting->value(), 300);
    QVERIFY(w().PermillionRadioItem26->isChecked());
    QVERIFY(!w().ExtraSpaceforPunctCheckItem9->isChecked()); // the default: off
    // Saving it again writes the program's own layout.
    const QString again = path(QStringLiteral("older-saved.KvoConf"));
    save(again);
    QCOMPARE(readfile(again)->fieldCount(), 44);
}

void TestSettings::failedSaveReportsAndKeepsTheRecord()
{
    const QString good = path(QStringLiteral("kept.KvoConf"));
    save(good);
    // Runs at once and gives empty bytes if the file cannot be opened. The check below then stops
    // the test, since comparing two unreadable files would prove nothing.
    const QByteArray before = [&] {
        QFile f(good);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());
    // A folder where the file should be: nothing can be written there.
    const QString blocked = path(QStringLiteral("blocked.KvoConf"));
    // The inner folder keeps the blocking folder from being empty, so it cannot simply be removed
    // to make room for the file. It is looked for again after the failed save.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    w().LimitSetting->setValue(350);
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog2"), [blocked](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(blocked);
        return int(QDialog::Accepted);
    });
    script.expectMessage(QStringLiteral("Could not save settings."), kv::ui::Ok);
    w().ButtonItem9->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().last().caption, QStringLiteral("Error saving file"));
    QVERIFY(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
    // The failed save must not lose the settings held by the window, so its one record is still
    // there.
    QCOMPARE(m_f->hub().UserSettings.recordCount(), 1);
    QFile f(good);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestSettings::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("memo"); // characters of a DIY memo saved with the settings
    // With the DIY options left out, the record is small enough to go out in a single write. The
    // other row adds a memo of 200000 characters so that the save needs a second write, and that
    // one fails after part of the data has been written.
    QTest::addRow("the only write fails") << 1 << 0;
    QTest::addRow("a later write fails") << 2 << 200000;
}

// A save over a settings file that fails while writing says so and leaves that file as it was.
void TestSettings::failedWriteKeepsTheOldFile()
{
    QFETCH(int, failAt);
    QFETCH(int, memo);
    const QString file = path(QStringLiteral("overwritten-%1.KvoConf").arg(failAt));
    save(file);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!before.isEmpty());

    w().LimitSetting->setValue(450);
    // The memo reaches the file only when the DIY options are included, so the box is on for the
    // large row and off for the small one.
    w().DIYSettingsImportExportCheckItem16->setChecked(memo > 0);
    w().DIYSentenceBreakMemo2->setPlainText(QString(memo, QChar(u'm')));
    // Created after the first save, which has to succeed and supply the old file. It counts the
    // writes from here on and makes the chosen one fail.
    FailingSaves failing(failAt);
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("SaveDialog2"), [file](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(file);
        return int(QDialog::Accepted);
    });
    script.expectMessage(QStringLiteral("Could not save settings."), kv::ui::Ok);
    w().ButtonItem9->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().last().caption, QStringLiteral("Error saving file"));
    // Shows that the save got as far as the write meant to fail and did not try another after it.
    QCOMPARE(failing.writes(), failAt);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The pattern matches the settings file and any name that continues it, hidden files included.
    // Finding just the one name means that no partly written file was left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({QFileInfo(file).fileName() + u'*'}, QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(file).fileName()});
}

void TestSettings::resetAsksFirst()
{
    w().LimitSetting->setValue(500);
    {
        kv::ui::DialogScript script;
        script.expectMessage(QStringLiteral("Are you sure you want to reset all options?"), kv::ui::No);
        w().ButtonItem6->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    QCOMPARE(w().LimitSetting->value(), 500);
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("Are you sure you want to reset all options?"), kv::ui::Yes);
    w().ButtonItem6->click();
    QCOMPARE(w().LimitSetting->value(), 200);
    // After a confirmed reset the data set is empty: the defaults are in the window but are not
    // stored as a record.
    QCOMPARE(m_f->hub().UserSettings.recordCount(), 0);
}

void TestSettings::fontText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("colour");
    // From Tahoma 8, black.
    QTest::addRow("all five lines") << "Verdana\r\n0\r\n14\r\n10\r\n255\r\n"
                                    << "Verdana" << 14 << false << true << 255;
    // Lines missing from the text leave the font as it was, so the size stays 8 and the colour 0.
    QTest::addRow("only a name") << "Courier New"
                                 << "Courier New" << 8 << false << false << 0;
    QTest::addRow("empty text") << ""
                                << "Tahoma" << 8 << false << false << 0;
    // A line that cannot be read is skipped without stopping the rest: the size stays 8, but style
    // 3 still gives bold 1 plus italic 2, and the colour after it is taken.
    QTest::addRow("size not a number") << "Arial\r\n1\r\nbig\r\n3\r\n-16777208\r\n"
                                       << "Arial" << 8 << true << true << -16777208;
    // The unreadable second line must not shift the others, so the 9 on the third line is still
    // read as the size.
    QTest::addRow("character set not read") << "Arial\r\nfoo\r\n9\r\n"
                                            << "Arial" << 9 << false << false << 0;
}

void TestSettings::fontText()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(int, colour);
    QFont f(QStringLiteral("Tahoma"));
    TForm5::setfontpoints(f, 8);
    qint32 c = 0;
    TForm5::texttofont(text, f, c);
    QCOMPARE(f.family(), family);
    QCOMPARE(TForm5::fontpoints(f), points);
    QCOMPARE(f.bold(), bold);
    QCOMPARE(f.italic(), italic);
    QCOMPARE(c, colour);
    // The text form of a font reads back to the same font.
    QFont back(QStringLiteral("x"));
    // Starts from another family and another colour than the expected ones, so a part that the
    // text failed to carry over would show up as a difference.
    qint32 backcolour = 1;
    TForm5::texttofont(TForm5::fonttotext(f, c), back, backcolour);
    QVERIFY(!TForm5::fontsdiffer(back, f));
    QCOMPARE(backcolour, c);
}

void TestSettings::fontDialog_data()
{
    QTest::addColumn<ButtonMember>("button");
    QTest::addColumn<FontMember>("font");
    QTest::addColumn<bool>("confirm");
    const struct {
        const char *name;
        ButtonMember button;
        FontMember font;
    } buttons[] = {{"lines and cards", &TForm5::ButtonItem1, &TForm5::kwicfont},
                   {"other tables", &TForm5::ButtonItem5, &TForm5::Othergridfont},
                   {"large clouds", &TForm5::ButtonItem15, &TForm5::CollocationFont},
                   {"small clouds", &TForm5::ButtonItem16, &TForm5::SmallpanelFont},
                   {"legend and axis labels", &TForm5::ButtonItem12, &TForm5::ChartFont}};
    // Each button gets a cancelled and a confirmed row, since a cancelled dialog must leave the
    // fonts exactly as they were.
    for (const auto &b : buttons) {
        QTest::addRow("%s, cancelled", b.name) << b.button << b.font << false;
        QTest::addRow("%s, confirmed", b.name) << b.button << b.font << true;
    }
}

void TestSettings::fontDialog()
{
    QFETCH(ButtonMember, button);
    QFETCH(FontMember, font);
    QFETCH(bool, confirm);
    const std::array<FontMember, 5> fonts = {&TForm5::kwicfont, &TForm5::Othergridfont, &TForm5::CollocationFont,
                                             &TForm5::SmallpanelFont, &TForm5::ChartFont};
    std::array<QFont, 5> before;
    // All five fonts are remembered, not just the one under test, to catch a button that changes a
    // neighbour's font as well.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        before[i] = w().*fonts[i];
    const int rowsbefore = w().DBAdvGrid1->verticalHeader()->defaultSectionSize();
    const QString otherbefore = w().TagsAdvStringGrid1->font().family();
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("MainFontDialog"), [confirm](QDialog *d) {
        auto *dialog = static_cast<QFontDialog *>(d);
        QFont chosen(QStringLiteral("DejaVu Sans Mono"));
        chosen.setPointSize(16);
        dialog->setCurrentFont(chosen);
        return int(confirm ? QDialog::Accepted : QDialog::Rejected);
    });
    (w().*button)->click();
    KV_CALL(kvtest::verifyprompts(script));
    // Only the button's own font changes, and only when the dialog is confirmed.
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const QFont &now = w().*fonts[i];
        if (confirm && fonts[i] == font) {
            QCOMPARE(now.family(), QStringLiteral("DejaVu Sans Mono"));
            QCOMPARE(TForm5::fontpoints(now), 16);
        } else {
            // The pixel size is compared in addition, because QFont keeps a size given in pixels
            // apart from one given in points.
            QVERIFY2(!TForm5::fontsdiffer(now, before[i]), qPrintable(now.toString()));
            QCOMPARE(now.pixelSize(), before[i].pixelSize());
        }
    }
    const bool lines = font == &TForm5::kwicfont, other = font == &TForm5::Othergridfont;
    for (QTableView *g : {w().DBAdvGrid1, w().DBAdvGrid2}) {
        // before[0] is the lines font, the first in the list above. Both grids must still use its
        // family unless this row confirmed a new lines font.
        QCOMPARE(g->font().family(), confirm && lines ? QStringLiteral("DejaVu Sans Mono") : before[0].family());
        if (!(confirm && lines))
            continue;
        // The row follows the font: the measure label's height plus 9.
        QLabel measure(QStringLiteral("Wg"));
        // The expected height is measured and not written as a number, because it depends on the
        // font files and the screen of the machine running the test.
        measure.setFont(w().kwicfont);
        measure.adjustSize();
        QCOMPARE(g->verticalHeader()->defaultSectionSize(), measure.height() + 9);
        QVERIFY(g->verticalHeader()->defaultSectionSize() > rowsbefore);
    }
    QCOMPARE(w().TagsAdvStringGrid1->font().family(),
             confirm && other ? QStringLiteral("DejaVu Sans Mono") : otherbefore);
}

void TestSettings::fontSizeButtonsStopAtTheirBounds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("larger");
    QTest::addColumn<int>("expected");
    // Sizes move one point at a time and stay within 3 to 60. Each bound has a row at the bound
    // itself, where the click must change nothing.
    QTest::addRow("8 larger") << 8 << true << 9;
    QTest::addRow("60 larger stays") << 60 << true << 60;
    QTest::addRow("4 smaller") << 4 << false << 3;
    QTest::addRow("3 smaller stays") << 3 << false << 3;
}

void TestSettings::fontSizeButtonsStopAtTheirBounds()
{
    QFETCH(int, start);
    QFETCH(bool, larger);
    QFETCH(int, expected);
    // The page must be shown first, since it decides which font the buttons change.
    QVERIFY(w().MainOfficePager->setActivePage(w().KWICTab));
    TForm5::setfontpoints(w().kwicfont, start);
    // Setting the member alone does not reach the grids. This call passes the starting size on, so
    // the click begins from a window that agrees with itself.
    w().applykwicfonts();
    (larger ? w().increaseFontSizeButton : w().DecreaseFontSizeButton)->click();
    QCOMPARE(TForm5::fontpoints(w().kwicfont), expected);
    QCOMPARE(TForm5::fontpoints(w().DBAdvGrid2->font()), expected);
    // On the Search page the same button steps the other tables' font instead.
    QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
    // Compared with its own earlier size and not with a fixed number, as this test does not set
    // the other tables' font itself.
    const int other = TForm5::fontpoints(w().Othergridfont);
    w().increaseFontSizeButton->click();
    QCOMPARE(TForm5::fontpoints(w().Othergridfont), other + 1);
    QCOMPARE(TForm5::fontpoints(w().kwicfont), expected);
    QCOMPARE(TForm5::fontpoints(w().CollocationsAdvStringGrid2->font()), other + 1);
}

void TestSettings::fontSizeButtonsFollowThePage_data()
{
    QTest::addColumn<PageOf>("page");
    QTest::addColumn<int>("group"); // the Graphs page's feature group, -1 elsewhere
    QTest::addColumn<FontMember>("changed");
    QTest::addColumn<bool>("tableview"); // the result pages' cloud/table pairs
    using Page = PageOf;
    // On the Graphs page the font depends on the feature group too: group 6 shows tables and steps
    // the other tables' font, while group 0 steps the chart font.
    QTest::addRow("Graphs, Tables") << Page([](TForm5 &w) { return w.GraphsTab; }) << 6
                                    << FontMember(&TForm5::Othergridfont) << false;
    QTest::addRow("Graphs, a feature group")
        << Page([](TForm5 &w) { return w.GraphsTab; }) << 0 << FontMember(&TForm5::ChartFont) << false;
    QTest::addRow("Collocations as tables")
        << Page([](TForm5 &w) { return w.CollocationsTab; }) << -1 << FontMember(&TForm5::Othergridfont) << true;
    QTest::addRow("Collocations as clouds")
        << Page([](TForm5 &w) { return w.CollocationsTab; }) << -1 << FontMember(&TForm5::CollocationFont) << false;
    QTest::addRow("Labels as clouds") << Page([](TForm5 &w) { return w.TagsTab; }) << -1
                                      << FontMember(&TForm5::SmallpanelFont) << false;
    QTest::addRow("Lines") << Page([](TForm5 &w) { return w.KWICTab; }) << -1 << FontMember(&TForm5::kwicfont) << false;
    // The null pointer equals none of the five font members, so all five sizes are expected to
    // stay the same.
    QTest::addRow("Options: none") << Page([](TForm5 &w) { return w.OptionsTab; }) << -1 << FontMember(nullptr)
                                   << false;
}

void TestSettings::fontSizeButtonsFollowThePage()
{
    QFETCH(PageOf, page);
    QFETCH(int, group);
    QFETCH(FontMember, changed);
    QFETCH(bool, tableview);
    QVERIFY(w().MainOfficePager->setActivePage(page(w())));
    if (group >= 0)
        w().AdvPolyPager1->setActiveIndex(group);
    // The even buttons choose the table view and the odd ones the clouds. All three result pages
    // are switched together, so the row need not know which button belongs to its page.
    for (QAbstractButton *b : {w().AdvSmoothToggleButton2, w().AdvSmoothToggleButton4, w().AdvSmoothToggleButton6})
        if (tableview)
            b->click();
    for (QAbstractButton *b : {w().AdvSmoothToggleButton1, w().AdvSmoothToggleButton3, w().AdvSmoothToggleButton5})
        if (!tableview)
            b->click();
    const std::array<QFont TForm5::*, 5> fonts = {&TForm5::kwicfont, &TForm5::Othergridfont, &TForm5::CollocationFont,
                                                  &TForm5::SmallpanelFont, &TForm5::ChartFont};
    std::array<int, 5> before{};
    for (std::size_t i = 0; i < fonts.size(); ++i)
        before[i] = TForm5::fontpoints(w().*fonts[i]);
    w().DecreaseFontSizeButton->click();
    // One point less is expected for the row's font and no change for the other four, so a click
    // that steps two fonts fails here.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        QCOMPARE(TForm5::fontpoints(w().*fonts[i]), before[i] - (fonts[i] == changed ? 1 : 0));
}

void TestSettings::chartColourDialog_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addRow("cancelled") << false;
    QTest::addRow("confirmed") << true;
}

void TestSettings::chartColourDialog()
{
    QFETCH(bool, confirm);
    // Filled in by the scripted answer through a reference, so it is declared before the script
    // and outlives it.
    QColor preset;
    kv::ui::DialogScript script;
    script.expectDialog(QStringLiteral("ColorDialog1"), [&preset, confirm](QDialog *d) {
        auto *dialog = static_cast<QColorDialog *>(d);
        // Read before the new colour is set, to see the colour the dialog was opened with.
        preset = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(confirm ? QDialog::Accepted : QDialog::Rejected);
    });
    w().ChartColor1Button->click();
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(preset, QColor(0x9D, 0x9D, 0xFF)); // the first default chart colour
    // Colours are kept as one number with red in the lowest byte: 0x12, 0x34, 0x56 becomes
    // 0x563412. Likewise 16752029 is 0xFF9D9D, which is the red 0x9D, green 0x9D and blue 0xFF
    // compared above.
    const int expected = confirm ? 0x563412 : 16752029;
    // The button draws with four colour properties, and a choice has to set them all alike. After
    // a cancelled dialog all four still hold the default.
    for (const char *property : {"Color", "ColorTo", "ColorMirror", "ColorMirrorTo"})
        QCOMPARE(w().ChartColor1Button->property(property).toInt(), expected);
}

void TestSettings::plotLineWidthLimit_data()
{
    QTest::addColumn<int>("buckets");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    // The largest width is 300 divided by the bucket count, rounded: 300 / 100 gives 3, so a width
    // of 20 is cut to 3.
    QTest::addRow("100 buckets, width 20") << 100 << 20 << 3;
    QTest::addRow("60 buckets, width 6") << 60 << 6 << 5;
    // 300 / 80 is 3.75, which rounds up to 4, so this width just fits. Cutting off the fraction
    // would give 3 and fail here.
    QTest::addRow("80 buckets, width 4 stays") << 80 << 4 << 4;
    // 300 / 40 is 7.5, exactly halfway, and goes to the even neighbour 8.
    QTest::addRow("40 buckets, 7.5 to the even 8") << 40 << 20 << 8;
    QTest::addRow("within the limit") << 30 << 10 << 10;
}

void TestSettings::plotLineWidthLimit()
{
    QFETCH(int, buckets);
    QFETCH(int, width);
    QFETCH(int, expected);
    // The width is raised last, and separately the bucket count: both handlers keep the limit.
    w().PlotLineWidthSpinEdit->setValue(2);
    w().BucketCountSpinEdit->setValue(buckets);
    w().PlotLineWidthSpinEdit->setValue(width);
    QCOMPARE(w().PlotLineWidthSpinEdit->value(), expected);
    // Five buckets allow a width of up to 60, so the width is accepted uncut this time and has to
    // be shortened when the bucket count rises two lines below.
    w().BucketCountSpinEdit->setValue(5);
    w().PlotLineWidthSpinEdit->setValue(width);
    w().BucketCountSpinEdit->setValue(buckets);
    QCOMPARE(w().PlotLineWidthSpinEdit->value(), expected);
}

void TestSettings::optionsSetTheViewMenu()
{
    TForm5 &win = w();
    // Items 0, 1 and 2 of the View menu form one group that follows these three buttons, so
    // choosing one must also clear the item chosen before.
    win.jumptocards->setChecked(true);
    QVERIFY(viewitem(win, 2) && !viewitem(win, 0) && !viewitem(win, 1));
    win.jumptolines->setChecked(true);
    QVERIFY(viewitem(win, 1) && !viewitem(win, 2));
    win.jumptolinesplus->setChecked(true);
    QVERIFY(viewitem(win, 0) && !viewitem(win, 1));
    // Unchecking "Show citation" touches the citation group only.
    win.ShowCitationCheckItem->setChecked(false);
    QVERIFY(viewitem(win, 8) && !viewitem(win, 7));
    // One checked item from each of the other groups is looked at, to show that the change did not
    // disturb them.
    QVERIFY(viewitem(win, 0) && viewitem(win, 4) && viewitem(win, 10) && viewitem(win, 13));
    win.ShowFullContextOptionCheckItem->setChecked(false);
    QVERIFY(viewitem(win, 5) && !viewitem(win, 4));
    win.ExtraSpaceforPunctCheckItem9->setChecked(true);
    QVERIFY(viewitem(win, 11) && !viewitem(win, 10));
    // Done in both directions, so the grid is seen to follow the box and not merely to happen to
    // have the right state.
    win.ShowBandsonOtherGridsCheckItem9->setChecked(false);
    QVERIFY(!win.TagsAdvStringGrid1->alternatingRowColors());
    win.ShowBandsonOtherGridsCheckItem9->setChecked(true);
    QVERIFY(win.TagsAdvStringGrid1->alternatingRowColors());
}

void TestSettings::similarMeaningsAndLineLimit()
{
    TForm5 &win = w();
    // Each box adds its own bit, so six checked boxes give 1 + 2 + 4 + 8 + 16 + 32 = 63.
    // Unchecking the second takes away 2 and leaves 61.
    QCOMPARE(win.languagefilter, 63);
    win.Similarmeaningcheckitem2->setChecked(false);
    QCOMPARE(win.languagefilter, 61);
    win.ButtonItem11->click();
    QCOMPARE(win.languagefilter, 0);
    win.AdvGlowButton2->click();
    QCOMPARE(win.LimitSetting->value(), 500);
    win.AdvGlowButton9->click();
    QCOMPARE(win.LimitSetting->value(), 200);
    // Moves the limit back to 500 first. It already stood at 200, so without this step the next
    // button could do nothing and still pass.
    win.AdvGlowButton2->click();
    win.AdvGlowButton6->click();
    QCOMPARE(win.LimitSetting->value(), 200);
}

// The test class is declared in this source file and not in a header, so the code moc generates
// for it has to be included below, after the class is complete.
KV_WINDOW_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
