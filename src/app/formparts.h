#pragma once

// Small builders for the main window's controls, shared by the files that lay out its pages:
// every control gets its object name, so tests and handlers find it by the designer's name.

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "system/guard.h"
#include "ui/minihtml.h"
#include "ui/stringgrid.h"

#include <functional>

namespace kv::form {

// Runs a step whenever the widget it watches changes size (install it as that widget's filter).
class ResizeWatch : public QObject {
public:
    ResizeWatch(QObject *parent, const char *where, std::function<void()> step)
        : QObject(parent), m_where(where), m_step(std::move(step))
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            kv::system::guarded(m_where, m_step);
        return QObject::eventFilter(watched, event);
    }

private:
    const char *m_where;
    std::function<void()> m_step;
};

template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QWidget *panel(const char *name, QWidget *parent = nullptr)
{
    auto *w = new QFrame(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A page's top bar: a light strip that holds the page's tools and, when the page is shown,
// the shared font panel.
inline QWidget *topBar(const char *name, QWidget *parent = nullptr)
{
    auto *w = new QFrame(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFixedHeight(40);
    w->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #F7F9FC, "
                                    "stop:1 #E3E9F2); border-bottom: 1px solid #C5CEDB; }")
                         .arg(w->objectName()));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(6);
    return w;
}

inline QPushButton *button(const char *name, const QString &caption, QWidget *parent = nullptr,
                           const QString &hint = {})
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// A control's help: its title in bold over its hint and then its help lines, shown as its tooltip.
inline void helpHint(QWidget *w, const QString &hint, const QString &title, const QStringList &notes)
{
    QStringList lines{QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>"), hint.toHtmlEscaped()};
    if (!notes.isEmpty())
        lines << QString();
    for (const QString &n : notes)
        lines << n.toHtmlEscaped();
    w->setToolTip(QStringLiteral("<qt>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</qt>"));
}

inline kv::ui::StringGrid *stringGrid(const char *name, QWidget *parent = nullptr)
{
    auto *g = new kv::ui::StringGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->verticalHeader()->setVisible(false);
    g->setAlternatingRowColors(true);
    return g;
}

inline QTableView *lineGrid(const char *name)
{
    auto *g = new QTableView;
    g->setObjectName(QString::fromLatin1(name));
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setAlternatingRowColors(true);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

inline QLabel *hintLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #6B7686; font-size: 12pt;"));
    return l;
}

// A side's header over its results: the corpus and the search, written when results are shown.
inline kv::ui::MiniHtmlLabel *sideHeader(const char *name)
{
    auto *h = named(new kv::ui::MiniHtmlLabel, name);
    h->setMinimumHeight(32);
    h->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setContentsMargins(6, 2, 6, 2);
    h->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return h;
}

inline QVBoxLayout *pageLayout(QWidget *page, QWidget *bar)
{
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (bar)
        l->addWidget(bar);
    return l;
}

inline QHBoxLayout *barLayout(QWidget *bar)
{
    return static_cast<QHBoxLayout *>(bar->layout());
}

} // namespace kv::form
