/*
 * Builds the dialog that asks whether to show a sample of the concordance lines or all of them,
 * and how large the sample is. The two buttons leave the answer in Tag and in the dialog's result;
 * the choice itself is read from the radio buttons, spin box and check box, which keep their state
 * after the dialog closes.
 */
#include "checkdiyconcsamplesizeunit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TForm10 *Form10 = nullptr;

namespace {

// Hands the widget back in its own type, so that it can be created, named and assigned in one
// expression.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TForm10::TForm10(QWidget *parent) : QDialog(parent)
{
    Form10 = this;
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("DIY Corpus Sample Size"));
    // Single border, no border icons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The widgets are created without a parent; adding them to this layout, or to one nested in
    // it, makes the dialog their owner.
    auto *layout = new QVBoxLayout(this);
    Label1 = named(new QLabel(QStringLiteral("At least one of the words you have selected has a very high frequency.")),
                   "Label1");
    Label2 = named(new QLabel(QStringLiteral("Do you want to make a smaller sample?")), "Label2");
    UseSampleRadioButton1 =
        named(new QRadioButton(QStringLiteral("Yes. Only display a sample.")), "UseSampleRadioButton1");
    UseSampleRadioButton1->setChecked(true);
    SampleSizeLabel = named(new QLabel(QStringLiteral("Sample Size:")), "SampleSizeLabel");
    SpinEdit1 = named(new QSpinBox, "SpinEdit1");
    SpinEdit1->setRange(200, 1000);
    // The step governs only the arrows: from 500 they go to 600 or 400, but a typed 250 is
    // accepted too.
    SpinEdit1->setSingleStep(100);
    SpinEdit1->setValue(500);
    FixedRandomCheckBox1 = named(new QCheckBox(QStringLiteral("Use fixed random sample")), "FixedRandomCheckBox1");
    FixedRandomCheckBox1->setChecked(true);
    NoSampleRadioButton2 = named(new QRadioButton(QStringLiteral("No.  Display all results.")), "NoSampleRadioButton2");
    Button1 = named(new QPushButton(QStringLiteral("OK")), "Button1");
    Button1->setDefault(true);
    Button2 = named(new QPushButton(QStringLiteral("Cancel")), "Button2");
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(UseSampleRadioButton1);
    auto *size = new QHBoxLayout;
    size->addSpacing(20);
    size->addWidget(SampleSizeLabel);
    size->addWidget(SpinEdit1);
    size->addWidget(FixedRandomCheckBox1);
    size->addStretch();
    layout->addLayout(size);
    layout->addWidget(NoSampleRadioButton2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Uses clicked, which setChecked in code does not emit: code that switches the choice has to
    // call the handler itself to update the controls.
    for (QRadioButton *r : {UseSampleRadioButton1, NoSampleRadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { UseSampleRadioButton1Click(); });
}

void TForm10::Button1Click()
{
    // Tag is set before done(), so whatever runs when the dialog finishes already finds the
    // answer. The result is set separately because done() is skipped when the dialog is not on
    // screen.
    Tag = 1;
    setResult(QDialog::Accepted);
    if (isVisible())
        done(QDialog::Accepted);
}

void TForm10::Button2Click()
{
    Tag = 0;
    setResult(QDialog::Rejected);
    if (isVisible())
        done(QDialog::Rejected);
}

// Serves both radio buttons: they exclude each other, so the state of the first one tells which is
// chosen.
void TForm10::UseSampleRadioButton1Click()
{
    const bool sample = UseSampleRadioButton1->isChecked();
    SpinEdit1->setEnabled(sample);
    FixedRandomCheckBox1->setEnabled(sample);
    // The label is greyed through its text colour alone and stays enabled.
    QPalette p = SampleSizeLabel->palette();
    p.setColor(QPalette::WindowText,
               palette().color(sample ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    SampleSizeLabel->setPalette(p);
}

void TForm10::closeEvent(QCloseEvent *event)
{
    // QDialog's own handler, which would reject, is not called: Tag keeps the value it had.
    event->accept();
}
