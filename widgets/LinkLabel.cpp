/*
 * Makes the label a pressable link to assistive technology and turns Qt's enter, leave, hide and
 * release events into the label's signals. A factory, installed by the first constructor, gives
 * each LinkLabel an AccessibleLink whose press action calls activate(). m_hovered keeps the
 * signals paired: enter emits only from false, and reportLeave, reached from both leave and hide,
 * emits only from true.
 */
#include "widgets/LinkLabel.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(LinkLabel *label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        // Without an accessible name set on the widget, the label's own text names the link.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<LinkLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == pressAction())
            static_cast<LinkLabel *>(widget())->activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *linkFactory(const QString &className, QObject *object) {
    // Any other class gets nullptr, which lets Qt go on to its other factories.
    if (className == QLatin1String("LinkLabel") && object->isWidgetType())
        return new AccessibleLink(static_cast<LinkLabel *>(object));
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(parent) {
    // Before the text: with a screen reader listening, setting it already asks for the
    // label's interface, which then stays.
    static const bool installed = [] {
        // The static initializer runs once per process, so however many labels are built, the
        // factory is installed once.
        QAccessible::installFactory(linkFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setText(text);
}

void LinkLabel::enterEvent(QEnterEvent *event) {
    QLabel::enterEvent(event);
    // A second enter with no leave between emits nothing.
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
    // Only a left release still inside the label clicks, so moving off before releasing cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LinkLabel::reportLeave() {
    if (!m_hovered)
        return;
    m_hovered = false;
    emit mouseLeft();
}
