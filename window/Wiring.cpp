// TMainForm's wiring: which event runs which handler. Every handler runs through the error
// box's guard, so no exception unwinds through Qt.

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
    wire(Step1, &QAction::triggered, &TMainForm::Step1Execute);
    wire(Step2, &QAction::triggered, &TMainForm::Step2Execute);
    wire(Step3, &QAction::triggered, &TMainForm::Step3Execute);
    wire(Help, &QAction::triggered, &TMainForm::HelpExecute);
    wire(bbAbout, &QToolButton::clicked, &TMainForm::bbAboutClick);
    wire(bbUpdate, &QToolButton::clicked, &TMainForm::bbUpdateClick);
    wire(bbClose, &QToolButton::clicked, &TMainForm::bbCloseClick);
    // Picking an item from the list or with the arrow keys changes the text too, so this one
    // signal runs the handler once for every change, whatever made it.
    wire(Proba, &QComboBox::editTextChanged, &TMainForm::ProbaChange);
    wire(demoCheck, &QCheckBox::clicked, &TMainForm::demoCheckClick);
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
