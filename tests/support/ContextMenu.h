#pragma once
// A context menu opened as a right click opens it: through the window system, which turns the
// click into a context menu request for the widget under it.

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The menu `source` in `window` shows, or nullptr when none opens within two seconds.
inline QMenu *openContextMenu(QWidget *window, QWidget *source) {
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                      source->mapTo(window, source->rect().center()));
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); },
            2000))
        return nullptr;
    return menu;
}
