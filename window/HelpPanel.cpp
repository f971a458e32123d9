// The help and about documents in the panel over the result area.

#include "ui/RtfReader.h"
#include "window/UInaccur.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTextEdit>
#include <QToolButton>

#include <array>

namespace {

const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Lime(0x00, 0xFF, 0x00);

// Shows the panel and locks the commands that would change the table or the results, or
// hides it and unlocks them; the other document's button comes last. Its action goes with
// it: a button bound to an action takes the action's state whenever the action changes.
void switchPanel(TMainForm &form, QToolButton *otherButton, QAction *otherAction) {
    const bool show = form.HelpRed->isHidden();
    if (show) {
        form.HelpRed->show();
        form.HelpRed->raise();
    } else {
        form.HelpRed->hide();
    }
    const std::array<QWidget *, 5> locked{form.demoCheck, form.bbClose, form.bbResult,
                                          form.bbUpdate, form.Proba};
    for (QWidget *control : locked)
        control->setEnabled(!show);
    if (otherAction)
        otherAction->setEnabled(!show);
    otherButton->setEnabled(!show);
}

} // namespace

void TMainForm::setupHelpPanel() {
    HelpRed->setFrameShape(QFrame::NoFrame);
    HelpRed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HelpRed->setReadOnly(false);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    HelpRed->setFont(font);
    // The documents bring their own fonts and colours; these show where they have none.
    QPalette colours = HelpRed->palette();
    colours.setColor(QPalette::Base, Silver);
    colours.setColor(QPalette::Text, Lime);
    HelpRed->setPalette(colours);
    HelpRed->hide();
}

bool TMainForm::LoadResID(QTextEdit *edit, int id) {
    return loadRtfFile(edit, QStringLiteral(":/resources/%1.rtf").arg(id));
}

void TMainForm::HelpExecute(QObject *) {
    if (!LoadResID(HelpRed, 1))
        return;
    switchPanel(*this, bbAbout, nullptr);
}

void TMainForm::bbAboutClick(QObject *) {
    if (!LoadResID(HelpRed, 2))
        return;
    switchPanel(*this, bbHelp, Help);
}
