#pragma once
// Skips that CTest sees. A case that cannot run because a tool the tests use is missing
// (LibreOffice, the ru_RU.UTF-8 locale, unshare, ICU) skips through missingTool(); its program
// then exits 77, which CTest's SKIP_RETURN_CODE shows as skipped, unless a case failed. Under
// CI (the variable CI set, as .ci/run sets it) such a skip is a failure: there `make test` has
// installed every tool. A skip for another reason (not on this system) stays a QSKIP and leaves
// the exit status alone.
//
//   if (CalcSheet::program().isEmpty())
//       return Skip::missingTool(u"LibreOffice (soffice) is not installed"_s);
//   ...
//   MIRELO_TEST_MAIN(ExportTest)
//
// MIRELO_TEST_EXCEPT, a list of test functions separated by spaces or semicolons, leaves those
// functions out when the program is started with no arguments (CTest runs them in an entry of
// their own).

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdio>
#include <source_location>

namespace Skip {

namespace detail {
// Set by MIRELO_TEST_MAIN: a program with another main would pass in spite of the skip.
inline bool exitStatusCounts = false;
inline bool toolMissing = false;
} // namespace detail

inline bool toolsRequired() {
    const QString ci = qEnvironmentVariable("CI").toLower();
    return !ci.isEmpty() && ci != u"false" && ci != u"0";
}

// Skips the current case, or under CI fails it; the caller returns at once.
inline void missingTool(const QString &what,
                        std::source_location where = std::source_location::current()) {
    if (!detail::exitStatusCounts) {
        QTest::qFail("a skip for a missing tool needs MIRELO_TEST_MAIN, so that CTest sees it",
                     where.file_name(), int(where.line()));
        return;
    }
    if (toolsRequired()) {
        QTest::qFail(qPrintable(what + QStringLiteral(": under CI the tests' tools must all be "
                                                      "there (scripts/install-deps test)")),
                     where.file_name(), int(where.line()));
        return;
    }
    detail::toolMissing = true;
    QTest::qSkip(qPrintable(what), where.file_name(), int(where.line()));
}

// The arguments for QTest::qExec: the command line, or when it names no test function and
// MIRELO_TEST_EXCEPT names functions, the command line's options (such as the log file the
// Wine runner adds) and every other test function by name. Empty when it names one the test
// lacks.
inline QStringList arguments(const QObject &test, int argc, char **argv) {
    QStringList result;
    for (int i = 0; i < argc; ++i)
        result << QString::fromLocal8Bit(argv[i]);
    QStringList except =
        qEnvironmentVariable("MIRELO_TEST_EXCEPT")
            .split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    const QMetaObject *meta = test.metaObject();
    for (int i = 1; i < argc; ++i) {
        const QByteArray function = QByteArray(argv[i]).split(':').first();
        if (meta->indexOfSlot(function + "()") >= 0)
            return result;
    }
    if (except.isEmpty())
        return result;
    // QtTest's own rule for what is a test function.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.access() != QMetaMethod::Private || method.parameterCount() != 0 ||
            method.returnType() != QMetaType::Void || method.methodType() != QMetaMethod::Slot ||
            name.isEmpty() || name.endsWith("_data") || name == "initTestCase" ||
            name == "cleanupTestCase" || name == "init" || name == "cleanup")
            continue;
        if (!except.removeAll(QString::fromLatin1(name)))
            result << QString::fromLatin1(name);
    }
    if (!except.isEmpty()) {
        std::fprintf(stderr, "MIRELO_TEST_EXCEPT names no test function of %s: %s\n",
                     meta->className(), qPrintable(except.join(u' ')));
        return {};
    }
    return result;
}

// The exit status for CTest: the failures, else 77 when a tool was missing.
inline int exitStatus(int failures) {
    return failures == 0 && detail::toolMissing ? 77 : failures;
}

} // namespace Skip

// QTEST_MAIN or QTEST_GUILESS_MAIN with the exit status above.
#define MIRELO_TEST_MAIN_WRAPPER(TestObject, ...)                                                  \
    int main(int argc, char *argv[]) {                                                             \
        QTest::Internal::callInitMain<TestObject>();                                               \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const QStringList arguments = Skip::arguments(tc, argc, argv);                             \
        if (arguments.isEmpty())                                                                   \
            return 1;                                                                              \
        Skip::detail::exitStatusCounts = true;                                                     \
        return Skip::exitStatus(QTest::qExec(&tc, arguments));                                     \
    }
#define MIRELO_TEST_MAIN(TestObject) MIRELO_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define MIRELO_TEST_GUILESS_MAIN(TestObject)                                                       \
    MIRELO_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
