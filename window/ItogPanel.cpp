#include "window/ItogPanel.h"

#include "calc/Errors.h"
#include "calc/Fields.h"
#include "calc/Rules.h"
#include "widgets/Announcer.h"
#include "widgets/ErrorBox.h"
#include "widgets/Look.h"
#include "window/PanelFields.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

using namespace PanelFields;

namespace {

// A row of fields, each field after the label that names it. A label keeps its distance from
// the field before it, so that it reads as the next field's.
void fieldRow(QGridLayout *grid, int row, std::initializer_list<QWidget *> widgets) {
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    for (QWidget *widget : widgets) {
        if (qobject_cast<QLabel *>(widget) && line->count() > 0)
            line->addSpacing(10);
        line->addWidget(widget);
    }
    line->addStretch(1);
    grid->addLayout(line, row, 1);
}

// The default name stands selected whenever the field gets the focus, so that the first key
// typed replaces it. A click would put the cursor where it fell: the selection follows it.
class SelectDefaultName : public QObject {
public:
    SelectDefaultName(QLineEdit *edit, QString name)
        : QObject(edit), m_edit(edit), m_name(std::move(name)) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::FocusIn) {
            m_byMouse = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            selectDefault();
        } else if (event->type() == QEvent::MouseButtonRelease && std::exchange(m_byMouse, false) &&
                   !m_edit->hasSelectedText()) {
            selectDefault();
        } else if (event->type() == QEvent::FocusOut) {
            m_byMouse = false;
        }
        return false;
    }

private:
    void selectDefault() {
        if (m_edit->text() == m_name)
            m_edit->selectAll();
    }

    QLineEdit *m_edit;
    QString m_name;
    bool m_byMouse = false;
};

} // namespace

