// The help and about documents in the panel over the result area.

#include "window/UInaccur.h"

#include "rtf/RtfReader.h"
#include "widgets/Look.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <array>
#include <memory>

namespace {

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
    // The text can be typed into, but Tab goes on to the next control, as everywhere in the
    // window: a keyboard user would otherwise be kept in the document, typing tabs into it.
    HelpRed->setTabChangesFocus(true);
    HelpRed->setFont(Look::font("MS Sans Serif", 11));
    // The documents bring their own fonts and colours; these show where they have none.
    QPalette colours = HelpRed->palette();
    colours.setColor(QPalette::Base, Look::Silver);
    colours.setColor(QPalette::Text, Look::Lime);
    HelpRed->setPalette(colours);
    HelpRed->hide();
}

// Loads the document as a new one: the view keeps the one it shows when there is no such
// resource or reading fails (ERtfError).
bool TMainForm::LoadResID(QTextEdit *edit, int id) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(edit->font());
    if (!loadRtfFile(QStringLiteral(":/resources/%1.rtf").arg(id), document.get(),
                     edit->devicePixelRatioF()))
        return false;
    // The view deletes the document it made itself as it lets it go; the ones loaded here
    // belong to the edit and go when they are replaced.
    QTextDocument *previous = edit->document();
    const bool loadedHere = previous->parent() == edit;
    document->setParent(edit);
    edit->setDocument(document.release());
    if (loadedHere)
        delete previous;
    return true;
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
