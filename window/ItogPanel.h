#pragma once
// The panel "Итог": the inputs of the lab result (the quantity's name and unit, the
// instrument error given directly or by class and limit, the student and group) and what
// calc/LabResult.h makes of them with the last calculation: the total error, ε, the final
// line and the worked solution. Every change of a field or of the calculation shows at once.

#include "calc/Calculation.h"
#include "calc/LabResult.h"

#include <QFrame>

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
    QLabel *lbTotal = nullptr;
    QLabel *lbRelative = nullptr;
    QLabel *lbFinal = nullptr;
    QPlainTextEdit *SolutionMemo = nullptr;

    // The last calculation the window showed, with the probability item it used; a default
    // Calculation means none.
    void setCalculation(const Calculation &calculation, int probabilityItem);
    LabInputs inputs() const;
    // The result shown now; `available` is false while there is none to show, `error` holds
    // the message when an input does not read.
    const LabResult &result() const { return m_result; }
    const QString &error() const { return m_error; }

    // The fields in the order Tab visits them.
    QList<QWidget *> tabChain() const;

signals:
    void finalLineChanged(const QString &line);

private:
    void refresh();
    void showFinalLine(const QString &text);

    Calculation m_calculation;
    int m_probabilityItem = 0;
    LabResult m_result;
    QString m_error;
};
