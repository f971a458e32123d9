/*
 * Shows error messages ending in a full stop, through a replaceable presenter when one is set,
 * otherwise as a modal critical box with one OK button; setPresenter swaps the function-local
 * static presenter and returns the previous one.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>

namespace {
ErrorBox::Presenter &presenter() {
    static ErrorBox::Presenter current;
    return current;
}
} // namespace

QString ErrorBox::withFullStop(const QString &message) {
    // Only a last character coded above the full stop's gains one: "Ошибка" becomes "Ошибка.",
    // while text ending in '.' or '!' stays as it is.
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void ErrorBox::show(QWidget *parent, const QString &message) {
    const QString text = withFullStop(message);
    if (presenter()) {
        presenter()(parent, ApplicationTitle, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

ErrorBox::Presenter ErrorBox::setPresenter(Presenter replacement) {
    Presenter previous = std::move(presenter());
    presenter() = std::move(replacement);
    return previous;
}
