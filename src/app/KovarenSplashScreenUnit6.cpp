/*
 * Shows the program icon and two lines of progress text on a rounded blue panel, in a frameless
 * window that stays on top. The start-up code sets the text of Label2 and then calls repaintNow,
 * which records that text and paints at once, because no event loop is running yet. Closing the
 * splash while the main window is hidden closes the main window as well.
 */
#include "KovarenSplashScreenUnit6.h"

#include "KovarenClientIcons.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "system/waiter.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

TForm6 *Form6 = nullptr;

TForm6::TForm6(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Creating the form is enough to publish it: callers discard the result of new and go through
    // Form6.
    Form6 = this;
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Kovaren"));
    setFixedSize(494, 256);
    // Leaves the corners outside the rounded rectangle of paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(256, 256);

    Label1 = new QLabel(QStringLiteral("Loading..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(kv::ui::tahoma(19));
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    Label2 = new QLabel(QStringLiteral("Initializing..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(kv::ui::tahoma(13));
    Label2->setWordWrap(true);
    Label2->setStyleSheet(QStringLiteral("color: #E8F0FF;"));

    auto *text = new QVBoxLayout;
    text->setContentsMargins(8, 24, 16, 24);
    text->addWidget(Label1, 0, Qt::AlignTop);
    text->addStretch(1);
    text->addWidget(Label2, 0, Qt::AlignBottom);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Image1);
    row->addLayout(text, 1);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm6::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    FormShow();
}

void TForm6::FormShow()
{
    // The splash is first shown before any TForm7 has been created, so the icon has to come from a
    // static call and not through Form7.
    Image1->setPixmap(TForm7::programIcon(256));
}

void TForm6::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x2B, 0x5C, 0xA8));
    g.setColorAt(1, QColor(0x12, 0x2E, 0x5C));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), 14, 14);
}

// Form5 is null when the splash first appears, hence the test for it below.
void TForm6::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    // While the program connects the splash is its only window: closing it ends the program,
    // as the main window's close box does.
    if (Form5 && !Form5->isVisible() && !Form5->applicationisclosing)
        Form5->close();
}

void TForm6::repaintNow()
{
    shownTexts << Label2->text();
    repaint();
    kv::system::waiter().processEventsAndSleep(0);
}
