// TMainForm's own handlers: creation, show, resize, close, the link label, the result list's
// cell drawing and the snapshot.

#include "window/UInaccur.h"

#include "report/ReportFiles.h"
#include "table/CellPainter.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/LinkLabel.h"
#include "widgets/Look.h"
#include "widgets/ValueList.h"
#include "window/ItogPanel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

void TMainForm::FormCreate(QObject *) {
    FillGrid();
    const QColor windowColor = BasePnl->palette().color(QPalette::Window);
    DatGrid->store()->setFixedColor(windowColor);
    ResList->setFixedColor(windowColor);
    ClearList();
    // A new window's work: one measured quantity, named as «Итог» names it.
    m_work.quantities = {Quantity{}};
    m_work.quantities.first().name = ItogPnl->inputs().name;
    m_currentQuantity = 0;
    connectWorkSignals();
}

void TMainForm::FormShow(QObject *) {
    DatGrid->setFocus();
    FStydent = Stydent();
}

void TMainForm::showEvent(QShowEvent *event) {
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        // Centred by its outer size; move() places the frame.
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - OuterSize.width()) / 2,
                 area.y() + (area.height() - OuterSize.height()) / 2);
        }
    }
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ErrorBox::guard(this, [this] { FormShow(this); });
}

// A resize only re-fits the table's columns: the readings and results stay.
void TMainForm::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    ErrorBox::guard(this, [this] { FitGridColumns(); });
}

void TMainForm::bbCloseClick(QObject *) {
    close();
}

void TMainForm::URLMouseEnter(QObject *) {
    Look::setTextColor(URL, Qt::blue);
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
}

void TMainForm::URLMouseLeave(QObject *) {
    Look::setTextColor(URL, Look::Maroon);
    QApplication::restoreOverrideCursor();
}

void TMainForm::URLClick(QObject *) {
    const QUrl address(QStringLiteral(MIRELO_URL));
    if (address.scheme() == u"http" || address.scheme() == u"https")
        QDesktopServices::openUrl(address);
}

void TMainForm::ResListDrawCell(QObject *, QPainter *Canvas, int ACol, int ARow,
                                const QStyleOptionViewItem &Cell) {
    if (ResList->isActiveControl() || !(Cell.state & QStyle::State_Selected))
        return;
    RedrawCellText(Canvas, Cell.rect, Cell.font, ResList->Color(), ResList->FontColor(),
                   ResList->Cells(ACol, ARow));
}

void TMainForm::saveSnapshot(const QString &path) {
    WritePng(grab().toImage(), path);
}

void TMainForm::keepCommandsInside() {
    // The bottom bar places its buttons at fixed positions and the caption grows with its
    // text; the layout knows neither, so it would let the window hide them.
    constexpr int margin = 8;
    const int buttons = bbItog->geometry().right() + 1;
    const int caption = RxSplitter2->sizes().value(0) + RxSplitter2->handleWidth() +
                        ToolPnl->layout()->contentsMargins().left() + LbResult->sizeHint().width();
    setMinimumWidth(std::max(buttons, caption) + margin);
}
