// "More information" through the real window: each page picks its help text, a page without one
// gives its hint title, the pop-up sits under the button, and its links go out through the one
// door for web pages.

#include "checks.h"
#include "onlinewindow.h"
#include "windowtestmain.h"

#include "helptexts.h"
#include "tiprules.h"

#include "system/weblinks.h"
#include "ui/htmlpopup.h"
#include "ui/pager.h"
#include "ui/polypager.h"

#include <QPushButton>
#include <QtTest>

#include <functional>

using ShowPage = std::function<void(TForm5 &)>;
using HelpOf = std::function<QString(TForm5 &)>;
// QTest data columns hold their values as QVariant, so both function types need a metatype before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(ShowPage)
Q_DECLARE_METATYPE(HelpOf)

namespace {

// Returns a step that is run later against the window of the test. The page is a pointer to
// member, looked up when the step runs. A failed QVERIFY in here leaves the lambda only, not the
// test function that runs it.
ShowPage mainpage(QWidget *TForm5::*page)
{
    return [page](TForm5 &w) { QVERIFY(w.MainOfficePager->setActivePage(w.*page)); };
}

// These pages lie in a pager inside the search tab, so the outer tab has to be made active before
// the inner page.
ShowPage searchpage(QWidget *TForm5::*page)
{
    return [page](TForm5 &w) {
        QVERIFY(w.MainOfficePager->setActivePage(w.SearchTab));
        QVERIFY(w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.*page));
    };
}

// The expected text is built when the test compares, from the notes that Form7 holds at that
// moment, with the same prefix and tidying functions. The index must exist in the list, because
// at() does not accept one out of range.
HelpOf item(QList<kv::shell::HelpItem> TForm7::*list, int index)
{
    return [list, index](TForm5 &) {
        return kv::shell::helpprefix() + kv::shell::tidyhelptext((Form7->*list).at(index).notes);
    };
}

// For pages that have no item in the help lists. The lambda keeps the bare pointer, so callers
// must pass a string literal or something else that outlives the data row.
HelpOf hinttitle(const char *page)
{
    return [page](TForm5 &) { return kv::shell::helpprefix() + kv::shell::pagehinttitle(QString::fromLatin1(page)); };
}

// Topics are found by caption, so the rows do not depend on their order in the pager.
ShowPage optionstopic(const char *caption)
{
    return [caption](TForm5 &w) {
        QVERIFY(w.MainOfficePager->setActivePage(w.OptionsTab));
        for (int i = 0; i < w.AdvPolyPager2->itemCount(); ++i)
            if (w.AdvPolyPager2->itemCaption(i) == QLatin1String(caption))
                w.AdvPolyPager2->setActiveIndex(i);
        // When no caption matched, the loop left the active topic as it was. This comparison then
        // fails, so the test does not go on with the wrong page.
        QCOMPARE(w.AdvPolyPager2->itemCaption(w.AdvPolyPager2->activeIndex()), QString::fromLatin1(caption));
    };
}

} // namespace

// One online window is built for the whole class and shared by its tests. A test therefore starts
// on whatever page the one before it left active.
class TestHelp : public QObject {
    Q_OBJECT

    std::unique_ptr<OnlineWindowFixture> m_f;
    // Filled by the opener set in initTestCase. It is shared by the tests, so one that checks it
    // must clear it first.
    QList<QUrl> m_opened;

private slots:
    void initTestCase()
    {
        // Set before the window exists, so that links land in m_opened. Returning true tells the
        // caller that the address was opened.
        kv::system::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        m_f = std::make_unique<OnlineWindowFixture>();
    }
    void cleanupTestCase()
    {
        // The window goes before the opener does, so no link can reach the default opener while
        // the window is being taken down.
        m_f.reset();
        kv::system::setUrlOpener({});
    }
    // Runs after every test and data row. With the pop-up hidden again, its visibility in the next
    // row shows that the click of that row opened it.
    void cleanup() { m_f->window().HTMLPopup1->hide(); }

