// The panel "Итог" in the window: it lies over the result area where the help panel lies,
// opens and closes with its button, F6 or "Итог…" in the context menus, closes with Esc, and
// only one of it and the documents is shown at a time. What either covers is hidden.

#include "window/UInaccur.h"

#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "window/ItogPanel.h"
#include "window/WorkPanel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QShortcut>
#include <QTextEdit>

#include <algorithm>
#include <initializer_list>

namespace {

// Hides the panel whenever a document is shown in its place, however it was opened.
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

} // namespace

void TMainForm::setupItogPanel() {
    QWidget *previous = HelpRed;
    for (QWidget *field : ItogPnl->tabChain()) {
        setTabOrder(previous, field);
        previous = field;
    }
    setTabOrder(previous, Proba);
    new HideWhenShown(HelpRed, ItogPnl);
    new HiddenWhileCovered(ResultPnl, {HelpRed, ItogPnl, WorkPnl});
    // Esc inside the panel closes it; in the table it keeps removing rows.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), ItogPnl, nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this,
            [this] { ErrorBox::guard(this, [this] { ItogExecute(this); }); });
}

void TMainForm::ItogExecute(QObject *) {
    if (!ItogPnl->isHidden()) {
        const bool hadFocus = ItogPnl->isAncestorOf(focusWidget());
        ItogPnl->hide();
        if (hadFocus)
            DatGrid->setFocus();
        return;
    }
    // The document's own button closes it, so that the commands it locked come back.
    if (!HelpRed->isHidden()) {
        if (Help->isEnabled())
            HelpExecute(this);
        else
            bbAboutClick(this);
    }
    ItogPnl->show();
    ItogPnl->raise();
    ItogPnl->edName->setFocus();
}
