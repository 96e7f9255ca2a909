// The Wait page: a rotating tip while the server works.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "system/guard.h"
#include "ui/picturepanel.h"

using namespace kv::form;

// Builds the waiting page: two centred labels that start hidden, and a tip made of a picture
// beside a text. The labels stand in the page's layout, but the tip panel is only its child and is
// placed by fitwaitpage, which the resize watch calls when the page changes size. A resize of the
// picture panel calls DBHTMLabel1GetData through the guard.
void TForm5::buildWaitPage()
{
    // ---- Wait: a rotating tip while the server works
    PleaseWaitTab = panel("PleaseWaitTab");
    {
        PleaseWaitTab->setStyleSheet(QStringLiteral("#PleaseWaitTab { background: white; }"));
        auto *l = pageLayout(PleaseWaitTab, nullptr);
        auto waitLabel = [l](const char *name, const QString &text, int points, bool bold) {
            auto *label = named(new QLabel(text), name);
            QFont f = label->font();
            f.setPointSize(points);
            f.setBold(bold);
            label->setFont(f);
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: #1F4E8C;"));
            label->hide(); // shown while a request runs
            l->addWidget(label);
            return label;
        };
        l->addSpacing(16);
        JustaMomentAdvSmoothLabel1 =
            waitLabel("JustaMomentAdvSmoothLabel1", QStringLiteral("Just a moment..."), 22, true);
        SystemWorkingAdvSmoothLabel2 = waitLabel("SystemWorkingAdvSmoothLabel2",
                                                 QStringLiteral("You should have some results shortly..."), 14, false);
        // The tip stands at a fixed distance from the page's edges (fitwaitpage), below the labels.
        MainTipPanel = panel("MainTipPanel", PleaseWaitTab);
        // The selector names the panel, so the white background is not passed on to the picture
        // and the text inside it.
        MainTipPanel->setStyleSheet(QStringLiteral("#MainTipPanel { background: white; }"));
        auto *tl = new QHBoxLayout(MainTipPanel);
        tl->setContentsMargins(24, 24, 24, 24);
        tl->setSpacing(24);
        TipPicturePanel = named(new kv::ui::PicturePanel, "TipPicturePanel");
        TipPicturePanel->setFixedSize(299, 390);
        QObject::connect(TipPicturePanel, &kv::ui::PicturePanel::resized, this,
                         kv::system::guard("TipPicturePanelResize", [this] { DBHTMLabel1GetData(); }));
        DBHTMLabel1 = named(new kv::ui::MiniHtmlLabel, "DBHTMLabel1");
        DBHTMLabel1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        tl->addWidget(TipPicturePanel, 0, Qt::AlignTop);
        tl->addWidget(DBHTMLabel1, 1);
        // Takes the height left over, which keeps the labels at the top when they are shown.
        l->addStretch(1);
        auto *watch = new ResizeWatch(PleaseWaitTab, "PleaseWaitTabResize", [this] { fitwaitpage(); });
        watch->setObjectName(QStringLiteral("PleaseWaitTabResizeWatch"));
        // The watch sees the page's resize events only once it is installed as an event filter;
        // without this line fitwaitpage would not be called from here.
        PleaseWaitTab->installEventFilter(watch);
    }
}
