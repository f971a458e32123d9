#pragma once
// Stands in for the error box while a test runs: records each box instead of showing it.

#include "widgets/ErrorBox.h"

#include <QStringList>

class ErrorRecorder {
public:
    ErrorRecorder() {
        m_previous =
            ErrorBox::setPresenter([this](QWidget *, const QString &caption, const QString &text) {
                captions << caption;
                texts << text;
            });
    }
    ~ErrorRecorder() { ErrorBox::setPresenter(std::move(m_previous)); }
    ErrorRecorder(const ErrorRecorder &) = delete;
    ErrorRecorder &operator=(const ErrorRecorder &) = delete;

    QStringList captions;
    QStringList texts;

private:
    ErrorBox::Presenter m_previous;
};
