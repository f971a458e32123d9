#pragma once
// Says a short text to a screen reader once, wherever the keyboard is. To assistive technology
// it is a notification, which screen readers speak as it shows (Orca does whatever has the
// focus); Qt 6.4 has no announcement of its own, and a name or description change is spoken
// only for the focused control. It takes no room, no focus and no mouse.

#include <QWidget>

class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget *parent = nullptr);

    // The notification shows with `text` as its name; an empty text says nothing.
    void announce(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