ItogPanel::ItogPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ItogPnl"));
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFont(Look::font("MS Sans Serif", 11));
    setAccessibleName(QStringLiteral("Итог"));

    edName = field(this, "edName", Field::Quantity.label, 60);
    edName->setText(LabInputs().name);
    new SelectDefaultName(edName, LabInputs().name);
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

    lbNameProblem = output(this, "lbNameProblem", Field::Quantity.label);
    Look::setTextColor(lbNameProblem, Look::Maroon);
    lbNameProblem->hide();
    lbTotal = output(this, "lbTotal", Field::TotalError.label);
    lbRelative = output(this, "lbRelative", Field::RelativePercent.label);
    lbFinal = output(this, "lbFinal", Field::Final.label);
    lbFinal->setFont(Look::font("MS Sans Serif", 19));
    SolutionMemo = named(new QPlainTextEdit(this), "SolutionMemo");
    SolutionMemo->setAccessibleName(Field::Solution.label);
    SolutionMemo->setReadOnly(true);
    // Reached by Tab, it shows a caret and lets the keys select and copy, as the mouse does.
    SolutionMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    SolutionMemo->setTabChangesFocus(true);
    SolutionMemo->setFrameShape(QFrame::NoFrame);
    SolutionMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Look::setTextColor(SolutionMemo, Look::Navy);
    Look::setBackground(SolutionMemo, QPalette::Base, Look::WindowColor);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(labelFor(this, Field::Quantity.label, edName), 0, 0);
    fieldRow(grid, 0, {edName, labelFor(this, Field::Unit.label, edUnit), edUnit});
    grid->addWidget(rbInstrument, 1, 0);
    fieldRow(grid, 1, {edInstrument});
    grid->addWidget(rbClass, 2, 0);
    fieldRow(grid, 2, {edClass, labelFor(this, Field::RangeLimit.label, edLimit), edLimit});
    grid->addWidget(labelFor(this, Field::StudentName.label, edStudent), 3, 0);
    fieldRow(grid, 3, {edStudent, labelFor(this, Field::Group.label, edGroup), edGroup});
    grid->setColumnStretch(1, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    column->addLayout(grid);
    column->addWidget(lbNameProblem);
    column->addWidget(lbTotal);
    column->addWidget(lbRelative);
    column->addWidget(lbFinal);
    column->addWidget(SolutionMemo, 1);
    // Inside the final line, which has no layout: a child shown where there is one would lay
    // the whole panel out again.
    m_announcer = new Announcer(lbFinal);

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
    // Without a calculation this costs nothing, and every field has its description before
    // the panel first opens.
    compute(false);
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

void ItogPanel::setInputs(const LabInputs &in) {
    edName->setText(in.name);
    edUnit->setText(in.unit);
    (in.instrument.form == InstrumentInput::Direct ? rbInstrument : rbClass)->setChecked(true);
    edInstrument->setText(in.instrument.error);
    edClass->setText(in.instrument.accuracyClass);
    edLimit->setText(in.instrument.limit);
    edStudent->setText(in.student);
    edGroup->setText(in.group);
}

void ItogPanel::setNameProblem(const QString &problem) {
    if (lbNameProblem->text() == problem)
        return;
    lbNameProblem->setText(problem);
    lbNameProblem->setVisible(!problem.isEmpty());
    edName->setAccessibleDescription(problem.isEmpty() ? m_statement : problem);
    if (!problem.isEmpty() && !isHidden())
        m_announcer->announce(problem);
}

void ItogPanel::setCalculation(const Calculation &calculation, int probabilityItem) {
    m_calculation = calculation;
    m_probabilityItem = probabilityItem;
    refresh();
}

bool ItogPanel::event(QEvent *event) {
    // Sent when the panel is opened or closed, whether or not the window is shown yet.
    if (event->type() == QEvent::ShowToParent && m_stale) {
        compute(false);
    } else if (event->type() == QEvent::HideToParent && m_announcer) {
        // Reopened, the panel's focused field reads the result out: the last announcement
        // stays unsaid.
        m_announcer->hide();
    }
    return QFrame::event(event);
}

void ItogPanel::refresh() {
    if (isHidden()) {
        m_stale = true;
        return;
    }
    compute(true);
}

void ItogPanel::compute(bool announce) {
    m_stale = false;
    // The panel follows every keystroke, so an input that does not read yet is said here, in
    // the place of the result, rather than in a box that would interrupt the typing. It is
    // quoted as the box quotes it.
    try {
        m_result = LabResultOf(m_calculation, inputs());
        m_error.clear();
    } catch (const EMireloError &e) {
        m_result = LabResult();
        m_error = WithFullStop(ShownMessage(e));
    }
    if (!m_error.isEmpty() || !m_result.available) {
        lbTotal->setText(m_error.isEmpty()
                             ? m_result.missing
                             : Field::InstrumentError.label + QStringLiteral(": ") + m_error);
        lbRelative->clear();
        showFinalLine(QString());
        SolutionMemo->clear();
        describe(lbTotal->text(), announce);
        return;
    }
    lbTotal->setText(QStringLiteral("Δx = ") + m_result.totalText + QStringLiteral(" (") +
                     m_result.ruleText + u')');
    lbRelative->setText(QStringLiteral("ε = ") + m_result.relative.text);
    showFinalLine(m_result.finalLine);
    SolutionMemo->setPlainText(m_result.solution.join(u'\n'));
    describe(lbFinal->accessibleDescription() + QStringLiteral(": ") + m_result.finalLine,
             announce);
}

void ItogPanel::showFinalLine(const QString &text) {
    if (lbFinal->text() == text)
        return;
    // The label tells assistive technology of its new name itself.
    lbFinal->setText(text);
    emit finalLineChanged(text);
}

void ItogPanel::describe(const QString &statement, bool announce) {
    if (statement == m_statement)
        return;
    m_statement = statement;
    // A field's description, not its placeholder, is what a screen reader reads after its
    // name and value.
    for (QWidget *field : tabChain()) {
        if (field != SolutionMemo && !(field == edName && lbNameProblem->isVisibleTo(this)))
            field->setAccessibleDescription(statement);
    }
    if (announce)
        m_announcer->announce(statement);
}
