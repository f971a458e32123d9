/*
 * Edits one indirect quantity held in a private copy of a work and shows what its formula yields.
 * Typing in the formula or unit field writes the texts back into that copy, recomputes and emits
 * edited(), while setWork() replaces the copy and the index with m_filling set, so its own setText
 * calls are not taken for typing. refresh() computes at once only while the editor is shown;
 * hidden, it sets m_stale, and event() computes on ShowToParent. compute() checks the formula,
 * builds the result, underlines the named character through an input method event and passes the
 * statement to describe(), which sets the descriptions and may announce it.
 */
#include "window/IndirectEditor.h"

#include "calc/Fields.h"
#include "widgets/Announcer.h"
#include "widgets/Look.h"
#include "window/PanelFields.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace PanelFields;

IndirectEditor::IndirectEditor(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("IndirectEditor"));
    setAccessibleName(QStringLiteral("Косвенная величина"));

    edFormula = field(this, "edFormula", Field::IndirectFormula.label);
    edFormula->setPlaceholderText(QStringLiteral("ρ = 4*m/(π*D^2*h)"));
    edFormula->setMaxLength(MaxFormulaLength);
    lbFormulaProblem = output(this, "lbFormulaProblem", Field::IndirectFormula.label, Look::Maroon);
    // Named apart from «Итог»'s unit field, which a screen reader finds by the same label.
    edIndirectUnit =
        field(this, "edIndirectUnit", Field::Unit.label + QStringLiteral(" косвенной величины"));
    edIndirectUnit->setFixedWidth(80);
    lbIndirectFinal = output(this, "lbIndirectFinal", Field::Final.label, Look::Navy);
    lbIndirectFinal->setFont(Look::font("MS Sans Serif", 19));
    IndirectSolution = new QPlainTextEdit(this);
    IndirectSolution->setObjectName(QStringLiteral("IndirectSolution"));
    IndirectSolution->setAccessibleName(Field::Solution.label);
    IndirectSolution->setReadOnly(true);
    IndirectSolution->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                              Qt::TextSelectableByKeyboard);
    IndirectSolution->setTabChangesFocus(true);
    IndirectSolution->setFrameShape(QFrame::NoFrame);
    IndirectSolution->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Look::setTextColor(IndirectSolution, Look::Navy);
    Look::setBackground(IndirectSolution, QPalette::Base, Look::WindowColor);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(labelFor(this, Field::IndirectFormula.label, edFormula), 0, 0);
    grid->addWidget(edFormula, 0, 1);
    grid->addWidget(lbFormulaProblem, 1, 1);
    grid->addWidget(labelFor(this, Field::Unit.label, edIndirectUnit), 2, 0);
    grid->addWidget(edIndirectUnit, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(grid);
    column->addWidget(lbIndirectFinal);
    column->addWidget(IndirectSolution, 1);
    m_announcer = new Announcer(lbIndirectFinal);

    // Both fields share this handler. The quantity is stored in the copy before refresh(), so the
    // result is computed from the text just typed; with no quantity shown (index -1) nothing is
    // stored or emitted.
    const auto typed = [this] {
        if (m_filling || m_index < 0)
            return;
        m_work.indirect[m_index] = quantity();
        refresh();
        emit edited();
    };
    connect(edFormula, &QLineEdit::textChanged, this, typed);
    connect(edIndirectUnit, &QLineEdit::textChanged, this, typed);
    // Starts with no quantity: the fields stay empty and disabled, and one pass of refresh() runs
    // before any work is given.
    setWork(Work(), -1);
}

QList<QWidget *> IndirectEditor::tabChain() const {
    return {edFormula, edIndirectUnit, IndirectSolution};
}

IndirectQuantity IndirectEditor::quantity() const {
    return {edFormula->text(), edIndirectUnit->text()};
}

