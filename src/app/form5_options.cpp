// The Options page: the user's settings for searches, views and the connection.

#include "KovarenMainSearchScreenUnit5.h"
#include "formparts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSlider>

using namespace kv::form;

void TForm5::buildOptionsTab()
{
    OptionsTab = panel("OptionsTab");
    {
        auto *l = pageLayout(OptionsTab, nullptr);
        auto *columns = new QHBoxLayout;
        columns->setContentsMargins(12, 12, 12, 12);
        auto *access = new QGroupBox(QStringLiteral("Special Access"));
        access->setObjectName(QStringLiteral("SpecialAccessGroupBox"));
        {
            auto *al = new QVBoxLayout(access);
            al->addWidget(new QLabel(QStringLiteral("Corpus access codes, one per line:")));
            Memo1 = named(new QPlainTextEdit, "Memo1");
            Memo1->setMaximumHeight(120);
            al->addWidget(Memo1);
            auto *row = new QHBoxLayout;
            AdvGlowButton12 = button("AdvGlowButton12", QStringLiteral("OK"));
            AdvGlowButton22 = button("AdvGlowButton22", QStringLiteral("Clear"));
            AdvGlowButton24 = button("AdvGlowButton24", QStringLiteral("Load..."));
            row->addWidget(AdvGlowButton12);
            row->addWidget(AdvGlowButton22);
            row->addWidget(AdvGlowButton24);
            row->addStretch(1);
            al->addLayout(row);
        }
        auto *network = new QGroupBox(QStringLiteral("Home Network"));
        network->setObjectName(QStringLiteral("HomeNetworkGroupBox"));
        {
            auto *nl = new QHBoxLayout(network);
            nl->addWidget(new QLabel(QStringLiteral("Clear \"Home Network\" setting")));
            ButtonItem13 = button("ButtonItem13", QStringLiteral("Clear"));
            nl->addWidget(ButtonItem13);
            nl->addStretch(1);
        }
        auto *left = new QVBoxLayout;
        left->addWidget(access);
        left->addWidget(network);
        left->addStretch(1);
        columns->addLayout(left, 1);

        auto *lines = new QGroupBox(QStringLiteral("Concordance Lines"));
        lines->setObjectName(QStringLiteral("ConcordanceLinesGroupBox"));
        {
            auto *ll = new QVBoxLayout(lines);
            auto *label = named(new QLabel, "LimitSettingLabel");
            LimitSetting = named(new QSlider(Qt::Horizontal), "LimitSetting");
            LimitSetting->setRange(50, 1000);
            LimitSetting->setSingleStep(50);
            LimitSetting->setPageStep(50);
            LimitSetting->setTickInterval(50);
            LimitSetting->setTickPosition(QSlider::TicksBelow);
            LimitSetting->setToolTip(QStringLiteral("How many concordance lines each search asks the server for."));
            QSlider *slider = LimitSetting;
            // Dragging lands on whole steps only.
            QObject::connect(slider, &QSlider::valueChanged, slider, [slider, label](int n) {
                const int step = (n + 25) / 50 * 50;
                if (step != n) {
                    slider->setValue(step);
                    return;
                }
                label->setText(QStringLiteral("Concordance lines per request: %1")
                                   .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(n)));
            });
            LimitSetting->setValue(200);
            ll->addWidget(label);
            ll->addWidget(LimitSetting);
        }
        auto *ranking = new QGroupBox(QStringLiteral("Ranking Methods"));
        ranking->setObjectName(QStringLiteral("RankingMethodsGroupBox"));
        {
            auto *rl = new QVBoxLayout(ranking);
            ScreenoutduplicatesCheckItem2
                = named(new QCheckBox(QStringLiteral("Hide duplicate sentences")), "ScreenoutduplicatesCheckItem2");
            ScreenoutduplicatesCheckItem2->setChecked(false);
            rl->addWidget(ScreenoutduplicatesCheckItem2);
        }
        auto *right = new QVBoxLayout;
        right->addWidget(lines);
        right->addWidget(ranking);
        right->addStretch(1);
        columns->addLayout(right, 1);
        l->addLayout(columns);
        l->addStretch(1);
    }
}
