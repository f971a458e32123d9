#pragma once
// The panel "Итог": the inputs of the lab result (the quantity's name and unit, the
// instrument error given directly or by class and limit, the student and group) and what
// calc/LabResult.h makes of them with the last calculation: the total error, ε, the final
// line and the worked solution. While the panel is open every change of a field or of the
// calculation shows at once; a hidden panel only keeps the calculation and computes when it
// opens. The exports compute their own lab result from inputs().

#include "calc/Calculation.h"
#include "calc/LabResult.h"

#include <QFrame>

class Announcer;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

class ItogPanel : public QFrame {
    Q_OBJECT
public:
    explicit ItogPanel(QWidget *parent = nullptr);

    QLineEdit *edName = nullptr;
    QLineEdit *edUnit = nullptr;
    QRadioButton *rbInstrument = nullptr;
    QRadioButton *rbClass = nullptr;
    QLineEdit *edInstrument = nullptr;
    QLineEdit *edClass = nullptr;
    QLineEdit *edLimit = nullptr;
    QLineEdit *edStudent = nullptr;
    QLineEdit *edGroup = nullptr;
    // What is wrong with the name typed, hidden while nothing is.
    QLabel *lbNameProblem = nullptr;
    QLabel *lbTotal = nullptr;
    QLabel *lbRelative = nullptr;
    QLabel *lbFinal = nullptr;
    QPlainTextEdit *SolutionMemo = nullptr;

    // The last calculation the window showed, with the probability item it used; a default
    // Calculation means none.
    void setCalculation(const Calculation &calculation, int probabilityItem);
    LabInputs inputs() const;
    // Fills the fields from `inputs` (the probability item is the window's, not set here).
    void setInputs(const LabInputs &inputs);
    // Shows `problem` under the fields (and announces it while the panel is open); empty hides it.
    void setNameProblem(const QString &problem);
    // The result the open panel shows; `available` is false while there is none to show,
    // `error` holds the message when an input does not read. A panel never opened has none.
    const LabResult &result() const { return m_result; }
    const QString &error() const { return m_error; }
    // What the panel says of the result: the final line, or the message in its place. Every
    // field carries it as its description, so a screen reader reads it with each field; a
    // change while the panel is open is announced.
    const QString &statement() const { return m_statement; }

    // The fields in the order Tab visits them.
    QList<QWidget *> tabChain() const;

signals:
    void finalLineChanged(const QString &line);

protected:
    bool event(QEvent *event) override;

private:
    // Computes now when the panel is open, else when it opens.
    void refresh();
    void compute(bool announce);
    void showFinalLine(const QString &text);
    void describe(const QString &statement, bool announce);

    Calculation m_calculation;
    int m_probabilityItem = 0;
    bool m_stale = false;
    LabResult m_result;
    QString m_error;
    QString m_statement;
    Announcer *m_announcer = nullptr;
};
