// Feeds readings to the real window and prints what it shows, for calc_reference.py.
// Input, one case a line: the probability item, then the readings separated by spaces.
// Output, one line a case: "OK|" and the six result values, the deviations and the caption,
// separated by "|"; or "ERR|" and the error's message.

#include "table/MeasurementGrid.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TMainForm form;
    const char *keys[] = {
        "Среднее арифметическое  <x>", "Коэффициент Стьюдента  t",  "Дисперсия  S",
        "Абcолютная погрешность",      "Относительная погрешность", "Результат"};
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        int item = 0;
        fields >> item;
        std::vector<std::string> readings;
        for (std::string text; fields >> text;)
            readings.push_back(text);
        {
            // Selecting the item would calculate the previous case's table.
            const QSignalBlocker quiet(form.Proba);
            form.Proba->setCurrentIndex(item);
        }
        const int n = static_cast<int>(readings.size());
        form.DatGrid->setRowCount(n + 1);
        for (int r = 1; r <= n; ++r)
            form.DatGrid->setCells(1, r, QString::fromStdString(readings[std::size_t(r - 1)]));
        try {
            form.Step3Execute(nullptr);
            std::cout << "OK";
            for (const char *key : keys)
                std::cout << '|' << form.ResList->Values(QString::fromUtf8(key)).toStdString();
            for (int r = 1; r <= n; ++r)
                std::cout << '|' << form.DatGrid->Cells(2, r).toStdString();
            std::cout << '|' << form.LbResult->text().toStdString() << '\n';
        } catch (const std::exception &e) {
            std::cout << "ERR|" << e.what() << '\n';
        }
    }
    return 0;
}
