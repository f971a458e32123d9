// TMainForm's wiring: which event runs which handler. Every handler runs through the error
// box's guard, so no exception unwinds through Qt. A command that reads or changes the table
// first commits the reading being typed, as Enter would: the reading the user sees is the one
// used. Flat buttons take no focus, so without this the cell editor would stay open.

#include "window/UInaccur.h"

#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/LinkLabel.h"
#include "widgets/ValueList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

void TMainForm::connectHandlers() {
    const auto wire = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, sender, handler] {
            ErrorBox::guard(this, [&] { (this->*handler)(sender); });
        });
    };
    const auto wireTableCommand = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, sender, handler] {
            ErrorBox::guard(this, [&] {
                DatGrid->submitEdit();
                (this->*handler)(sender);
            });
        });
    };
    wireTableCommand(Step1, &QAction::triggered, &TMainForm::Step1Execute);
    wireTableCommand(Step2, &QAction::triggered, &TMainForm::Step2Execute);
    wireTableCommand(Step3, &QAction::triggered, &TMainForm::Step3Execute);
    wireTableCommand(Help, &QAction::triggered, &TMainForm::HelpExecute);
    wireTableCommand(bbAbout, &QToolButton::clicked, &TMainForm::bbAboutClick);
    wireTableCommand(Itog, &QAction::triggered, &TMainForm::ItogExecute);
    wireTableCommand(bbUpdate, &QToolButton::clicked, &TMainForm::bbUpdateClick);
    wire(bbClose, &QToolButton::clicked, &TMainForm::bbCloseClick);
    // Picking an item from the list or with the arrow keys changes the text too, so this one
    // signal runs the handler once for every change, whatever made it.
    wireTableCommand(Proba, &QComboBox::editTextChanged, &TMainForm::ProbaChange);
    // The mode follows the box however its state changed: a click, the space bar, an
    // accessibility action or setChecked. `clicked` misses the last two.
    wireTableCommand(demoCheck, &QCheckBox::toggled, &TMainForm::demoCheckClick);
    wire(URL, &LinkLabel::mouseEntered, &TMainForm::URLMouseEnter);
    wire(URL, &LinkLabel::mouseLeft, &TMainForm::URLMouseLeave);
    wire(URL, &LinkLabel::clicked, &TMainForm::URLClick);
    ResList->setDrawCellHandler(
        [this](QPainter *canvas, int col, int row, const QStyleOptionViewItem &cell) {
            ErrorBox::guard(this, [&] { ResListDrawCell(ResList, canvas, col, row, cell); });
        });
    connectGridHandlers();
}

void TMainForm::connectGridHandlers() {
    DatGrid->setKeyPressHandler([this](QObject *sender, QChar &key) {
        ErrorBox::guard(this, [&] { DatGridKeyPress(sender, key); });
    });
    DatGrid->setDrawCellHandler(
        [this](QPainter *canvas, int col, int row, const QStyleOptionViewItem &cell) {
            ErrorBox::guard(this, [&] { DatGridDrawCell(DatGrid, canvas, col, row, cell); });
        });
}
