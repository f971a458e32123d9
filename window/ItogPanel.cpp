#include "window/ItogPanel.h"

#include "calc/Errors.h"
#include "calc/Fields.h"
#include "calc/Rules.h"
#include "widgets/Look.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template <class W> W *named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit *field(QWidget *parent, const char *name, const QString &accessibleName, int width) {
    auto *edit = named(new QLineEdit(parent), name);
    edit->setAccessibleName(accessibleName);
    edit->setFixedWidth(width);
    // Colours of the program's own, as everywhere in the window: a desktop theme's dark base
    // would otherwise meet the panel's dark text. A field not in use shows the window's colour.
    Look::setTextColor(edit, Look::Navy);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Disabled, QPalette::Base, Look::WindowColor);
    edit->setPalette(colours);
    return edit;
}

QLabel *labelFor(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    Look::setTextColor(label, Look::Maroon);
    return label;
}

// A label's text is its accessible name, so the value is what a screen reader reads; the
// description says what it is.
QLabel *output(QWidget *parent, const char *name, const QString &description) {
    auto *label = named(new QLabel(parent), name);
    label->setAccessibleDescription(description);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Look::setTextColor(label, Look::Navy);
    return label;
}

} // namespace

ItogPanel::ItogPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ItogPnl"));
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFont(Look::font("MS Sans Serif", 11));
    setAccessibleName(QStringLiteral("Итог"));

    edName = field(this, "edName", Field::Quantity.label, 60);
    edName->setText(QStringLiteral("x"));
    edUnit = field(this, "edUnit", Field::Unit.label, 60);
    edUnit->setPlaceholderText(QStringLiteral("мм"));
    rbInstrument = named(new QRadioButton(QStringLiteral("Δx пр"), this), "rbInstrument");
    rbClass = named(new QRadioButton(Field::AccuracyClass.label, this), "rbClass");
    for (QRadioButton *choice : {rbInstrument, rbClass})
        Look::setTextColor(choice, Look::Maroon);
    auto *choices = new QButtonGroup(this);
    choices->addButton(rbInstrument);
    choices->addButton(rbClass);
    rbInstrument->setChecked(true);
    edInstrument = field(this, "edInstrument", Field::InstrumentError.label, 70);
    edClass = field(this, "edClass", Field::AccuracyClass.label, 50);
    edLimit = field(this, "edLimit", Field::RangeLimit.label, 60);
    edStudent = field(this, "edStudent", Field::StudentName.label, 140);
    edGroup = field(this, "edGroup", Field::Group.label, 70);

    lbTotal = output(this, "lbTotal", Field::TotalError.label);
    lbRelative = output(this, "lbRelative", Field::RelativePercent.label);
    lbFinal = output(this, "lbFinal", Field::Final.label);
    lbFinal->setFont(Look::font("MS Sans Serif", 19));
    SolutionMemo = named(new QPlainTextEdit(this), "SolutionMemo");
    SolutionMemo->setAccessibleName(Field::Solution.label);
    SolutionMemo->setReadOnly(true);
    SolutionMemo->setTabChangesFocus(true);
    SolutionMemo->setFrameShape(QFrame::NoFrame);
    SolutionMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Look::setTextColor(SolutionMemo, Look::Navy);
    Look::setBackground(SolutionMemo, QPalette::Base, Look::WindowColor);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(labelFor(this, Field::Quantity.label, edName), 0, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edName);
    nameRow->addWidget(labelFor(this, Field::Unit.label, edUnit));
    nameRow->addWidget(edUnit);
    nameRow->addStretch(1);
    grid->addLayout(nameRow, 0, 1);
    grid->addWidget(rbInstrument, 1, 0);
    auto *instrumentRow = new QHBoxLayout;
    instrumentRow->addWidget(edInstrument);
    instrumentRow->addStretch(1);
    grid->addLayout(instrumentRow, 1, 1);
    grid->addWidget(rbClass, 2, 0);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(edClass);
    classRow->addWidget(labelFor(this, Field::RangeLimit.label, edLimit));
    classRow->addWidget(edLimit);
    classRow->addStretch(1);
    grid->addLayout(classRow, 2, 1);
    grid->addWidget(labelFor(this, Field::StudentName.label, edStudent), 3, 0);
    auto *studentRow = new QHBoxLayout;
    studentRow->addWidget(edStudent);
    studentRow->addWidget(labelFor(this, Field::Group.label, edGroup));
    studentRow->addWidget(edGroup);
    studentRow->addStretch(1);
    grid->addLayout(studentRow, 3, 1);
    grid->setColumnStretch(1, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    column->addLayout(grid);
    column->addWidget(lbTotal);
    column->addWidget(lbRelative);
    column->addWidget(lbFinal);
    column->addWidget(SolutionMemo, 1);

    // The form not chosen takes no input and no Tab stop.
    const auto chooseForm = [this] {
        const bool direct = rbInstrument->isChecked();
        edInstrument->setEnabled(direct);
        edClass->setEnabled(!direct);
        edLimit->setEnabled(!direct);
        refresh();
    };
    connect(rbInstrument, &QRadioButton::toggled, this, chooseForm);
    chooseForm();
    for (QLineEdit *edit : {edName, edUnit, edInstrument, edClass, edLimit, edStudent, edGroup})
        connect(edit, &QLineEdit::textChanged, this, &ItogPanel::refresh);
}

