// The command line's `*` and `?` in work files' names, as the program expands them on Windows,
// where no shell does: the expansion on made-up folders, the same on every system, and the
// system's own on a real folder.

#include "platform/Platform.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using Folders = QHash<QString, QStringList>;

// Each test hands Platform::expandWildcardsIn a lister callback, so the expansion runs on made-up
// folders and gives the same results on every system; only systemExpansion touches the real file
// system.
class WildcardsTest : public QObject {
    Q_OBJECT
private slots:
    void expansion_data();
    void expansion();
    void folderWithWildcardIsNotListed();
    void systemExpansion();
};

// Each row gives the command-line arguments, the names each folder lists (keyed by the folder part
// exactly as typed, including its trailing separator, with an empty key for the current folder)
// and the expected arguments after expansion.
void WildcardsTest::expansion_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Folders>("folders");
    QTest::addColumn<QStringList>("expected");

    // Ordered by their code points, capitals first, the names would read B, a, Петров, иванова.
    const QStringList group{QStringLiteral("Петров.mirelo"), QStringLiteral("иванова.mirelo"),
                            QStringLiteral("B.mirelo"),      QStringLiteral("a.mirelo"),
                            QStringLiteral("заметки.txt"),   QStringLiteral("B.mirelo.txt")};
    // This is the expected case-insensitive order. The row leaves out zametki.txt and
    // B.mirelo.txt, so a pattern has to match up to the end of the name.
    const QStringList sorted{QStringLiteral("a.mirelo"), QStringLiteral("B.mirelo"),
                             QStringLiteral("иванова.mirelo"), QStringLiteral("Петров.mirelo")};
    // Puts the folder string in front of each name with no separator added, because the folder
    // keys already end in a slash, a back slash or a colon.
    const auto under = [](const QString &folder, const QStringList &names) {
        QStringList paths;
        for (const QString &name : names)
            paths << folder + name;
        return paths;
    };

    QTest::newRow("current folder, sorted regardless of case")
        << QStringList{QStringLiteral("*.mirelo")} << Folders{{QString(), group}} << sorted;
    QTest::newRow("back slash, the folder as typed")
        << QStringList{QStringLiteral("группа\\*.mirelo")}
        << Folders{{QStringLiteral("группа\\"), group}}
        << under(QStringLiteral("группа\\"), sorted);
    QTest::newRow("forward slash, absolute")
        << QStringList{QStringLiteral("C:/Работы/ФИ-21/*.mirelo")}
        << Folders{{QStringLiteral("C:/Работы/ФИ-21/"), group}}
        << under(QStringLiteral("C:/Работы/ФИ-21/"), sorted);
    // The folder part ends at the last separator of either kind, so the lister is asked for "a/b\"
    // as typed.
    QTest::newRow("mixed slashes")
        << QStringList{QStringLiteral("a/b\\*.mirelo")}
        << Folders{{QStringLiteral("a/b\\"), {QStringLiteral("x.mirelo")}}}
        << QStringList{QStringLiteral("a/b\\x.mirelo")};
    // With no slash, the folder part ends at the drive's colon, so "Z:" is the folder and the
    // result keeps "Z:" with no separator.
    QTest::newRow("a drive's current folder")
        << QStringList{QStringLiteral("Z:*.mirelo")}
        << Folders{{QStringLiteral("Z:"), {QStringLiteral("x.mirelo")}}}
        << QStringList{QStringLiteral("Z:x.mirelo")};
    // Matching ignores case for Cyrillic letters too, and the result has the name as listed, not
    // as typed.
    QTest::newRow("Cyrillic pattern in capitals")
        << QStringList{QStringLiteral("ИВАНОВА*.MIRELO")} << Folders{{QString(), group}}
        << QStringList{QStringLiteral("иванова.mirelo")};
    // A `?` needs exactly one character: it matches neither the name with nothing there nor the
    // one with two digits.
    QTest::newRow("question mark is one character")
        << QStringList{QStringLiteral("работа?.mirelo")}
        << Folders{{QString(),
                    {QStringLiteral("работа.mirelo"), QStringLiteral("работа1.mirelo"),
                     QStringLiteral("работаЯ.mirelo"), QStringLiteral("работа10.mirelo")}}}
        << QStringList{QStringLiteral("работа1.mirelo"), QStringLiteral("работаЯ.mirelo")};
    // The first name's letter is one code point stored as two UTF-16 units, so `?` has to count
    // code points. "ab" has two and does not match.
    QTest::newRow("question mark outside the basic plane")
        << QStringList{QStringLiteral("?.mirelo")}
        << Folders{{QString(), {QStringLiteral("𝜌.mirelo"), QStringLiteral("ab.mirelo")}}}
        << QStringList{QStringLiteral("𝜌.mirelo")};
    // The first `*` must give back what it took. "ФИ-21.mirelo" matches with the first `*` as "ФИ"
    // and the second as "1". "-2.mirelo" matches with the first `*` empty. "2-1.mirelo" has no
    // "-2" and fails.
    QTest::newRow("star needs backtracking")
        << QStringList{QStringLiteral("*-2*.mirelo")}
        << Folders{{QString(),
                    {QStringLiteral("ФИ-21-2.mirelo"), QStringLiteral("ФИ-21.mirelo"),
                     QStringLiteral("-2.mirelo"), QStringLiteral("2-1.mirelo")}}}
        << QStringList{QStringLiteral("-2.mirelo"), QStringLiteral("ФИ-21-2.mirelo"),
                       QStringLiteral("ФИ-21.mirelo")};
    // "*.mirelo" skips ".копия.mirelo" because it starts with a dot. ".*" takes it and not
    // "a.mirelo".
    QTest::newRow("names starting with a dot only by a dot")
        << QStringList{QStringLiteral("*.mirelo"), QStringLiteral(".*")}
        << Folders{{QString(), {QStringLiteral(".копия.mirelo"), QStringLiteral("a.mirelo")}}}
        << QStringList{QStringLiteral("a.mirelo"), QStringLiteral(".копия.mirelo")};
    QTest::newRow("brackets are plain characters")
        << QStringList{QStringLiteral("[1]*.mirelo")}
        << Folders{{QString(), {QStringLiteral("[1]a.mirelo"), QStringLiteral("1a.mirelo")}}}
        << QStringList{QStringLiteral("[1]a.mirelo")};
    // If nothing in the folder matches, the argument is kept unchanged, `*` included.
    QTest::newRow("no match stays as typed")
        << QStringList{QStringLiteral("группа\\*.mirelo")}
        << Folders{{QStringLiteral("группа\\"), {QStringLiteral("заметки.txt")}}}
        << QStringList{QStringLiteral("группа\\*.mirelo")};
    // An empty Folders hash makes the lister return an empty list for every folder, the same as a
    // folder that doesn't exist.
    QTest::newRow("missing folder stays as typed")
        << QStringList{QStringLiteral("нет\\*.mirelo")} << Folders{}
        << QStringList{QStringLiteral("нет\\*.mirelo")};
    QTest::newRow("plain arguments untouched, each expansion in its place")
        << QStringList{QStringLiteral("b\\*.mirelo"), QStringLiteral("a.mirelo"),
                       QStringLiteral("-1,5"), QStringLiteral("a\\*.mirelo")}
        << Folders{{QStringLiteral("a\\"),
                    {QStringLiteral("2.mirelo"), QStringLiteral("1.mirelo")}},
                   {QStringLiteral("b\\"), {QStringLiteral("3.mirelo")}},
                   {QString(), {QStringLiteral("a.mirelo")}}}
        << QStringList{QStringLiteral("b\\3.mirelo"), QStringLiteral("a.mirelo"),
                       QStringLiteral("-1,5"), QStringLiteral("a\\1.mirelo"),
                       QStringLiteral("a\\2.mirelo")};
}

