#pragma once
// What the window tells assistive technology, as a screen reader's bridge would receive it.
// The offscreen platform has no bridge and so never turns accessibility on; the recorder
// turns it on and takes the bridge's place.

#include <QAccessible>
#include <QList>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

class AccessibilityEvents {
public:
    struct Event {
        QObject *object;
        QAccessible::Event type;
        int child;
        // For a description change, the description it announced.
        QString description;
        // For an object shown, its name then.
        QString name;
    };

    AccessibilityEvents() {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QAccessible::installUpdateHandler(&AccessibilityEvents::record);
    }
    ~AccessibilityEvents() {
        QAccessible::installUpdateHandler(nullptr);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    }
    AccessibilityEvents(const AccessibilityEvents &) = delete;
    AccessibilityEvents &operator=(const AccessibilityEvents &) = delete;

    static QList<Event> &events() {
        static QList<Event> seen;
        return seen;
    }
    // The children of `object` named in events of `type` (-1 for the object itself).
    static QList<int> children(QObject *object, QAccessible::Event type) {
        QList<int> found;
        for (const Event &event : events()) {
            if (event.object == object && event.type == type)
                found << event.child;
        }
        return found;
    }

private:
    static void record(QAccessibleEvent *event) {
        QString description;
        QString name;
        if (event->type() == QAccessible::DescriptionChanged)
            description = event->accessibleInterface()->text(QAccessible::Description);
        if (event->type() == QAccessible::ObjectShow)
            name = event->accessibleInterface()->text(QAccessible::Name);
        events().append({event->object(), event->type(), event->child(), description, name});
    }
};