    void everyPagePicksItsText_data()
    {
        QTest::addColumn<ShowPage>("show");
        QTest::addColumn<HelpOf>("expected");
        using F = TForm7;
        QTest::addRow("words and phrases")
            << searchpage(&TForm5::SearchWordsOfficePage) << item(&F::LifeRingSearchTabAdvSmoothListBox3, 0);
        QTest::addRow("compare corpus") << searchpage(&TForm5::SearchCompareCorpusOfficePage)
                                        << item(&F::LifeRingSearchTabAdvSmoothListBox3, 1);
        QTest::addRow("research tools") << searchpage(&TForm5::ResearchToolsOfficePage)
                                        << item(&F::LifeRingSearchTabAdvSmoothListBox3, 3);
        QTest::addRow("search history") << searchpage(&TForm5::HistoryTab)
                                        << item(&F::LifeRingSearchTabAdvSmoothListBox3, 4);
        QTest::addRow("lines") << mainpage(&TForm5::KWICTab) << item(&F::MainTabPagerAdvSmoothListBox, 0);
        QTest::addRow("frequencies") << mainpage(&TForm5::FrequenciesTab) << item(&F::MainTabPagerAdvSmoothListBox, 1);
        QTest::addRow("collocations") << mainpage(&TForm5::CollocationsTab)
                                      << item(&F::MainTabPagerAdvSmoothListBox, 2);
        QTest::addRow("labels") << mainpage(&TForm5::TagsTab) << item(&F::MainTabPagerAdvSmoothListBox, 3);
        QTest::addRow("associates") << mainpage(&TForm5::AssociatesTab) << item(&F::MainTabPagerAdvSmoothListBox, 4);
        QTest::addRow("options, first topic")
            << optionstopic("Search suggestions") << item(&F::LifeRingOptionsAdvSmoothListBox2, 0);
        QTest::addRow("options, clouds share the tables' text")
            << optionstopic("Clouds") << item(&F::LifeRingOptionsAdvSmoothListBox2, 3);
        QTest::addRow("options, last topic")
            << optionstopic("Load/save settings") << item(&F::LifeRingOptionsAdvSmoothListBox2, 7);
        // This topic has no help item of its own, so the expected text comes from the hint title
        // of the whole options page.
        QTest::addRow("options, a topic with tag 0") << optionstopic("Plots") << hinttitle("OptionsTab");
        // The voice page lies two pagers deep: page 2 of the outer one holds a PolyPager, and its
        // item 2 is the page. The caption check makes a changed page order fail here and not as a
        // puzzling difference in the help text.
        QTest::addRow("graphs, the voice page") << ShowPage([](TForm5 &w) {
            QVERIFY(w.MainOfficePager->setActivePage(w.GraphsTab));
            w.AdvPolyPager1->setActiveIndex(2);
            auto *pages = w.AdvPolyPager1->page(2)->findChild<kv::ui::PolyPager *>();
            pages->setActiveIndex(2);
            QCOMPARE(pages->itemCaption(2), QStringLiteral("Voice"));
        }) << item(&F::LifeRingPrimingTabAdvSmoothListBox1, 10);
        QTest::addRow("corpus info: the hint title") << mainpage(&TForm5::CorpusInfoTab) << hinttitle("CorpusInfoTab");
    }
    void everyPagePicksItsText()
    {
        QFETCH(ShowPage, show);
        QFETCH(HelpOf, expected);
        TForm5 &w = m_f->window();
        w.allowmaintabchanges = true;
        KV_CALL(show(w));
        w.AdvGlowButton1->click();
        QVERIFY(w.HTMLPopup1->isVisible());
        const QString html = w.HTMLPopup1->html();
        QCOMPARE(html, expected(w));
        // The expected text comes from the same functions as the shown one, so two blank texts
        // would compare equal. More than 20 characters after the prefix are asked for to rule that
        // out.
        QVERIFY(html.size() > kv::shell::helpprefix().size() + 20);
    }

    void popupHangsFromTheButton()
    {
        TForm5 &w = m_f->window();
        w.AdvGlowButton1->click();
        // frameGeometry of a top-level window is in screen coordinates, so the button is mapped to
        // the screen too. The right edges and the tops must then coincide to the pixel.
        const QRect button(w.AdvGlowButton1->mapToGlobal(QPoint(0, 0)), w.AdvGlowButton1->size());
        QCOMPARE(w.HTMLPopup1->frameGeometry().right(), button.right());
        QCOMPARE(w.HTMLPopup1->frameGeometry().top(), button.top());
    }

    void linksGoThroughTheDoor()
    {
        TForm5 &w = m_f->window();
        m_opened.clear();
        // Three clicks, one of them with an empty anchor, may open just two addresses: first the
        // help page, then the full web address exactly as it was given.
        w.HTMLPopup1AnchorClick(QString());
        w.HTMLPopup1AnchorClick(QStringLiteral("About"));
        w.HTMLPopup1AnchorClick(QStringLiteral("https://example.org/more"));
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.kovaren.org/help/")),
                                        QUrl(QStringLiteral("https://example.org/more"))}));
    }

    // Every item of the four lists has a text of its own.
    void everyHelpItemIsWritten()
    {
        const QList<QList<kv::shell::HelpItem>> lists{
            Form7->LifeRingSearchTabAdvSmoothListBox3, Form7->MainTabPagerAdvSmoothListBox,
            Form7->LifeRingOptionsAdvSmoothListBox2, Form7->LifeRingPrimingTabAdvSmoothListBox1};
        // The expected indexes of the data rows rest on these lists. Adding or removing an item
        // means changing the size here and checking the indexes used above.
        QCOMPARE((QList<qsizetype>{lists[0].size(), lists[1].size(), lists[2].size(), lists[3].size()}),
                 (QList<qsizetype>{5, 5, 8, 17}));
        // The set spans all four lists, so a text copied from one list into another fails as well
        // as a repeat within one.
        QSet<QString> seen;
        for (const auto &list : lists)
            for (const kv::shell::HelpItem &i : list) {
                QVERIFY2(i.notes.size() > 40, qPrintable(i.caption));
                QVERIFY2(!seen.contains(i.notes), qPrintable(i.caption));
                seen.insert(i.notes);
            }
    }
};

// The moc output is included below because the Q_OBJECT class is declared in a source file and not
// in a header.
KV_WINDOW_TEST_MAIN(TestHelp)
#include "tst_help.moc"
