// The work as a file. The window's work is whatever the table and «Итог» hold; it is marked
// modified at every change the user makes (TMainForm::workChanged) and clean once it is saved,
// opened or created. A work is read back as typed (WorkReading::AsTyped): what the window
// saves in the middle of a work (two readings so far, a reading not yet a number) opens again
// as it was saved.

#include "window/WorkFileMethods.h"

#include "calc/CheckedWrite.h"
#include "calc/WorkFile.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/QuestionBox.h"
#include "window/RecentWorks.h"
#include "window/UInaccur.h"
#include "window/WorkPanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace {

// Holds the open dialog that, when set, OpenWorkExecute calls in place of a QFileDialog; empty
// until setOpenDialog installs one.
WorkFiles::FileDialog &openDialog() {
    static WorkFiles::FileDialog current;
    return current;
}

// Holds the save dialog that, when set, askSavePath calls in place of a QFileDialog; empty until
// setSaveDialog installs one.
WorkFiles::FileDialog &saveDialog() {
    static WorkFiles::FileDialog current;
    return current;
}

// Saving, the dialog adds the suffix itself, so that it asks before replacing a file of the
// name the work really gets.
QString askWithFileDialog(QWidget *parent, const QString &caption, const QString &path,
                          QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, caption, path, WorkFiles::Filter);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(WorkFileSuffix);
    // A rejected dialog gives an empty path, which every caller reads as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

const QStringList SaveQuestionButtons{QStringLiteral("Сохранить"), QStringLiteral("Не сохранять"),
                                      QStringLiteral("Отмена")};
// The values are the indices of SaveQuestionButtons, in the same order.
enum SaveAnswer { Save, DontSave, Cancel };

} // namespace

WorkFiles::FileDialog WorkFiles::setOpenDialog(FileDialog dialog) {
    // std::exchange installs the new dialog and hands back the one it replaces, so a caller can
    // put that one back later.
    return std::exchange(openDialog(), std::move(dialog));
}

WorkFiles::FileDialog WorkFiles::setSaveDialog(FileDialog dialog) {
    return std::exchange(saveDialog(), std::move(dialog));
}

// m_caption is the window title as it stands now, kept as the tail of every title updateTitle
// writes; the first dialog opens in the Documents folder.
WorkFiles::WorkFiles(TMainForm *form)
    : QObject(form), m_form(form), m_caption(form->windowTitle()),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
    setObjectName(QStringLiteral("WorkFiles"));
    // Each command is a child of this object with a window-wide shortcut; its handler runs through
    // the error box's guard, and the handler's bool result is dropped.
    const auto action = [this](const QString &text, const char *name, QKeySequence key,
                               bool (WorkFiles::*handler)()) {
        auto *created = new QAction(text, this);
        created->setObjectName(QString::fromLatin1(name));
        created->setShortcut(key);
        created->setShortcutContext(Qt::WindowShortcut);
        connect(created, &QAction::triggered, this,
                [this, handler] { ErrorBox::guard(m_form, [&] { (this->*handler)(); }); });
        return created;
    };
    NewWork = action(QStringLiteral("Создать"), "NewWork", QKeySequence(Qt::CTRL | Qt::Key_N),
                     &WorkFiles::NewWorkExecute);
    OpenWork = action(QStringLiteral("Открыть…"), "OpenWork", QKeySequence(Qt::CTRL | Qt::Key_O),
                      &WorkFiles::OpenWorkExecute);
    SaveWork = action(QStringLiteral("Сохранить"), "SaveWork", QKeySequence(Qt::CTRL | Qt::Key_S),
                      &WorkFiles::SaveWorkExecute);
    SaveWorkAs =
        action(QStringLiteral("Сохранить как…"), "SaveWorkAs",
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &WorkFiles::SaveWorkAsExecute);
    m_form->addActions(actions());
    for (QAction *command : actions())
        m_form->WorkPnl->addCommand(command);
    m_form->WorkPnl->setRecentWorks(RecentWorks::list());
    connect(this, &WorkFiles::recentWorksChanged, m_form->WorkPnl, &WorkPanel::setRecentWorks);
    connect(m_form->WorkPnl, &WorkPanel::recentWorkChosen, m_form, &TMainForm::openWork);
    // Every user change marks the window modified; setSaved and restore are what clear or set the
    // mark again.
    connect(m_form, &TMainForm::workChanged, this, [this] { m_form->setWindowModified(true); });
    updateTitle();
}

QString WorkFiles::workName() const {
    return m_path.isEmpty() ? UntitledName : QFileInfo(m_path).fileName();
}

// Untitled and clean afterwards; an empty path adds nothing to the recent works.
bool WorkFiles::NewWorkExecute() {
    if (!mayDropWork())
        return false;
    Work work;
    work.quantities = {Quantity{}};
    work.quantities.first().name = LabInputs().name;
    m_form->setWork(work);
    setSaved(QString());
    return true;
}

