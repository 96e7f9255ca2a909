// The Labels and Associates pages' own controls: the zoom of a label kind or category group on
// both sides, the neighbourhood link count, the placing of their panels, the norm marker's
// label and the number formats and alignment of their grids.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "windowlayout.h"

#include "dataset/dataset.h"
#include "ui/cloudpanel.h"
#include "ui/namedchild.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <array>

using kv::Side;
using kv::ui::CloudPanel;

namespace {

constexpr const char *kLabelKinds[] = {"Text", "Section", "Producer", "Meaning"};
constexpr const char *kCategoryGroups[] = {"Top", "Second", "Other", "Empty"};

QString sidename(Side side)
{
    return side == Side::Right ? QStringLiteral("Right") : QStringLiteral("Left");
}

// A zoom button is drawn opaque while its kind fills the side, transparent otherwise.
void setzoomed(QPushButton *b, bool zoomed)
{
    if (!b)
        return;
    b->setFlat(!zoomed);
    b->setStyleSheet(zoomed ? QStringLiteral("QPushButton { background: #D6E2F2; border: 1px solid #7F96B8; "
                                             "border-radius: 3px; padding: 2px 8px; font-weight: bold; }")
                            : QString());
}

void applyplaces(const std::array<QWidget *, 4> &panels, const kv::shell::FourPanels &places)
{
    for (std::size_t i = 0; i < panels.size(); ++i) {
        QWidget *p = panels[i];
        if (!p)
            continue;
        if (places[i].placed)
            p->setGeometry(places[i].rect);
        if (places[i].shown == kv::shell::Shown::Show)
            p->show();
        else if (places[i].shown == kv::shell::Shown::Hide)
            p->hide();
    }
}

// A second click on the zoomed kind shows all kinds again; the buttons of both sides follow the
// mode, so no button stays opaque for a kind that is not zoomed.
void togglezoom(Form5ResultsPart &w, int &mode, int kind, const char *const *names, int count, const char *suffix,
                const char *infix)
{
    mode = mode == kind ? 0 : kind;
    for (const QString &side : {QStringLiteral("Left"), QStringLiteral("Right")})
        for (int k = 0; k < count; ++k)
            setzoomed(kv::ui::findNamedChild<QPushButton *>(&w, side + QString::fromLatin1(infix) +
                                                                    QString::fromLatin1(names[k]) +
                                                                    QString::fromLatin1(suffix)),
                      mode == k + 1);
}

} // namespace

// ---- the Labels page

void Form5ResultsPart::arrangelabelpanels(Side side)
{
    const QString prefix = sidename(side);
    QWidget *view = kv::ui::findNamedChild<QWidget *>(this, QStringLiteral("TagsView%1Panel").arg(prefix));
    if (!view)
        return;
    std::array<QWidget *, 4> panels{};
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i] = kv::ui::findNamedChild<CloudPanel *>(this, prefix + QString::fromLatin1(kLabelKinds[i]) +
                                                                   QStringLiteral("TagFocalPanel"));
    applyplaces(panels, kv::shell::labelpanels(view->width(), view->height(), thetagsmode));
}

void Form5ResultsPart::LeftTextTagFocalPointClick(QObject *)
{
    togglezoom(*this, thetagsmode, 1, kLabelKinds, 4, "TagFocalPoint", "");
    relayoutresultpanels();
}

void Form5ResultsPart::LeftSectionTagFocalPointClick(QObject *)
{
    togglezoom(*this, thetagsmode, 2, kLabelKinds, 4, "TagFocalPoint", "");
    relayoutresultpanels();
}

void Form5ResultsPart::LeftProducerTagFocalPointClick(QObject *)
{
    togglezoom(*this, thetagsmode, 3, kLabelKinds, 4, "TagFocalPoint", "");
    relayoutresultpanels();
}

void Form5ResultsPart::LeftMeaningTagFocalPointClick(QObject *)
{
    togglezoom(*this, thetagsmode, 4, kLabelKinds, 4, "TagFocalPoint", "");
    relayoutresultpanels();
}

void Form5ResultsPart::LeftMeaningSpinButton1UpClick(QObject *)
{
    const int n = LeftMeaningSpinButton1->property("Tag").toInt();
    if (n > 7)
        return;
    LeftMeaningSpinButton1->setProperty("Tag", n + 1);
    relayoutresultpanels();
}

void Form5ResultsPart::LeftMeaningSpinButton1DownClick(QObject *)
{
    const int n = LeftMeaningSpinButton1->property("Tag").toInt();
    if (n < 3)
        return;
    LeftMeaningSpinButton1->setProperty("Tag", n - 1);
    relayoutresultpanels();
}

