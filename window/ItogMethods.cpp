// The panel "Итог" in the window: it lies over the result area where the help panel lies,
// opens and closes with its button, F6 or "Итог…" in the context menus, closes with Esc, and
// only one of it and the documents is shown at a time.

#include "window/UInaccur.h"

#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "window/ItogPanel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTextEdit>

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

} // namespace

void TMainForm::setupItogPanel() {
    QWidget *previous = HelpRed;
    for (QWidget *field : ItogPnl->tabChain()) {
        setTabOrder(previous, field);
        previous = field;
    }
    setTabOrder(previous, Proba);
    new HideWhenShown(HelpRed, ItogPnl);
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
