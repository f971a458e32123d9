/*
 * Forwards enter, leave and release events to QLabel first, then emits its signals; a click needs
 * a left-button release inside the label's own rectangle.
 */
#include "ui/LinkLabel.h"

#include <QMouseEvent>

void LinkLabel::enterEvent(QEnterEvent *event) {
    QLabel::enterEvent(event);
    emit mouseEntered();
}

void LinkLabel::leaveEvent(QEvent *event) {
    QLabel::leaveEvent(event);
    emit mouseLeft();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
