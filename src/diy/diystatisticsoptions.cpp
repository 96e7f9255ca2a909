/*
 * Builds the modal dialog with the options for the text statistics and reports how it was closed.
 * The constructor creates the widgets as children of the dialog, and the caller reads its choices
 * from them afterwards. Both buttons, Escape and the title bar's close end in done(), with mrOk or
 * mrCancel as the result.
 */
#include "diystatisticsoptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm11::TForm11(QWidget *parent, bool online, bool compare) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Corpus Statistics"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    Label2 = new QLabel(QStringLiteral("DIY Corpus Statistics Options"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont heading = Label2->font();
    heading.setBold(true);
    Label2->setFont(heading);
    layout->addWidget(Label2);
    AdvOfficeCheckBox1 = new QCheckBox(QStringLiteral("Include MTTR"), this);
    AdvOfficeCheckBox1->setObjectName(QStringLiteral("AdvOfficeCheckBox1"));
    AdvOfficeCheckBox1->setChecked(true);
    layout->addWidget(AdvOfficeCheckBox1);

    AdvGroupBox1 = new QGroupBox(QStringLiteral("Corpus for comparison"), this);
    AdvGroupBox1->setObjectName(QStringLiteral("AdvGroupBox1"));
    auto *radios = new QVBoxLayout(AdvGroupBox1);
    auto *group = new QButtonGroup(this);
    // The loop fills these members through their addresses. The object names are numbered by
    // position, so the order of the list has to follow the members.
    const std::pair<QRadioButton **, const char *> items[] = {{&AdvOfficeRadioButton1, "No comparison"},
                                                              {&AdvOfficeRadioButton2, "Online corpus"},
                                                              {&AdvOfficeRadioButton3, "Second DIY Corpus"}};
    int n = 1;
    for (const auto &[radio, caption] : items) {
        *radio = new QRadioButton(QString::fromLatin1(caption), AdvGroupBox1);
        (*radio)->setObjectName(QStringLiteral("AdvOfficeRadioButton%1").arg(n++));
        group->addButton(*radio);
        radios->addWidget(*radio);
    }
    AdvOfficeRadioButton1->setChecked(true);
    // A comparison that is not on offer stays visible but greyed out. "No comparison" is checked
    // beforehand, so the selection never starts on a disabled button.
    AdvOfficeRadioButton2->setEnabled(online);
    AdvOfficeRadioButton3->setEnabled(compare);
    layout->addWidget(AdvGroupBox1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AdvGlowButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton2 = new QPushButton(QStringLiteral("Continue"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setDefault(true);
    buttons->addWidget(AdvGlowButton1);
    buttons->addWidget(AdvGlowButton2);
    layout->addLayout(buttons);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TForm11::reject()
{
    // QDialog calls reject() for Escape and the window's close, and its own version would return
    // 0, which is neither of this dialog's two results.
    done(mrCancel);
}