void WildcardsTest::expansion() {
    QFETCH(QStringList, arguments);
    QFETCH(Folders, folders);
    QFETCH(QStringList, expected);
    // QHash::value gives an empty list for any folder that isn't a key.
    QCOMPARE(Platform::expandWildcardsIn(
                 arguments, [&](const QString &folder) { return folders.value(folder); }),
             expected);
}

// A wildcard in the folder part is not expanded: the lister must never be called, and the
// arguments come back unchanged.
void WildcardsTest::folderWithWildcardIsNotListed() {
    QStringList listed;
    const QStringList arguments{QStringLiteral("ФИ-2?\\*.mirelo"), QStringLiteral("*\\a.mirelo"),
                                QStringLiteral("a.mirelo")};
    QCOMPARE(Platform::expandWildcardsIn(arguments,
                                         [&](const QString &folder) {
                                             listed << folder;
                                             return QStringList{QStringLiteral("a.mirelo")};
                                         }),
             arguments);
    // On failure, shows which folders were listed.
    QVERIFY2(listed.isEmpty(), qPrintable(listed.join(u' ')));
}

// Real expansion in a temporary folder. The names differ in case, so the expected order relies on
// sorting that ignores case.
void WildcardsTest::systemExpansion() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : {QStringLiteral("петров.mirelo"), QStringLiteral("Иванова.mirelo"),
                                QStringLiteral("заметки.txt")}) {
        // The QFile closes when it goes out of scope, which leaves an empty file.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString pattern = dir.path() + QStringLiteral("/*.mirelo");
    // "-1,5" has no wildcard and must come through in its place.
    const QStringList expanded = Platform::expandWildcards({pattern, QStringLiteral("-1,5")});
#ifdef Q_OS_WIN
    // dir.filePath joins with "/", the same as the pattern's folder part, so the folder comes back
    // as typed.
    QCOMPARE(expanded,
             (QStringList{dir.filePath(QStringLiteral("Иванова.mirelo")),
                          dir.filePath(QStringLiteral("петров.mirelo")), QStringLiteral("-1,5")}));
#else
    // The shell has expanded what it would: a `*` left is the file's own name.
    QCOMPARE(expanded, (QStringList{pattern, QStringLiteral("-1,5")}));
#endif
}

// No application object is created: the tests need no event loop.
QTEST_APPLESS_MAIN(WildcardsTest)
#include "tst_wildcards.moc"
