// Times the word-cloud layout on real panels, offscreen: one cloud in the worst case (twelve
// labels that each walk far along the spiral around a blocked middle, beside fixed children)
// and the eight small clouds of a full label page. The anchor in the same run makes, sizes,
// moves and shades the same labels without searching for their places, so the difference is
// the layout's own cost. Targets: under 5 ms per cloud, under 30 ms for the eight.

#include "benchsize.h"
#include "benchtiming.h"

#include "cloudlayout.h"
#include "ui/cloudpanel.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cstdio>
#include <memory>

namespace {

using kv::results::CloudKind;
using kv::ui::CloudItem;
using kv::ui::CloudPanel;

const int kRuns = kvbench::sized(41, 1);
constexpr double kTargetOne = 5.0;
constexpr double kTargetEight = 30.0;

// A large label panel with its header button and range slider and a hidden
// button across the middle that keeps every later word out of the centre, so each walks far
// before it stands.
std::unique_ptr<CloudPanel> worstPanel()
{
    auto panel = std::make_unique<CloudPanel>();
    panel->resize(1240, 720);
    panel->setFillBorderWidth(1);
    (new QPushButton(QStringLiteral("Text labels"), panel.get()))->setGeometry(5, 5, 200, 24);
    (new QSlider(Qt::Horizontal, panel.get()))->setGeometry(215, 5, 200, 24);
    auto *blocker = new QPushButton(panel.get());
    blocker->setGeometry(20, 130, 1200, 480);
    blocker->hide();
    return panel;
}

std::unique_ptr<CloudPanel> smallPanel()
{
    auto panel = std::make_unique<CloudPanel>();
    panel->resize(560, 300);
    panel->setFillBorderWidth(1);
    (new QPushButton(QStringLiteral("Section labels"), panel.get()))->setGeometry(5, 5, 200, 24);
    (new QSlider(Qt::Horizontal, panel.get()))->setGeometry(215, 5, 200, 24);
    return panel;
}

QList<CloudItem> items()
{
    const char *words[] = {"government", "newspapers", "Fiction",      "adventure & western", "press reportage",
                           "religion",   "skills",     "popular lore", "belles lettres",      "learned",
                           "humour",     "romance",    "mystery"};
    QList<CloudItem> list;
    int weight = 14;
    for (const char *w : words)
        list.append({QString::fromLatin1(w), weight > 6 ? weight-- : weight});
    return list;
}

struct Walks {
    QStringList standAt; // the spiral step of each later word that stands
    int tests = 0;       // position tests of the whole build
};

// Replays the panel's last build on the plain layout, with the sizes its labels took.
Walks walks(CloudPanel &panel, const QList<CloudItem> &list, const QFont &font)
{
    std::vector<kv::results::CloudChild> fixed;
    for (QWidget *w : kv::ui::cloudChildren(&panel))
        if (!qobject_cast<QLabel *>(w))
            fixed.push_back({qobject_cast<QPushButton *>(w) ? kv::results::CloudChildType::GlowButton
                                                            : kv::results::CloudChildType::Other,
                             {w->x(), w->y(), w->x() + w->width(), w->y() + w->height()},
                             !w->isHidden()});
    kv::results::CloudBuild build(CloudKind::Labels, panel.fillBorderWidth(), panel.width(), panel.height(),
                                  kv::ui::cloudFontPoints(font), 12, fixed);
    Walks result;
    const QList<QLabel *> labels = kv::ui::wordLabels(&panel);
    for (const CloudItem &item : list) {
        if (build.finished())
            break;
        const auto p = kv::results::PlaceCloudLabel(build, item.text, item.weight, [&](const QString &text, int pts) {
            for (QLabel *l : labels)
                if (l->text() == text)
                    return kv::results::CloudSize{l->width(), l->height()};
            // A word that found no place: made again the same way to read its size.
            std::unique_ptr<QLabel> probe(panel.makeWordLabel(text, pts, font));
            return kv::results::CloudSize{probe->width(), probe->height()};
        });
        if (p.number < 2)
            continue;
        const int s0 = ((p.number - 2) % 4 + 1) * 5;
        if (p.outcome == kv::results::CloudPlacement::Placed) {
            result.standAt << QString::number(p.step);
            result.tests += p.step - s0 + 1;
        } else {
            result.tests += 2501;
        }
    }
    return result;
}

struct Placed {
    QString text;
    int points = 0;
    QPoint at;
};

// The same labels made, sized, moved and shaded where the last build put them, without a search.
void anchor(CloudPanel &panel, const QList<Placed> &placed, const QFont &font)
{
    kv::ui::ClearCloudPanel(&panel);
    for (const Placed &p : placed) {
        QLabel *l = panel.makeWordLabel(p.text, p.points, font);
        l->move(p.at);
        l->show();
    }
    kv::ui::ShadeCloudLabels(&panel);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::ui::registerLayoutFonts();
    const QFont font = kv::ui::tahoma(21);

    auto worst = worstPanel();
    int made = 0;
    std::vector<double> one;
    for (int i = 0; i < kRuns; ++i)
        one.push_back(timed([&] { made = kv::ui::layOutCloud(worst.get(), CloudKind::Labels, items(), font); }));
    const Walks walked = walks(*worst, items(), font);

    QList<Placed> placed;
    for (QLabel *l : kv::ui::wordLabels(worst.get()))
        placed.append({l->text(), kv::ui::cloudFontPoints(l->font()), l->pos()});
    std::vector<double> plain;
    for (int i = 0; i < kRuns; ++i)
        plain.push_back(timed([&] { anchor(*worst, placed, font); }));

    std::vector<std::unique_ptr<CloudPanel>> page;
    for (int i = 0; i < 8; ++i)
        page.push_back(smallPanel());
    std::vector<double> eight;
    for (int i = 0; i < kRuns; ++i)
        eight.push_back(timed([&] {
            for (auto &p : page)
                kv::ui::layOutCloud(p.get(), CloudKind::Labels, items(), font);
        }));

    const double oneMs = median(one), plainMs = median(plain), eightMs = median(eight);
    std::printf("%-58s %8s %10s\n", "figure (median of 41 runs)", "labels", "ms");
    std::printf("%-58s %8d %10.3f\n", "one cloud, worst case (words that stand)", made, oneMs);
    std::printf("%-58s %8lld %10.3f\n", "anchor: the same labels made and shaded in place",
                static_cast<long long>(placed.size()), plainMs);
    std::printf("%-58s %8d %10.3f\n", "eight clouds of a label page", 8 * int(kv::ui::wordLabels(page[0].get()).size()),
                eightMs);
    std::printf("worst case: the later words stand at spiral steps %s; %d position tests in all (at most 27,511)\n",
                qPrintable(walked.standAt.join(QStringLiteral(", "))), walked.tests);
    std::printf("target: one cloud under %.0f ms: %s; eight under %.0f ms: %s\n", kTargetOne,
                oneMs < kTargetOne ? "met" : "NOT met", kTargetEight, eightMs < kTargetEight ? "met" : "NOT met");
    return 0;
}