// ---- the Associates page

void Form5ResultsPart::arrangecategorypanels(Side side)
{
    const bool right = side == Side::Right;
    const QString prefix = sidename(side) + QStringLiteral("Associates");
    QWidget *view =
        kv::ui::findNamedChild<QWidget *>(this, QStringLiteral("AssociatesView%1Panel").arg(sidename(side)));
    if (!view)
        return;
    const CategoryBars &c = right ? RightAssociates : LeftAssociates;
    std::array<QWidget *, 4> panels{};
    for (std::size_t i = 0; i < 3; ++i)
        panels[i] = kv::ui::findNamedChild<CloudPanel *>(this, prefix + QString::fromLatin1(kCategoryGroups[i]) +
                                                                   QStringLiteral("CategoryPanel"));
    panels[3] = kv::ui::findNamedChild<QWidget *>(this, prefix + QStringLiteral("EmptyCategoryPanel"));
    // A group without hits, or whose associates never came, has nothing to show.
    const bool associates = (right ? Form2->KeyAssocClientDataSet2 : Form2->KeyAssocClientDataSet1).isOpen();
    const std::array<const QProgressBar *, 3> bars = {c.TopCategoryBar, c.SecondCategoryBar, c.OtherCategoryBar};
    std::array<bool, 4> hasdata{};
    for (std::size_t i = 0; i < 3; ++i)
        hasdata[i] = associates && bars[i] && bars[i]->value() > 0;
    hasdata[3] = c.EmptyCategoryList && c.EmptyCategoryList->count() > 0;
    applyplaces(panels, kv::shell::categorypanels(view->width(), view->height(), thecategorymode, right, hasdata));
}

void Form5ResultsPart::LeftAssociatesTopCategoryButtonClick(QObject *)
{
    togglezoom(*this, thecategorymode, 1, kCategoryGroups, 4, "CategoryButton", "Associates");
    relayoutresultpanels();
}

void Form5ResultsPart::LeftAssociatesSecondCategoryButtonClick(QObject *)
{
    togglezoom(*this, thecategorymode, 2, kCategoryGroups, 4, "CategoryButton", "Associates");
    needresizeorredraw = true;
    relayoutresultpanels();
}

void Form5ResultsPart::LeftAssociatesOtherCategoryButtonClick(QObject *)
{
    togglezoom(*this, thecategorymode, 3, kCategoryGroups, 4, "CategoryButton", "Associates");
    needresizeorredraw = true;
    relayoutresultpanels();
}

void Form5ResultsPart::LeftAssociatesEmptyCategoryButtonClick(QObject *)
{
    togglezoom(*this, thecategorymode, 4, kCategoryGroups, 4, "CategoryButton", "Associates");
    needresizeorredraw = true;
    relayoutresultpanels();
}

void Form5ResultsPart::LeftAssociatesTopCategoryNormGetTrackLabelText(QObject *Sender, int position, QString &text)
{
    // Near the left end the word would sit under the marker: it moves right of it.
    const auto *track = qobject_cast<const QWidget *>(Sender);
    const double at = position / 100.0 * (track ? track->width() : 0);
    text = at >= 25 ? QStringLiteral("Norm") : QStringLiteral("          Norm");
}

// ---- both pages

void Form5ResultsPart::arrangeresultpanels()
{
    arrangelabelpanels(Side::Left);
    arrangelabelpanels(Side::Right);
    arrangecategorypanels(Side::Left);
    const QWidget *rightview = kv::ui::findNamedChild<QWidget *>(this, QStringLiteral("AssociatesViewRightPanel"));
    if (rightview && !rightview->isHidden() && AssociatesMainRightPanel && !AssociatesMainRightPanel->isHidden())
        arrangecategorypanels(Side::Right);
}

void Form5ResultsPart::relayoutresultpanels()
{
    // The zoom buttons lay the pages out again through the window's one layout.
    needresizeorredraw = true;
    relayout();
}

Qt::Alignment Form5ResultsPart::TagsAdvStringGrid1GetAlignment(int column, int) const
{
    // The header is the grid's own; every row here is a data row.
    return column >= 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment();
}

QString Form5ResultsPart::TagsAdvStringGrid1GetFloatFormat(int column, int) const
{
    if (column == 3)
        return QStringLiteral("%.n");
    if (column == 4)
        return QStringLiteral("%.2f");
    return {};
}

QString Form5ResultsPart::AssociatesAdvStringGrid1GetFloatFormat(int column, int) const
{
    return column == 2 || column == 3 ? QStringLiteral("%.n") : QString();
}
