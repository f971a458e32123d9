#pragma once
// The application's questions: a message box captioned with the application title, asking
// `text` with Russian buttons in the order given. Tests replace the presenter with a recorder
// that answers, so that no test waits on a modal dialog.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace QuestionBox {

// Returns the index of the button chosen in `buttons`; Esc and the box's close button choose
// `escape`.
using Presenter = std::function<int(QWidget *parent, const QString &text,
                                    const QStringList &buttons, int defaultButton, int escape)>;

// The box the default presenter shows: question icon, `text` as plain text, the buttons.
std::unique_ptr<QMessageBox> createBox(QWidget *parent, const QString &text,
                                       const QStringList &buttons, int defaultButton, int escape);

int ask(QWidget *parent, const QString &text, const QStringList &buttons, int defaultButton,
        int escape);
// Returns the presenter it replaces; an empty presenter restores the message box.
Presenter setPresenter(Presenter presenter);

} // namespace QuestionBox
