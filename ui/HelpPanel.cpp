// The help and about documents in the panel over the result area.

#include "ui/UInaccur.h"

#include <QFile>
#include <QTextEdit>

bool TMainForm::LoadResID(QTextEdit *edit, int id) {
    QFile resource(QStringLiteral(":/resources/%1.rtf").arg(id));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    edit->clear();
    edit->setPlainText(QString::fromLatin1(resource.readAll()));
    return true;
}

void TMainForm::HelpExecute(QObject *) {
    LoadResID(HelpRed, 1);
}

void TMainForm::bbAboutClick(QObject *) {
    LoadResID(HelpRed, 2);
}
