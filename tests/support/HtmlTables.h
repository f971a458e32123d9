#pragma once
// The cells of every table of an HTML text, as a word processor or a spreadsheet reads them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace HtmlTables {

enum class Cells { AsWritten, Trimmed };

// Every table's rows in order, cells joined by tabs; a no-break space reads as a space.
// Trimmed: HTML drops a cell's leading space, so a line's indent is not compared.
inline QStringList rows(const QString &html, Cells cells = Cells::AsWritten) {
    QTextDocument document;
    document.setHtml(html);
    QStringList rows;
    QList<QTextTable *> seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextTable *table = QTextCursor(block).currentTable();
        if (!table || seen.contains(table))
            continue;
        seen << table;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList texts;
            for (int c = 0; c < table->columns(); ++c) {
                QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
                cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                                   QTextCursor::KeepAnchor);
                QString text = cursor.selectedText().replace(QChar::Nbsp, u' ');
                texts << (cells == Cells::Trimmed ? text.trimmed() : text);
            }
            rows << texts.join(u'\t');
        }
    }
    return rows;
}

} // namespace HtmlTables
