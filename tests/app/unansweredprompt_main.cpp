// Tests that meet a prompt no dialog script answers, run one at a time by tst_fixtures: each
// must fail at once, naming the prompt, instead of waiting in a modal loop nothing ends.

#include "mainwindowfixture.h"

#include <QDialog>
#include <QtTest>

class UnansweredPrompt : public QObject {
    Q_OBJECT

private slots:
    void messageBox()
    {
        MainWindowFixture f;
        kv::ui::messageBox(QStringLiteral("Nobody answers this."), kv::ui::MsgType::Information, kv::ui::Ok);
    }
    void dialog()
    {
        MainWindowFixture f;
        QDialog d(&f.window());
        d.setObjectName(QStringLiteral("NobodysDialog"));
        kv::ui::execModal(&d);
    }
};

QTEST_MAIN(UnansweredPrompt)
#include "unansweredprompt_main.moc"
