// The Progress page that long local work shows, with its "Stop Process" button.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include "system/guard.h"

#include <QProgressBar>

using namespace kv::form;

void Form5DIYPart::buildProgressPage()
{
    // Every control gets its object name as well as its member, and the layout below stacks them
    // from top to bottom in the order they are added.
    ProgressTabAdvOfficePage = panel("ProgressTabAdvOfficePage");
    auto *l = pageLayout(ProgressTabAdvOfficePage, nullptr);
    // Spare height is shared 1:2 with the stretch at the end, so with 300 spare pixels 100 go
    // above the label and 200 below the button.
    l->addStretch(1);
    ProgressTabLabel = named(new QLabel(QStringLiteral("Working...")), "ProgressTabLabel");
    ProgressTabLabel->setAlignment(Qt::AlignCenter);
    QFont stepFont = ProgressTabLabel->font();
    stepFont.setPointSizeF(stepFont.pointSizeF() * 1.4);
    ProgressTabLabel->setFont(stepFont);
    l->addWidget(ProgressTabLabel);
    l->addSpacing(12);

    ProgressTabAdvSmoothProgressBar2 = named(new QProgressBar, "ProgressTabAdvSmoothProgressBar2");
    // The bar has 50 steps, so a value of 25 shows as half full.
    ProgressTabAdvSmoothProgressBar2->setRange(0, 50);
    ProgressTabAdvSmoothProgressBar2->setValue(0);
    ProgressTabAdvSmoothProgressBar2->setTextVisible(false);
    ProgressTabAdvSmoothProgressBar2->setFixedWidth(420);
    l->addWidget(ProgressTabAdvSmoothProgressBar2, 0, Qt::AlignHCenter);
    l->addSpacing(16);

    CancelWordlistButton = button("CancelWordlistButton", QStringLiteral("Stop Process"), nullptr,
                                  QStringLiteral("Stop the running process"));
    CancelWordlistButton->setMinimumWidth(120);
    // Passing this as the context ends the connection when the form is destroyed, so the lambda
    // cannot run on a dead form.
    connect(CancelWordlistButton, &QPushButton::clicked, this,
            kv::system::guard("stopprocess", [this] { stopprocess(); }));
    l->addWidget(CancelWordlistButton, 0, Qt::AlignHCenter);
    l->addStretch(2);
}