void IndirectEditor::setWork(const Work &work, qsizetype index) {
    m_work = work;
    // An index outside work.indirect, such as 3 with two quantities, or any negative one, becomes
    // -1.
    m_index = index >= 0 && index < m_work.indirect.size() ? index : -1;
    const IndirectQuantity shown = m_index >= 0 ? m_work.indirect.at(m_index) : IndirectQuantity();
    {
        // Setting a text moves the cursor to its end: a field that holds it already is left
        // as the user has it.
        const bool wasFilling = std::exchange(m_filling, true);
        if (edFormula->text() != shown.formula)
            edFormula->setText(shown.formula);
        if (edIndirectUnit->text() != shown.unit)
            edIndirectUnit->setText(shown.unit);
        m_filling = wasFilling;
    }
    edFormula->setEnabled(m_index >= 0);
    edIndirectUnit->setEnabled(m_index >= 0);
    refresh();
}

bool IndirectEditor::event(QEvent *event) {
    // A compute deferred while hidden runs unannounced on reopening; on hiding, the last
    // announcement is withdrawn.
    if (event->type() == QEvent::ShowToParent && m_stale)
        compute(false);
    else if (event->type() == QEvent::HideToParent && m_announcer)
        m_announcer->hide();
    return QFrame::event(event);
}

void IndirectEditor::refresh() {
    if (isHidden()) {
        m_stale = true;
        return;
    }
    compute(true);
}

void IndirectEditor::compute(bool announce) {
    m_stale = false;
    // Problem and result are cleared first, so a shown value never outlives the formula it came
    // from.
    m_problem.reset();
    m_result = IndirectResult();
    QString statement;
    QString finalLine;
    QString solution;
    if (m_index >= 0) {
        const IndirectQuantity indirect = m_work.indirect.at(m_index);
        m_problem = CheckFormula(m_work, indirect.formula);
        if (m_problem) {
            statement = m_problem->message;
        } else {
            m_result = IndirectResultOf(m_work, indirect);
            // Without a reached result, the line under the fields carries the message telling why.
            finalLine = m_result.reached ? m_result.finalLine : m_result.message;
            solution = m_result.solution.join(u'\n');
            statement = m_result.reached ? lbIndirectFinal->accessibleDescription() +
                                               QStringLiteral(": ") + m_result.finalLine
                                         : m_result.message;
        }
    }
    lbFormulaProblem->setText(m_problem ? m_problem->message : QString());
    lbFormulaProblem->setVisible(m_problem.has_value());
    markProblem();
    // finalLineChanged is emitted only when the text really changes, not on every keystroke that
    // leaves it as it was.
    if (lbIndirectFinal->text() != finalLine) {
        lbIndirectFinal->setText(finalLine);
        emit finalLineChanged(finalLine);
    }
    // setPlainText would drop the reader's selection and scroll position, so it runs only when the
    // solution differs.
    if (IndirectSolution->toPlainText() != solution)
        IndirectSolution->setPlainText(solution);
    // A formula half typed has a new problem at nearly every key: said at each, it would
    // drown the typing's echo. The field's description holds it, the result is announced.
    describe(statement, announce && !m_problem);
}

// A line edit draws the formats of an input method's event over its text without taking them
// into the text, the cursor or the undo history; their start counts from the cursor.
void IndirectEditor::markProblem() {
    QList<QInputMethodEvent::Attribute> marks;
    const qsizetype length = edFormula->text().size();
    if (m_problem && length > 0) {
        // A formula that stops at its end ("не хватает «)»") names the place after its last
        // character: the last one is marked.
        const int at = std::clamp(m_problem->position - 1, 0, static_cast<int>(length) - 1);
        QTextCharFormat mark;
        mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.setUnderlineColor(Qt::red);
        mark.setForeground(Qt::red);
        // The attribute's start is relative to the cursor: with the cursor at 4 and the mark at 1,
        // the start is -3.
        marks << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                              at - edFormula->cursorPosition(), 1, mark);
    }
    // Sent with an empty list too, so a mark left from the previous problem is wiped once the
    // formula reads.
    QInputMethodEvent marking(QString(), marks);
    QCoreApplication::sendEvent(edFormula, &marking);
}

void IndirectEditor::describe(const QString &statement, bool announce) {
    // An unchanged statement is neither set again nor announced a second time.
    if (statement == m_statement)
        return;
    m_statement = statement;
    for (QWidget *widget : tabChain()) {
        // The solution view keeps its own description; only the input fields carry the statement.
        if (widget != IndirectSolution)
            widget->setAccessibleDescription(statement);
    }
    if (announce)
        m_announcer->announce(statement);
}
