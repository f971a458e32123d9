#pragma once
// The work as a file: «Создать», «Открыть…», «Сохранить», «Сохранить как…», the question
// before unsaved changes are dropped, the window's title with the work's name and its
// modified mark, and the list of recent works. The file dialogs go through replaceable
// functions, so that no test waits on a modal dialog.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
struct Work;
class QWidget;
class TMainForm;

class WorkFiles : public QObject {
    Q_OBJECT
public:
    // As QFileDialog::getOpenFileName and getSaveFileName: the chosen path, or empty when
    // cancelled. `path` is the folder to open in, or the file name suggested.
    using FileDialog = std::function<QString(QWidget *parent, const QString &caption,
                                             const QString &path, const QString &filter)>;
    // Each returns the function it replaces; an empty function restores Qt's dialog.
    static FileDialog setOpenDialog(FileDialog dialog);
    static FileDialog setSaveDialog(FileDialog dialog);

    static inline const QString Filter = QStringLiteral("Работы Mirelo (*.mirelo)");
    // The name of a work not saved yet, in the title and the question.
    static inline const QString UntitledName = QStringLiteral("Новая работа");

    explicit WorkFiles(TMainForm *form);

    QAction *NewWork = nullptr;    // Ctrl+N
    QAction *OpenWork = nullptr;   // Ctrl+O
    QAction *SaveWork = nullptr;   // Ctrl+S
    QAction *SaveWorkAs = nullptr; // Ctrl+Shift+S
    QList<QAction *> actions() const { return {NewWork, OpenWork, SaveWork, SaveWorkAs}; }

    // The open work's file, an absolute path; empty for a work never saved.
    const QString &path() const { return m_path; }
    // The file's name, or UntitledName.
    QString workName() const;

    // Each returns false when the user cancelled or it failed; a failure has been shown in
    // the error box.
    bool NewWorkExecute();
    bool OpenWorkExecute();
    bool SaveWorkExecute();
    bool SaveWorkAsExecute();
    // Opens the work at `path` in place of the open one, asking first about unsaved changes;
    // a file that cannot be read is shown in the error box and changes nothing.
    bool open(const QString &path);
    // Reads the work at `path` and makes it the open one, asking nothing. Throws
    // EWorkFileError, the open work unchanged.
    void load(const QString &path);
    // Puts `work` into the window as a work kept elsewhere (a recovery file) brings it back:
    // its file `path` (empty: none yet), and marked modified or not. Asks nothing, and the
    // recent works stay as they are.
    void restore(const Work &work, const QString &path, bool modified);
    // With unsaved changes asks whether to save them: true when they are saved or dropped,
    // false when the user cancelled or the save failed.
    bool mayDropWork();

signals:
    // The list of recent works after an open or a save changed it, newest first.
    void recentWorksChanged(const QStringList &paths);

private:
    bool saveTo(const QString &path);
    // The work in the window is the one in `path` (empty: none), as it is saved there.
    void setSaved(const QString &path);
    void updateTitle();
    QString askSavePath();

    TMainForm *m_form;
    QString m_caption;
    QString m_path;
    QString m_folder;
};
