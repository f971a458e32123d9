#include "widgets/ErrorBox.h"

#include "calc/Rules.h"

#include <QMessageBox>

namespace {
ErrorBox::Presenter &presenter() {
    static ErrorBox::Presenter current;
    return current;
}
} // namespace

void ErrorBox::show(QWidget *parent, const std::exception &error) {
    show(parent, ShownMessage(error));
}

void ErrorBox::show(QWidget *parent, const QString &message) {
    const QString text = WithFullStop(message);
    if (presenter()) {
        presenter()(parent, ApplicationTitle, text);
        return;
    }
    // Opened rather than executed: the box blocks the window, not the handler that failed,
    // so no nested event loop runs inside a half-finished handler and nothing waits on it.
    QMessageBox *box = createBox(parent, ApplicationTitle, text).release();
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    if (!parent)
        box->setWindowModality(Qt::ApplicationModal);
    box->open();
}

std::unique_ptr<QMessageBox> ErrorBox::createBox(QWidget *parent, const QString &caption,
                                                 const QString &text) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                                             parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

ErrorBox::Presenter ErrorBox::setPresenter(Presenter replacement) {
    Presenter previous = std::move(presenter());
    presenter() = std::move(replacement);
    return previous;
}
