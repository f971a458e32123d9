#include "widgets/LinkLabel.h"

#include <QMouseEvent>

void LinkLabel::enterEvent(QEnterEvent *event) {
    QLabel::enterEvent(event);
    if (m_hovered)
        return;
    m_hovered = true;
    emit mouseEntered();
}

void LinkLabel::leaveEvent(QEvent *event) {
    QLabel::leaveEvent(event);
    reportLeave();
}

void LinkLabel::hideEvent(QHideEvent *event) {
    QLabel::hideEvent(event);
    // A hidden label gets no leave event of its own.
    reportLeave();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::reportLeave() {
    if (!m_hovered)
        return;
    m_hovered = false;
    emit mouseLeft();
}
