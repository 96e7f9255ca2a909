// The "Open website..." buttons through the real window: the corpus's web address reaches the
// desktop; an empty or non-web address gives the message and nothing is opened.

#include "checks.h"
#include "onlinewindow.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "dataset/fielddef.h"
#include "system/weblinks.h"
#include "ui/pager.h"

#include <QPushButton>
#include <QtTest>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

// Clicks the real window's website buttons and records what would have gone to the desktop. init()
// installs a URL opener that appends to m_opened and reports success, and cleanup() replaces it
// with an empty function. Each test builds its own window, brings a button into use and leaves the
// click and the checks to press(), where an empty expected address stands for a refusal.
class TestWebLinks : public QObject {
    Q_OBJECT

    QList<QUrl> m_opened;

    // Presses the button and checks what reached the desktop; refused: the message came instead.
    void press(OnlineWindowFixture &f, QPushButton *button, const QString &expected)
    {
        m_opened.clear();
        // The answer is scripted before click(), because the button's handler runs before click()
        // returns.
        if (expected.isEmpty())
            f.script().expectMessage(QStringLiteral("Unable to open URL."), kv::ui::Ok);
        // click() does nothing on a disabled button, so a disabled one would otherwise look like
        // one that opened nothing.
        QVERIFY(button->isEnabled());
        button->click();
        KV_CALL(kvtest::verifyprompts(f.script()));
        // Comparing the whole list also catches an address opened twice. A refusal needs its own
        // branch, since QUrl(QString()) would give a list of one empty URL.
        QCOMPARE(m_opened, expected.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(expected)});
        if (expected.isEmpty()) {
            const auto prompt = f.script().prompts().last();
            QCOMPARE(prompt.caption, QStringLiteral("Error"));
            QCOMPARE(prompt.type, kv::ui::MsgType::Error);
        }
    }

private slots:
    void init()
    {
        kv::system::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    void cleanup() { kv::system::setUrlOpener({}); }

    void corpusWebsites()
    {
        OnlineWindowFixture f;
        TForm5 &w = f.window();
        w.MainOfficePager->setActivePage(w.CorpusInfoTab);
        // The loopback server's main corpus has a web address, the compare corpus a "file:" one.
        press(f, w.MainCorpusWebsiteLinkButton, QStringLiteral("https://corpora.example.org/kvosample"));
        w.SearchWordsorTagsAdvOfficePager1->setActivePage(w.SearchCompareCorpusOfficePage);
        w.drawcorpusinfochart();
        // isVisible() also needs every parent to be shown, hence the page change above.
        QVERIFY(w.OpenCompareCorpusWebsitelinkButton->isVisible());
        press(f, w.OpenCompareCorpusWebsitelinkButton, QString());
    }

    void textWebsite_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::addRow("web") << "https://texts.example.org/t/6"
                             << "https://texts.example.org/t/6";
        QTest::addRow("bare www") << "www.example.org/t/6"
                                  << "http://www.example.org/t/6";
        QTest::addRow("file") << "file:///srv/kvo/fiction/Story"
                              << "";
        QTest::addRow("program") << "/usr/bin/xterm"
                                 << "";
    }
    void textWebsite()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        OnlineWindowFixture f;
        TForm5 &w = f.window();
        w.islanport = true;
        DataSet texts;
        // The field order matches the values in appendRecord(): address first, then 6.
        texts.fieldDefs() = {FieldDef(QStringLiteral("cb_text_url"), FieldType::String, 200),
                             FieldDef(QStringLiteral("idcb_corpus_texts"), FieldType::Int32)};
        texts.createDataSet();
        texts.appendRecord({address, 6});
        f.hub().CorpusTextListClientDataSet.setData(texts.data());
        press(f, w.OpenTextURLButton, opened);
    }
};

KV_WINDOW_TEST_MAIN(TestWebLinks)
#include "tst_weblinks.moc"