bool WorkFiles::OpenWorkExecute() {
    if (!mayDropWork())
        return false;
    const QString path =
        openDialog() ? openDialog()(m_form, QStringLiteral("Открыть работу"), m_folder, Filter)
                     : askWithFileDialog(m_form, QStringLiteral("Открыть работу"), m_folder,
                                         QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return false;
    // The folder is remembered before the file is read, so a file that fails to open still sets
    // where the next dialog starts.
    m_folder = QFileInfo(path).absolutePath();
    try {
        load(path);
    } catch (const std::exception &e) {
        ErrorBox::show(m_form, e);
        return false;
    }
    return true;
}

bool WorkFiles::SaveWorkExecute() {
    if (m_path.isEmpty())
        return SaveWorkAsExecute();
    return saveTo(m_path);
}

bool WorkFiles::SaveWorkAsExecute() {
    const QString path = askSavePath();
    return !path.isEmpty() && saveTo(path);
}

// The same as OpenWorkExecute with the path given, as a recent work gives it; m_folder stays as it
// was.
bool WorkFiles::open(const QString &path) {
    if (!mayDropWork())
        return false;
    try {
        load(path);
    } catch (const std::exception &e) {
        ErrorBox::show(m_form, e);
        return false;
    }
    return true;
}

void WorkFiles::load(const QString &path) {
    // ReadWorkFile throws before setWork on a bad file, so the open work and its path stay
    // untouched.
    m_form->setWork(ReadWorkFile(path, WorkReading::AsTyped));
    setSaved(path);
}

// Unlike setSaved, keeps the modified mark the caller passes and leaves the recent works as they
// are.
void WorkFiles::restore(const Work &work, const QString &path, bool modified) {
    m_form->setWork(work);
    m_path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_form->setWindowModified(modified);
    updateTitle();
}

bool WorkFiles::mayDropWork() {
    // A reading still being typed is a change too.
    m_form->DatGrid->submitEdit();
    if (!m_form->isWindowModified())
        return true;
    const int answer = QuestionBox::ask(
        m_form, QStringLiteral("Сохранить изменения в работе «%1»?").arg(workName()),
        SaveQuestionButtons, Save, Cancel);
    // A save that fails or whose dialog is cancelled returns false, so the work is not dropped.
    if (answer == Save)
        return SaveWorkExecute();
    // Cancel, or any answer other than the two buttons, keeps the work.
    return answer == DontSave;
}

bool WorkFiles::saveTo(const QString &path) {
    // CurrentWork commits an open cell editor first; on a failed write the path and the modified
    // mark stay as they were.
    const QByteArray bytes = WorkToJson(m_form->CurrentWork());
    try {
        WriteChecked(path, bytes);
    } catch (const std::exception &e) {
        ErrorBox::show(m_form, e);
        return false;
    }
    setSaved(path);
    return true;
}

void WorkFiles::setSaved(const QString &path) {
    m_path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_form->setWindowModified(false);
    updateTitle();
    // An untitled work goes into no recent list.
    if (m_path.isEmpty())
        return;
    // The work itself is saved or open whatever becomes of the list.
    try {
        emit recentWorksChanged(RecentWorks::add(m_path));
    } catch (const std::exception &e) {
        ErrorBox::show(m_form, e);
    }
}

void WorkFiles::updateTitle() {
    QString name = workName();
    // "[*]" in a file's name is no modified mark.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    // Qt shows "[*]" as the modified mark and "[*][*]" as a literal "[*]": a file named "a[*].x"
    // gives the title "a[*][*].x[*] — " plus the caption, shown as "a[*].x — " plus the caption,
    // or with "*" after "x" when modified.
    m_form->setWindowTitle(name + QStringLiteral("[*] — ") + m_caption);
}

QString WorkFiles::askSavePath() {
    const QString suggested =
        m_path.isEmpty() ? QDir(m_folder).filePath(UntitledName + u'.' + WorkFileSuffix) : m_path;
    const QString caption = QStringLiteral("Сохранить работу");
    QString path = saveDialog()
                       ? saveDialog()(m_form, caption, suggested, Filter)
                       : askWithFileDialog(m_form, caption, suggested, QFileDialog::AcceptSave);
    if (path.isEmpty())
        return path;
    // The check ignores case, so a name ending in the suffix in capitals gets no second one.
    if (!path.endsWith(u'.' + WorkFileSuffix, Qt::CaseInsensitive))
        path += u'.' + WorkFileSuffix;
    m_folder = QFileInfo(path).absolutePath();
    return path;
}

bool TMainForm::openWork(const QString &path) {
    bool opened = false;
    // opened stays false when the guard catches an exception.
    ErrorBox::guard(this, [&] { opened = Files->open(path); });
    return opened;
}

void TMainForm::closeEvent(QCloseEvent *event) {
    bool allowed = false;
    // If the guard catches an exception, allowed stays false and the window stays open.
    ErrorBox::guard(this, [&] { allowed = Files->mayDropWork(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // Emitted only once the close is accepted.
    emit workClosed();
}
