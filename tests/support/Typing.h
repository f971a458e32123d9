#pragma once
// Keys as a user types them: to whatever has the focus, one keystroke a character. keyClicks
// would send Latin-1 alone.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace Typing {

inline QWidget *focused() {
    return QApplication::focusWidget();
}

inline void type(const QString &text) {
    for (const QChar ch : text) {
        QWidget *target = focused();
        QVERIFY(target);
        if (ch.unicode() < 0x80)
            QTest::keyClick(target, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), {});
    }
}

} // namespace Typing
