/*
 * Fills the window's DIY edits and clicks its buttons once per text, then checks the row count in
 * the hub's corpus table before it leaves the window on the Search page.
 */
#include "diytexts.h"

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"

#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kvtest {

void pastediytexts(TForm5 &w, TForm2 &hub, const QStringList &texts, const QStringList &categories)
{
    // Expects nothing, so verifyprompts reports whatever prompt the clicks raise.
    kv::ui::DialogScript script;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        w.DIYPastedTextFilenameEdit1->setText(QStringLiteral("Text %1").arg(i + 1));
        // A list shorter than texts is allowed: with one category and two texts, the second gets
        // "DIY".
        w.DIYCategoryEdit1->setText(categories.value(i, QStringLiteral("DIY")));
        w.PlainTextMemoForKeyWords->setPlainText(texts[i]);
        (i == 0 ? w.DIYMemotoNewWordlistAdvGlowButton : w.DIYAddMemotoWordlistAdvGlowButton)->click();
    }
    KV_CALL(verifyprompts(script));
    QCOMPARE(hub.DIYCorpusTextsClientDataSet1.recordCount(), int(texts.size()));
    hub.DIYCorpusTextsClientDataSet1.first();
    w.allowmaintabchanges = true;
    w.MainOfficePager->setActivePage(w.SearchTab);
}

} // namespace kvtest
