// The panel "Итог" in the window: it lies over the result area where the help panel lies,
// opens and closes with its button, F6 or "Итог…" in the context menus, closes with Esc, and
// only one of it and the documents is shown at a time. What either covers is hidden.

#include "window/UInaccur.h"

#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "window/ItogPanel.h"
#include "window/PanelCover.h"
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
    togglePanel(ItogPnl, ItogPnl->edName, [] {});
}

void TMainForm::togglePanel(QWidget *panel, QWidget *focus,
                            const std::function<void()> &beforeShow) {
    if (!panel->isHidden()) {
        const bool hadFocus = panel->isAncestorOf(focusWidget());
        panel->hide();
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
    beforeShow();
    panel->show();
    panel->raise();
    focus->setFocus();
}
