// The results out of the window: the sheet of the calculation shown, the context menus, the
// copy, report, print and chart commands. Every command runs through the error box's guard
// and first commits the reading being typed, as the window's other commands do: the export
// then sees the table the user sees, and refuses it when it is not what was calculated.

#include "window/ExportMethods.h"

#include "calc/Calculation.h"
#include "calc/Errors.h"
#include "calc/Rules.h"
#include "chart/DeviationChart.h"
#include "report/ReportFiles.h"
#include "report/ReportPage.h"
#include "report/ResultFormats.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/ValueList.h"
#include "window/ItogPanel.h"
#include "window/UInaccur.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

ResultExport::SaveDialog &saveDialog() {
    static ResultExport::SaveDialog current;
    return current;
}

ResultExport::PrintDialog &printDialog() {
    static ResultExport::PrintDialog current;
    return current;
}

// The extensions a filter list offers, in order: "PDF (*.pdf);;..." gives "pdf", ...
QStringList filterExtensions(const QString &filters) {
    QStringList extensions;
    for (const QString &filter : filters.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        extensions << (match.hasMatch() ? match.captured(1) : QString());
    }
    return extensions;
}

// The system's save dialog. It adds the chosen type's extension itself, so that it asks
// before replacing a file of the name the report really gets.
QString askWithFileDialog(QWidget *parent, const QString &caption, const QString &suggested,
                          const QString &filters, QString *selectedFilter) {
    QFileDialog dialog(parent, caption, suggested, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectNameFilter(*selectedFilter);
    dialog.setDefaultSuffix(filterExtensions(*selectedFilter).value(0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) {
                         dialog.setDefaultSuffix(filterExtensions(filter).value(0));
                     });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

} // namespace

ResultExport::SaveDialog ResultExport::setSaveDialog(SaveDialog dialog) {
    SaveDialog previous = std::move(saveDialog());
    saveDialog() = std::move(dialog);
    return previous;
}

ResultExport::PrintDialog ResultExport::setPrintDialog(PrintDialog dialog) {
    PrintDialog previous = std::move(printDialog());
    printDialog() = std::move(dialog);
    return previous;
}

ResultExport::ResultExport(TMainForm *form)
    : QObject(form), m_form(form),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
    setObjectName(QStringLiteral("ResultExport"));
    const auto action = [this](const QString &text, const char *name, QKeySequence key,
                               Qt::ShortcutContext context, void (ResultExport::*handler)()) {
        auto *created = new QAction(text, this);
        created->setObjectName(QString::fromLatin1(name));
        created->setShortcut(key);
        created->setShortcutContext(context);
        connect(created, &QAction::triggered, this, [this, handler] {
            ErrorBox::guard(m_form, [&] {
                m_form->DatGrid->submitEdit();
                (this->*handler)();
            });
        });
        return created;
    };
    CopyRows =
        action(QStringLiteral("Копировать строки"), "CopyRows", QKeySequence(Qt::CTRL | Qt::Key_C),
               Qt::WidgetWithChildrenShortcut, &ResultExport::CopyRowsExecute);
    CopyResults = action(QStringLiteral("Копировать результаты"), "CopyResults",
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), Qt::WindowShortcut,
                         &ResultExport::CopyResultsExecute);
    SaveReport =
        action(QStringLiteral("Сохранить отчёт…"), "SaveReport", QKeySequence(Qt::CTRL | Qt::Key_S),
               Qt::WindowShortcut, &ResultExport::SaveReportExecute);
    PrintReport =
        action(QStringLiteral("Печать…"), "PrintReport", QKeySequence(Qt::CTRL | Qt::Key_P),
               Qt::WindowShortcut, &ResultExport::PrintReportExecute);
    SaveChart = action(QStringLiteral("Сохранить график…"), "SaveChart", QKeySequence(),
                       Qt::WindowShortcut, &ResultExport::SaveChartExecute);
    // The copy of the list's rows is the list's own key; the others are the window's.
    m_form->ResList->addAction(CopyRows);
    m_form->addActions({CopyResults, SaveReport, PrintReport});

    for (QWidget *source :
         {static_cast<QWidget *>(m_form->ResList), static_cast<QWidget *>(m_form->LbResult),
          static_cast<QWidget *>(m_form->Chart1)}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports the position in its viewport's coordinates.
        QWidget *origin = source == m_form->ResList ? m_form->ResList->viewport() : source;
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source, origin](QPoint pos) { showMenu(source, origin->mapToGlobal(pos)); });
    }
}

