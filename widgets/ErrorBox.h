#pragma once
// The application's one error box: a critical message box captioned with the application
// title, showing the error's message with the closing full stop. Tests replace the presenter
// with a recorder so that no test waits on a modal dialog.

#include "calc/Rules.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

inline const QString ApplicationTitle = QStringLiteral("Mirelo");

namespace ErrorBox {

using Presenter = std::function<void(QWidget *parent, const QString &caption, const QString &text)>;

// The box the default presenter shows: critical icon, the caption, `text` as plain text (a
// reading such as "<b>" is shown as typed) and a single OK button.
std::unique_ptr<QMessageBox> createBox(QWidget *parent, const QString &caption,
                                       const QString &text);

void show(QWidget *parent, const QString &message);
// The error's message as ShownMessage gives it: a long unreadable reading quoted by its
// beginning, as the command line quotes it. The error itself keeps the whole text.
void show(QWidget *parent, const std::exception &error);
// Returns the presenter it replaces; an empty presenter restores the message box.
Presenter setPresenter(Presenter presenter);

// Runs `handler`; an error it throws goes to the box instead of unwinding into Qt.
template <class Handler> void guard(QWidget *parent, Handler &&handler) noexcept {
    try {
        handler();
    } catch (const std::exception &e) {
        show(parent, e);
    } catch (...) {
        show(parent, QStringLiteral("Неизвестная ошибка"));
    }
}

} // namespace ErrorBox
