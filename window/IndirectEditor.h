#pragma once
// One indirect quantity of the work, as the panel «Работа» edits it: its formula, checked as
// it is typed, and its unit; under them what calc/IndirectResult.h makes of them with the
// work's quantities, the final line and the worked solution, as «Итог» shows a measured one.
//
// A formula that does not read says why under the field, and the character it names is
// underlined in red in the field itself (its number is in the message), while the text, the
// cursor and the selection stay as typed. Every field carries the message or the final line
// as its description; a new final line, or what stops it, is announced while the editor is
// shown.
//
// The editor holds a copy of the work; whoever owns the work gives it every change of a
// quantity the formula may use (setWork) and takes the formula and unit back on edited().

#include "calc/IndirectResult.h"
#include "calc/Work.h"

#include <QFrame>

#include <optional>

class Announcer;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class IndirectEditor : public QFrame {
    Q_OBJECT
public:
    explicit IndirectEditor(QWidget *parent = nullptr);

    QLineEdit *edFormula = nullptr;
    QLabel *lbFormulaProblem = nullptr;
    QLineEdit *edIndirectUnit = nullptr;
    QLabel *lbIndirectFinal = nullptr;
    QPlainTextEdit *IndirectSolution = nullptr;

    // The work and which of its indirect quantities to show (an index of work.indirect); with
    // no such quantity the fields are emptied and take no input. The fields keep what is
    // typed in them when they already hold the quantity's texts.
    void setWork(const Work &work, qsizetype index);
    qsizetype index() const { return m_index; }
    // The formula and unit as the fields hold them.
    IndirectQuantity quantity() const;

    // What the formula as typed lacks, or nothing when it reads; then result() is its result.
    const std::optional<FormulaProblem> &problem() const { return m_problem; }
    const IndirectResult &result() const { return m_result; }
    // The problem's message, the final line, or what stops the result.
    const QString &statement() const { return m_statement; }

    // The fields in the order Tab visits them.
    QList<QWidget *> tabChain() const;

signals:
    // The user changed the formula or the unit; quantity() holds them.
    void edited();
    void finalLineChanged(const QString &line);

protected:
    bool event(QEvent *event) override;

private:
    void refresh();
    void compute(bool announce);
    void markProblem();
    void describe(const QString &statement, bool announce);

    Work m_work;
    qsizetype m_index = -1;
    bool m_filling = false;
    bool m_stale = false;
    std::optional<FormulaProblem> m_problem;
    IndirectResult m_result;
    QString m_statement;
    Announcer *m_announcer = nullptr;
};
