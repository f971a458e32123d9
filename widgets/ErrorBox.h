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

// The message as the box shows it: the reading quoted in "'…' - неверное дробное значение" is
// cut to its first 60 characters and "…" when longer, as the command line cuts it, so that a
// long reading leaves the box readable. The error itself keeps the whole text.
QString readableText(const QString &message);

// The box the default presenter shows: critical icon, the caption, `text` as plain text (a
// reading such as "<b>" is shown as typed) and a single OK button.
std::unique_ptr<QMessageBox> createBox(QWidget *parent, const QString &caption,
                                       const QString &text);

void show(QWidget *parent, const QString &message);
// Returns the presenter it replaces; an empty presenter restores the message box.
Presenter setPresenter(Presenter presenter);

// Runs `handler`; an error it throws goes to the box instead of unwinding into Qt.
template <class Handler> void guard(QWidget *parent, Handler &&handler) noexcept {
    try {
        handler();
    } catch (const std::exception &e) {
        show(parent, MessageOf(e));
    } catch (...) {
        show(parent, QStringLiteral("Неизвестная ошибка"));
    }
}

} // namespace ErrorBox
