#pragma once
// A label that reports the mouse entering, leaving and clicking it, for the authors' link.
// Enter and leave are reported in pairs only, a hide counting as a leave, so a handler that
// pushes something on entering and pops it on leaving never gets out of step.

#include <QLabel>

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    // To assistive technology the label is a link that can be pressed.
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

    // As a click does: for the keyboard-free press of a screen reader.
    void activate() { emit clicked(); }

    // Between a reported enter and its leave.
    bool isHovered() const { return m_hovered; }

signals:
    void mouseEntered();
    void mouseLeft();
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void reportLeave();

    bool m_hovered = false;
};
