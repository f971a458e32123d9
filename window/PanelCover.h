#pragma once
// The panels that lie over the result area («Итог», «Работа») and the help documents: only
// one is shown at a time, and the result panel they cover is hidden meanwhile.

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

// Hides a panel whenever another panel or a document is shown in its place, however it was
// opened.
class HideWhenShown : public QObject {
public:
    HideWhenShown(QWidget *watched, QWidget *hidden) : QObject(hidden), m_hidden(hidden) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            m_hidden->hide();
        return false;
    }

private:
    QWidget *m_hidden;
};

// Hides the result panel while a panel lies over it: Tab never lands on a control nobody sees,
// a screen reader finds none there, and nothing is painted under the panel.
class HiddenWhileCovered : public QObject {
public:
    HiddenWhileCovered(QWidget *covered, std::initializer_list<QWidget *> panels)
        : QObject(covered), m_covered(covered), m_panels(panels) {
        for (QWidget *panel : m_panels)
            panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        // Sent on every show() and hide(), whether or not the window is shown yet.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            const bool open = std::any_of(m_panels.cbegin(), m_panels.cend(),
                                          [](const QWidget *panel) { return !panel->isHidden(); });
            if (m_covered->isHidden() != open)
                m_covered->setVisible(!open);
        }
        return false;
    }

private:
    QWidget *m_covered;
    QList<QWidget *> m_panels;
};
