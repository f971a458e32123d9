/*
 * Opens the main window under a full QApplication and checks that it gets exposed on screen.
 */
#include "ui/UInaccur.h"

#include <QtTest>

class SmokeTest : public QObject {
    Q_OBJECT
private slots:
    void windowOpens() {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
};

QTEST_MAIN(SmokeTest)
#include "tst_smoke.moc"
