/*
 * Gives a hidden, zero-sized widget a notification role for assistive technology, with its last
 * announced text as its name. A factory installed on first construction supplies that interface.
 * Each announce stores the text and then hides and shows the widget, so it is spoken again.
 */
#include "widgets/Announcer.h"

#include <QAccessibleWidget>

namespace {

class AccessibleAnnouncer : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncer(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<Announcer *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *announcerFactory(const QString &className, QObject *object) {
    // Any other class gets nullptr, which leaves it to the other factories.
    if (className == QLatin1String("Announcer") && object->isWidgetType())
        return new AccessibleAnnouncer(static_cast<Announcer *>(object));
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget *parent) : QWidget(parent) {
    // The static initialiser runs once, so the factory is installed on the first construction
    // only.
    static const bool installed = [] {
        QAccessible::installFactory(announcerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    hide();
}

void Announcer::announce(const QString &text) {
    if (text.isEmpty())
        return;
    m_text = text;
    // Showing is what is spoken: a notification already shown is hidden first.
    hide();
    show();
}
