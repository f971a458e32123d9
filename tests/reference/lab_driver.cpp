// Types each case into the real window and its panel "Итог" and prints what the panel shows,
// for calc_reference.py --lab. Input, one case a line, separated by tabs: the probability
// item, the instrument form (0 directly, 1 class and limit), the first and second instrument
// texts, the name, the unit, then the readings separated by spaces. Output, one line a case:
// "OK|" with the total error, ε and the final line; "ERR|" and the message the panel shows
// for an input that does not read; or "NONE" while there is no result to show. A final
// line is checked once more through the work file: the same quantity written to a work and
// read back must give the panel's line, else the case prints "FILE|" and the file's line.

#include "calc/Work.h"
#include "calc/WorkFile.h"
#include "table/MeasurementGrid.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <iostream>
#include <string>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TMainForm form;
    // The panel computes while it is open, as it is for the user who reads it.
    form.ItogExecute(nullptr);
    ItogPanel *panel = form.ItogPnl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList fields = QString::fromStdString(line).split(u'\t');
        if (fields.size() < 7)
            return 2;
        const QStringList readings = fields[6].split(u' ', Qt::SkipEmptyParts);
        form.ClearList();
        {
            const QSignalBlocker quiet(form.Proba);
            form.Proba->setCurrentIndex(fields[0].toInt());
        }
        (fields[1] == u"0" ? panel->rbInstrument : panel->rbClass)->setChecked(true);
        (fields[1] == u"0" ? panel->edInstrument : panel->edClass)->setText(fields[2]);
        panel->edLimit->setText(fields[3]);
        if (fields[1] != u"0")
            panel->edInstrument->clear();
        else
            panel->edClass->clear();
        panel->edName->setText(fields[4]);
        panel->edUnit->setText(fields[5]);
        const int n = static_cast<int>(readings.size());
        form.DatGrid->setRowCount(n + 1);
        for (int r = 1; r <= n; ++r)
            form.DatGrid->setCells(1, r, readings[r - 1]);
        try {
            form.Step3Execute(nullptr);
        } catch (const std::exception &) {
            // The window's error box would show it; the panel keeps what the run reached.
        }
        Work work;
        work.probabilityItem = fields[0].toInt();
        Quantity quantity;
        quantity.name = fields[4];
        quantity.unit = fields[5];
        quantity.readings = readings;
        quantity.instrument = panel->inputs().instrument;
        work.quantities << quantity;
        const Work read =
            WorkFromJson(WorkToJson(work), QStringLiteral("case.mirelo"), WorkReading::AsTyped);
        const QuantityLine fromFile = QuantityFinalLine(read, read.quantities.first());
        if (!panel->error().isEmpty())
            std::cout << "ERR|" << panel->error().toStdString() << '\n';
        else if (panel->result().available && fromFile.text != panel->lbFinal->text())
            std::cout << "FILE|" << fromFile.text.toStdString() << '\n';
        else if (!panel->result().available)
            std::cout << "NONE\n";
        else
            std::cout << "OK|" << panel->result().totalText.toStdString() << '|'
                      << (panel->result().relative.defined ? panel->result().relative.text
                                                           : QString())
                             .toStdString()
                      << '|' << panel->lbFinal->text().toStdString() << '\n';
    }
    return 0;
}
