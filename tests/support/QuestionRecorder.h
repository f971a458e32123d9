#pragma once
// Stands in for the question box while a test runs: records each question and gives the
// answers queued in `answers` (button texts), or the escape button when none is left.

#include "widgets/QuestionBox.h"

#include <QStringList>

class QuestionRecorder {
public:
    QuestionRecorder() {
        m_previous = QuestionBox::setPresenter(
            [this](QWidget *, const QString &text, const QStringList &buttons, int, int escape) {
                texts << text;
                offered << buttons;
                if (answers.isEmpty())
                    return escape;
                const qsizetype chosen = buttons.indexOf(answers.takeFirst());
                return chosen < 0 ? escape : static_cast<int>(chosen);
            });
    }
    ~QuestionRecorder() { QuestionBox::setPresenter(std::move(m_previous)); }
    QuestionRecorder(const QuestionRecorder &) = delete;
    QuestionRecorder &operator=(const QuestionRecorder &) = delete;

    QStringList answers;
    QStringList texts;
    QList<QStringList> offered;

private:
    QuestionBox::Presenter m_previous;
};