QList<QWidget *> ItogPanel::tabChain() const {
    return {edName,  edUnit,  rbInstrument, rbClass, edInstrument,
            edClass, edLimit, edStudent,    edGroup, SolutionMemo};
}

LabInputs ItogPanel::inputs() const {
    LabInputs in;
    in.name = edName->text();
    in.unit = edUnit->text();
    in.instrument.form =
        rbInstrument->isChecked() ? InstrumentInput::Direct : InstrumentInput::ClassAndLimit;
    in.instrument.error = edInstrument->text();
    in.instrument.accuracyClass = edClass->text();
    in.instrument.limit = edLimit->text();
    in.probabilityItem = m_probabilityItem;
    in.student = edStudent->text();
    in.group = edGroup->text();
    return in;
}

void ItogPanel::setCalculation(const Calculation &calculation, int probabilityItem) {
    m_calculation = calculation;
    m_probabilityItem = probabilityItem;
    refresh();
}

void ItogPanel::refresh() {
    // The panel follows every keystroke, so an input that does not read yet is said here, in
    // the place of the result, rather than in a box that would interrupt the typing.
    try {
        m_result = LabResultOf(m_calculation, inputs());
        m_error.clear();
    } catch (const EMireloError &e) {
        m_result = LabResult();
        m_error = WithFullStop(QString::fromUtf8(e.what()));
    }
    if (!m_error.isEmpty()) {
        lbTotal->setText(Field::InstrumentError.label + QStringLiteral(": ") + m_error);
        lbRelative->clear();
        showFinalLine(QString());
        SolutionMemo->clear();
        return;
    }
    if (!m_result.available) {
        lbTotal->setText(m_result.missing);
        lbRelative->clear();
        showFinalLine(QString());
        SolutionMemo->clear();
        return;
    }
    lbTotal->setText(QStringLiteral("Δx = ") + m_result.totalText + QStringLiteral(" (") +
                     m_result.ruleText + u')');
    lbRelative->setText(QStringLiteral("ε = ") + m_result.relative.text);
    showFinalLine(m_result.finalLine);
    SolutionMemo->setPlainText(m_result.solution.join(u'\n'));
}

void ItogPanel::showFinalLine(const QString &text) {
    if (lbFinal->text() == text)
        return;
    lbFinal->setText(text);
    // A screen reader speaks the new result as the line's name changes.
    QAccessibleEvent changed(lbFinal, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    emit finalLineChanged(text);
}
