/*
 * Asks a question through a replaceable presenter or, when none is set, through a modal
 * QMessageBox built by createBox. createBox names each button "answer<i>" after its index, and ask
 * finds the clicked button again by that name to return the index. ask and setPresenter share one
 * function-local static presenter.
 */
#include "widgets/QuestionBox.h"

#include "widgets/ErrorBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace QuestionBox {

namespace {
Presenter &presenter() {
    static Presenter current;
    return current;
}
} // namespace

std::unique_ptr<QMessageBox> createBox(QWidget *parent, const QString &text,
                                       const QStringList &buttons, int defaultButton, int escape) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ApplicationTitle, text,
                                             QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    // With three buttons and escape 2, button 0 is AcceptRole, 2 is RejectRole and 1 is
    // DestructiveRole; index 0 accepts even when it is also escape.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Roles place the buttons as the desktop places them; the first accepts.
        const QMessageBox::ButtonRole role = i == 0        ? QMessageBox::AcceptRole
                                             : i == escape ? QMessageBox::RejectRole
                                                           : QMessageBox::DestructiveRole;
        QPushButton *button = box->addButton(buttons.at(i), role);
        button->setObjectName(QStringLiteral("answer%1").arg(i));
        if (i == defaultButton)
            box->setDefaultButton(button);
        if (i == escape)
            box->setEscapeButton(button);
    }
    return box;
}

int ask(QWidget *parent, const QString &text, const QStringList &buttons, int defaultButton,
        int escape) {
    // An empty std::function tests false, so the box is shown only when no presenter is set.
    if (presenter())
        return presenter()(parent, text, buttons, defaultButton, escape);
    const std::unique_ptr<QMessageBox> box =
        createBox(parent, text, buttons, defaultButton, escape);
    box->exec();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (box->clickedButton() ==
            box->findChild<QAbstractButton *>(QStringLiteral("answer%1").arg(i)))
            return static_cast<int>(i);
    }
    // Reached when the clicked button is none of the answers.
    return escape;
}

Presenter setPresenter(Presenter replacement) {
    // The previous presenter is handed back so that a test can restore it.
    return std::exchange(presenter(), std::move(replacement));
}

} // namespace QuestionBox
