// The measurement table's store: the texts of the initial fill, and hidden rows keeping theirs.

#include "support/ErrorRecorder.h"
#include "support/Fixtures.h"
#include "table/MeasurementGrid.h"
#include "window/UInaccur.h"

#include <QtTest>

class GridStoreTest : public QObject {
    Q_OBJECT
private slots:
    void initialFillTexts();
    void hiddenRowsKeepTexts_data();
    void hiddenRowsKeepTexts();
    void cursorStaysInDataColumns_data();
    void cursorStaysInDataColumns();
};

// Cells and setCells take the column first and the row second. Row 0 of the store holds the header
// texts, so the model shows one row fewer than RowCount: 11 store rows give 10 model rows.
void GridStoreTest::initialFillTexts() {
    ErrorRecorder errors;
    TMainForm form;
    MeasurementGrid *grid = form.DatGrid;
    QCOMPARE(grid->RowCount(), 11);
    QCOMPARE(grid->ColCount(), 3);
    QCOMPARE(grid->Cells(0, 0), QStringLiteral("№ опыта"));
    QCOMPARE(grid->Cells(1, 0), QStringLiteral(" \u0445 "));
    QCOMPARE(grid->Cells(2, 0), QStringLiteral("  x - <x>  "));
    // The header row is what the table shows above its columns.
    for (int col = 0; col < 3; ++col)
        QCOMPARE(grid->model()->headerData(col, Qt::Horizontal).toString(), grid->Cells(col, 0));
    QCOMPARE(grid->model()->rowCount(), 10);
    // Each value cell only has to contain a match of the demo regex, not equal it, while the
    // deviation column starts empty.
    const QRegularExpression &demoReading = Fixture::DemoReading;
    for (int row = 1; row <= 10; ++row) {
        QCOMPARE(grid->Cells(0, row), QString::number(row));
        QVERIFY2(grid->Cells(1, row).contains(demoReading), qPrintable(grid->Cells(1, row)));
        QCOMPARE(grid->Cells(2, row), QString());
    }
    // The recorder is created before the form, so any error text produced while the form is built
    // fails the test.
    QCOMPARE(errors.texts, QStringList());
}

void GridStoreTest::hiddenRowsKeepTexts_data() {
    QTest::addColumn<int>("shrinkTo");
    QTest::addColumn<int>("growTo");
    // Both numbers are RowCount values that include the header row: 2 shows one reading row and 11
    // shows ten.
    QTest::newRow("one reading, then ten") << 2 << 11;
    QTest::newRow("four readings, then ten") << 5 << 11;
    QTest::newRow("one reading, then five") << 2 << 6;
}

void GridStoreTest::hiddenRowsKeepTexts() {
    QFETCH(int, shrinkTo);
    QFETCH(int, growTo);
    MeasurementGrid grid;
    const auto text = [](int col, int row) { return QStringLiteral("c%1r%2").arg(col).arg(row); };
    // Every store row up to MaxRows gets a text naming its own cell, such as "c1r10" for column 1,
    // row 10, so a lost or shifted text is caught.
    for (int row = 0; row < GridStore::MaxRows; ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.setCells(col, row, text(col, row));

    grid.setRowCount(shrinkTo);
    QCOMPARE(grid.RowCount(), shrinkTo);
    QCOMPARE(grid.model()->rowCount(), shrinkTo - 1);
    // Hidden rows are read and written like shown ones.
    QCOMPARE(grid.Cells(1, 10), text(1, 10));
    grid.setCells(2, 10, QStringLiteral("written while hidden"));

    grid.setRowCount(growTo);
    QCOMPARE(grid.model()->rowCount(), growTo - 1);
    // Every cell except the one written while hidden must come back unchanged, which shows that
    // shrinking cleared nothing.
    for (int row = 0; row < GridStore::MaxRows; ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            if (col != 2 || row != 10)
                QCOMPARE(grid.Cells(col, row), text(col, row));
    QCOMPARE(grid.Cells(2, 10), QStringLiteral("written while hidden"));
    // Model row r − 1 shows store row r, because store row 0 is the header.
    for (int row = 1; row < growTo; ++row)
        QCOMPARE(grid.model()->index(row - 1, 0).data().toString(), text(0, row));
}

void GridStoreTest::cursorStaysInDataColumns_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("toCol");
    QTest::addColumn<int>("toRow");
    QTest::newRow("left from the value column") << 1 << 3 << int(Qt::Key_Left) << 1 << 3;
    QTest::newRow("home") << 2 << 3 << int(Qt::Key_Home) << 1 << 3;
    // Column 0 is never entered. Tab from column 2, row 3 wraps to column 1, row 4, and Backtab
    // from column 1, row 3 wraps back to column 2, row 2.
    QTest::newRow("tab wraps to the next value") << 2 << 3 << int(Qt::Key_Tab) << 1 << 4;
    QTest::newRow("back-tab wraps to the previous deviation")
        << 1 << 3 << int(Qt::Key_Backtab) << 2 << 2;
    QTest::newRow("right into the deviation column") << 1 << 3 << int(Qt::Key_Right) << 2 << 3;
}

void GridStoreTest::cursorStaysInDataColumns() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, toCol);
    QFETCH(int, toRow);
    TMainForm form;
    // The form must be shown and exposed before the key clicks reach the grid.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    MeasurementGrid *grid = form.DatGrid;
    // The first value is the current cell at start, not the fixed number column.
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Col(), 1);
    // Store row 3 is model row 2, while the model's column index equals the store column.
    grid->setCurrentIndex(grid->model()->index(row - 1, col));
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(grid->Col(), toCol);
    QCOMPARE(grid->Row(), toRow);
}

QTEST_MAIN(GridStoreTest)
#include "tst_gridstore.moc"
