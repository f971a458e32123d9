#pragma once
// The results out of the window: copied to the clipboard, saved as a report (PDF, HTML, CSV),
// printed, and the chart saved as a picture. Reached by keys and by the context menus of the
// result list, the result caption and the chart; nothing of it takes room in the window.
// The file and print dialogs go through replaceable functions, so that no test waits on a
// modal dialog.

#include "report/ChartSvg.h"
#include "report/ResultSheet.h"
#include "report/WorkSheet.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QPrinter;
class QWidget;
class TMainForm;

class ResultExport : public QObject {
    Q_OBJECT
public:
    // As QFileDialog::getSaveFileName: the chosen path, or empty when cancelled.
    using SaveDialog =
        std::function<QString(QWidget *parent, const QString &caption, const QString &path,
                              const QString &filters, QString *selectedFilter)>;
    // Sets up `printer`; false when cancelled.
    using PrintDialog = std::function<bool(QWidget *parent, QPrinter *printer)>;
    // Each returns the function it replaces; an empty function restores Qt's dialog.
    static SaveDialog setSaveDialog(SaveDialog dialog);
    static PrintDialog setPrintDialog(PrintDialog dialog);

    static inline const QString ReportFilters =
        QStringLiteral("PDF (*.pdf);;HTML (*.html);;CSV (*.csv)");
    static inline const QString ChartFilters = ChartSvgAvailable()
                                                   ? QStringLiteral("PNG (*.png);;SVG (*.svg)")
                                                   : QStringLiteral("PNG (*.png)");

    explicit ResultExport(TMainForm *form);

    // Ctrl+C while the result list has the focus: its rows with a value, "key\tvalue".
    QAction *CopyRows = nullptr;
    // The whole result as plain text and HTML (Ctrl+Shift+C).
    QAction *CopyResults = nullptr;
    QAction *SaveReport = nullptr;  // Ctrl+E
    QAction *PrintReport = nullptr; // Ctrl+P
    QAction *SaveChart = nullptr;

    // The sheet of the calculation the window shows: ENoResults when there is none,
    // EReadingsChanged when the table has changed since.
    ResultSheet sheet() const;
    // In working mode with more than one quantity (indirect ones count), the whole work
    // (TMainForm::CurrentWork) as the copy, the report and the print describe it; none otherwise,
    // when they describe the calculation shown (sheet()).
    std::optional<WorkSheet> workSheet() const;
    // The context menu of the result list, the caption or the chart.
    QMenu *createMenu(QWidget *source) const;

    void CopyRowsExecute();
    void CopyResultsExecute();
    void SaveReportExecute();
    void PrintReportExecute();
    void SaveChartExecute();

private:
    void showMenu(QWidget *source, QPoint globalPos);
    // Asks for a path; the type is the path's extension if it is one of `filters`, else the
    // chosen filter's, whose extension is then added. Empty when cancelled.
    QString askPath(const QString &caption, const QString &name, const QString &filters,
                    QString *extension);

    TMainForm *m_form;
    QString m_folder;
};