ResultSheet ResultExport::sheet() const {
    const CalculationRecord &shown = m_form->ShownCalculation();
    ResultSheet sheet = SheetOf(shown, QDateTime::currentDateTime());
    if (!sheet.hasResults())
        throw ENoResults();
    sheet.chartCaption = m_form->Panel2->text();
    // The window's chart plots the shown calculation once it got that far; before, it is
    // empty.
    if (shown.calculation.has(Calculation::Chart))
        sheet.chart = m_form->Chart1;
    // The whole lab result goes with it once an instrument error is given; an input that does
    // not read stops the export with its message, as it shows in the panel.
    LabInputs inputs = m_form->ItogPnl->inputs();
    if (inputs.instrument.given()) {
        inputs.probabilityItem = ProbabilityItem(shown.probability);
        const LabResult lab = LabResultOf(shown.calculation, inputs);
        if (lab.available)
            sheet.lab = lab;
    }
    return sheet;
}

QMenu *ResultExport::createMenu(QWidget *source) const {
    auto *menu = new QMenu(source);
    menu->setObjectName(QStringLiteral("ExportMenu"));
    if (source == m_form->ResList) {
        menu->addAction(CopyRows);
        menu->addSeparator();
    }
    menu->addActions({CopyResults, SaveReport, PrintReport});
    if (source == m_form->Chart1) {
        menu->addSeparator();
        menu->addAction(SaveChart);
    }
    menu->addSeparator();
    menu->addAction(m_form->Itog);
    menu->addAction(m_form->WorkAction);
    return menu;
}

void ResultExport::showMenu(QWidget *source, QPoint globalPos) {
    QMenu *menu = createMenu(source);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void ResultExport::CopyRowsExecute() {
    const QString rows = ResultRowsText(sheet());
    QGuiApplication::clipboard()->setText(rows);
}

void ResultExport::CopyResultsExecute() {
    const ResultSheet shown = sheet();
    auto *data = new QMimeData;
    data->setText(ResultText(shown));
    data->setHtml(ResultHtml(shown));
    QGuiApplication::clipboard()->setMimeData(data);
}

QString ResultExport::askPath(const QString &caption, const QString &name, const QString &filters,
                              QString *extension) {
    const QStringList extensions = filterExtensions(filters);
    QString selected = filters.section(QStringLiteral(";;"), 0, 0);
    const QString suggested = QDir(m_folder).filePath(name + u'.' + extensions.value(0));
    QString path = saveDialog() ? saveDialog()(m_form, caption, suggested, filters, &selected)
                                : askWithFileDialog(m_form, caption, suggested, filters, &selected);
    if (path.isEmpty())
        return path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (extensions.contains(suffix)) {
        *extension = suffix;
    } else if (suffix == u"htm" && extensions.contains(QStringLiteral("html"))) {
        *extension = QStringLiteral("html");
    } else {
        const qsizetype chosen = filters.split(QStringLiteral(";;")).indexOf(selected);
        *extension = extensions.value(chosen < 0 ? 0 : chosen);
        path += u'.' + *extension;
    }
    m_folder = QFileInfo(path).absolutePath();
    return path;
}

void ResultExport::SaveReportExecute() {
    const ResultSheet shown = sheet();
    QString type;
    const QString path = askPath(QStringLiteral("Сохранить отчёт"),
                                 QStringLiteral("Расчёт погрешности"), ReportFilters, &type);
    if (path.isEmpty())
        return;
    if (type == u"html")
        WriteHtml(shown, path);
    else if (type == u"csv")
        WriteCsv(shown, path);
    else
        WritePdf(shown, path);
}

void ResultExport::PrintReportExecute() {
    const ResultSheet shown = sheet();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ReportTitle);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter));
    const bool accepted = printDialog() ? printDialog()(m_form, &printer) : [&] {
        QPrintDialog dialog(&printer, m_form);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!accepted)
        return;
    // Printing to a file is saving a PDF: it goes through the writer that checks every byte
    // and names the file and the reason when it cannot be written.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        WritePdf(shown, printer.outputFileName());
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw EMireloError("Не удалось начать печать: принтер недоступен");
    PaintReport(
        shown, painter,
        QRectF(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    if (!painter.end())
        throw EMireloError("Не удалось напечатать отчёт: принтер не принял страницу");
}

void ResultExport::SaveChartExecute() {
    if (!sheet().hasChart())
        throw ENoResults();
    QString type;
    const QString path = askPath(QStringLiteral("Сохранить график"),
                                 QStringLiteral("График разброса"), ChartFilters, &type);
    if (path.isEmpty())
        return;
    if (type == u"svg")
        WriteChartSvg(*m_form->Chart1, path);
    else
        WriteChartPng(*m_form->Chart1, path);
}
