/*
 * Tests the form's help panel, a text edit that the help or about button fills and shows exactly
 * over the result area while the other commands are locked. They also cover the loaded documents'
 * formatting and what a screen reader gets from them. init gives each test, and each data row, a
 * freshly shown form. cleanup destroys the form first and only then checks that the ErrorRecorder
 * collected no error text, so teardown errors count too. EnabledChanges records the order in which
 * watched controls change their enabled state, and formatAt and imagesOf read formats out of a
 * loaded document. LoadResID is also called on standalone text edits: 1 loads the help, 2 the
 * about text, and 3 returns false.
 */
#include "platform/Platform.h"
#include "rtf/RtfReader.h"
#include "support/ErrorRecorder.h"
#include "table/MeasurementGrid.h"
#include "widgets/LinkLabel.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Records, in order, the controls whose enabled state changes.
class EnabledChanges : public QObject {
public:
    // Installs itself as the event filter of each given control. It does not own them, and it must
    // outlive the changes it records.
    explicit EnabledChanges(const QList<QWidget *> &controls) {
        for (QWidget *control : controls)
            control->installEventFilter(this);
    }
    QStringList names;

protected:
    // Appends the watched object's name on each EnabledChange, skipping a name equal to the one
    // just recorded. Events for bbHelp, bbHelp, bbClose therefore give the list bbHelp, bbClose.
    // Returning false lets every event still reach the control.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::EnabledChange &&
            (names.isEmpty() || names.back() != watched->objectName()))
            names << watched->objectName();
        return false;
    }
};

// A cursor's char format is that of the character before its position, so moving one past the
// match start reads the format of the text's first character. The text is expected to be in the
// document.
QTextCharFormat formatAt(const QTextDocument &document, const QString &text) {
    QTextCursor at = document.find(text);
    at.setPosition(at.selectionStart() + 1);
    return at.charFormat();
}

// Walks every fragment of every block in document order and collects the formats of the image
// fragments.
QList<QTextImageFormat> imagesOf(const QTextDocument &document) {
    QList<QTextImageFormat> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
    return images;
}

} // namespace

class HelpPanelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void panelSettings();
    void buttonOpensAndClosesItsDocument_data();
    void buttonOpensAndClosesItsDocument();
    void typedTextIsGoneAfterReopening();
    void tabLeavesTheDocument_data();
    void tabLeavesTheDocument();
    void tableKeysStillWorkWhileShown_data();
    void tableKeysStillWorkWhileShown();
    void missingResourceChangesNothing();
    void loadingReplacesTheDocument();
    void helpDocumentContents();
    void aboutDocumentContents();
    void screenReaderReadsFormulasAsText_data();
    void screenReaderReadsFormulasAsText();
    void screenReaderFindsHeadings();

private:
    // Finds a widget by object name anywhere under the form, so the tests can name controls the
    // way the data rows do.
    QWidget *control(const QString &name) const { return m_form->findChild<QWidget *>(name); }
    void click(const QString &name) { QTest::mouseClick(control(name), Qt::LeftButton); }

    std::unique_ptr<TMainForm> m_form;
    // The recorder outlives the form in both directions: it is made before the form in init and
    // destroyed after it in cleanup.
    std::unique_ptr<ErrorRecorder> m_recorder;
};

void HelpPanelTest::init() {
    m_recorder = std::make_unique<ErrorRecorder>();
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void HelpPanelTest::cleanup() {
    m_form.reset();
    // The texts are copied out because the recorder is destroyed before the check.
    const QStringList errors = m_recorder->texts;
    m_recorder.reset();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
}

void HelpPanelTest::panelSettings() {
    QTextEdit *help = m_form->HelpRed;
    QVERIFY(help->isHidden());
    QCOMPARE(help->frameShape(), QFrame::NoFrame);
    QCOMPARE(help->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!help->isReadOnly());
    QCOMPARE(help->palette().color(QPalette::Base), QColor(192, 192, 192));
    QCOMPARE(help->palette().color(QPalette::Text), QColor(0, 255, 0));
    // The given family where the system maps the given names itself or has it, else the
    // installed face that stands in for it.
    QCOMPARE(help->font().family(),
             Platform::asksGivenFontFamilies() || QFontDatabase::hasFamily("MS Sans Serif")
                 ? QStringLiteral("MS Sans Serif")
                 : QStringLiteral("Liberation Sans"));
    QCOMPARE(help->font().pixelSize(), 11);
}

void HelpPanelTest::buttonOpensAndClosesItsDocument_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QStringList>("locked");

    // These controls are locked by either button. Each row appends the other document's button
    // last, and the click further down relies on that position.
    const QStringList common{"demoCheck", "bbClose", "bbResult", "bbUpdate", "Proba"};
    QTest::newRow("help locks the about button")
        << "bbHelp"
        << "Погрешность прямого измерения" << (common + QStringList{"bbAbout"});
    QTest::newRow("about locks the help button")
        << "bbAbout"
        << "позволяет рассчитывать погрешности прямых измерений."
        << (common + QStringList{"bbHelp"});
}

void HelpPanelTest::buttonOpensAndClosesItsDocument() {
    QFETCH(QString, button);
    QFETCH(QString, shownText);
    QFETCH(QStringList, locked);
    QList<QWidget *> lockedControls;
    for (const QString &name : locked)
        lockedControls << control(name);
    // The recorder is set up before the first click, so changes.names must equal locked exactly:
    // the same controls, in the same order, each once.
    EnabledChanges changes(lockedControls);
    QTextEdit *help = m_form->HelpRed;

    click(button);
    QVERIFY(help->isVisible());
    QVERIFY2(help->toPlainText().contains(shownText), qPrintable(help->toPlainText().left(200)));
    // The panel takes the result panel's geometry exactly. The widget at its centre must be the
    // panel or one of its children, which shows the panel is on top.
    QCOMPARE(help->geometry(), m_form->ResultPnl->geometry());
    QWidget *onTop = help->parentWidget()->childAt(m_form->ResultPnl->geometry().center());
    QVERIFY2(onTop == help || help->isAncestorOf(onTop), "the panel covers the result area");
    QCOMPARE(changes.names, locked);
    for (QWidget *c : lockedControls)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    for (QWidget *c : {control(button), static_cast<QWidget *>(m_form->DatGrid),
                       static_cast<QWidget *>(m_form->URL)})
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    // A button bound to an action follows the action whenever it changes.
    m_form->Help->setStatusTip(QStringLiteral("Справка по погрешностям"));
    // Changing the status tip makes the bound button follow the action again. bbHelp must still be
    // enabled only when it opened the panel, so the lock must survive that resync.
    QCOMPARE(m_form->bbHelp->isEnabled(), button == u"bbHelp");
    click(locked.last()); // the other document's button is locked
    // The locked button's click does nothing, so the same document stays shown.
    QVERIFY(help->toPlainText().contains(shownText));

    // Cleared so that the closing click's unlocks are compared on their own, and they must come in
    // the same order as the locks.
    changes.names.clear();
    click(button);
    QVERIFY(help->isHidden());
    QCOMPARE(changes.names, locked);
    for (QWidget *c : lockedControls)
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    QVERIFY(m_form->ResList->isVisible());

    click(button); // and it opens again
    QVERIFY(help->isVisible());
    QVERIFY(help->toPlainText().contains(shownText));
}

// The panel is not read-only, so typing really edits its document. Closing and reopening loads the
// document afresh, which drops the typed text.
void HelpPanelTest::typedTextIsGoneAfterReopening() {
    QTextEdit *help = m_form->HelpRed;
    click(QStringLiteral("bbHelp"));
    help->setFocus();
    help->moveCursor(QTextCursor::Start);
    QTest::keyClicks(help, QStringLiteral("xyzzy "));
    QVERIFY(help->toPlainText().startsWith(u"xyzzy "));

    click(QStringLiteral("bbHelp"));
    click(QStringLiteral("bbHelp"));
    QVERIFY(help->isVisible());
    QVERIFY(!help->toPlainText().contains(u"xyzzy"));
    QVERIFY(help->toPlainText().contains(u"Погрешность прямого измерения"));
}

void HelpPanelTest::tabLeavesTheDocument_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("help, Tab") << QStringLiteral("bbHelp") << int(Qt::Key_Tab);
    QTest::newRow("help, Shift+Tab") << QStringLiteral("bbHelp") << int(Qt::Key_Backtab);
    QTest::newRow("about, Tab") << QStringLiteral("bbAbout") << int(Qt::Key_Tab);
}

// With the commands locked and the result list under the document, the table is the only
// other place the focus can go, either way round.
void HelpPanelTest::tabLeavesTheDocument() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QTextEdit *help = m_form->HelpRed;
    click(button);
    QVERIFY(help->isVisible());
    const QString text = help->toPlainText();
    help->setFocus();
    help->moveCursor(QTextCursor::Start);
    // By default a text edit that is not read-only takes Tab as text. The unchanged plain text
    // shows the key moved the focus instead of inserting a tab.
    QTest::keyClick(help, static_cast<Qt::Key>(key));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_form->DatGrid));
    QCOMPARE(help->toPlainText(), text);
}

void HelpPanelTest::tableKeysStillWorkWhileShown_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("help") << "bbHelp";
    QTest::newRow("about") << "bbAbout";
}

void HelpPanelTest::tableKeysStillWorkWhileShown() {
    QFETCH(QString, button);
    MeasurementGrid *grid = m_form->DatGrid;
    // Demo mode starts with RowCount 2, the header plus one reading.
    click(QStringLiteral("demoCheck"));
    QVERIFY(m_form->demoCheck->isChecked());
    QCOMPARE(grid->RowCount(), 2);

    click(button);
    QVERIFY(m_form->HelpRed->isVisible());
    grid->setFocus();
    // Return adds a reading row and Escape removes one, while the panel stays open over the result
    // area.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->RowCount(), 3);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->RowCount(), 4);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(grid->RowCount(), 3);
    QVERIFY(m_form->HelpRed->isVisible());
}

// A failed load leaves the edit with the same document object and the same text.
void HelpPanelTest::missingResourceChangesNothing() {
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("kept"));
    QTextDocument *document = edit.document();
    QVERIFY(!m_form->LoadResID(&edit, 3));
    QCOMPARE(edit.document(), document);
    QCOMPARE(edit.toPlainText(), QStringLiteral("kept"));
}

// Each load shows a document of its own; the one it replaces goes, whoever made it.
void HelpPanelTest::loadingReplacesTheDocument() {
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("typed"));
    // A QPointer becomes null once its object is deleted, which lets the test check below that
    // both the view's own document and the replaced one were destroyed.
    QPointer<QTextDocument> own = edit.document();
    QVERIFY(m_form->LoadResID(&edit, 2));
    QPointer<QTextDocument> about = edit.document();
    QVERIFY(about != own);
    QVERIFY(edit.toPlainText().contains(u"«Mirelo»"));
    QVERIFY2(own.isNull(), "the view's own document is deleted, not kept");

    QVERIFY(m_form->LoadResID(&edit, 1));
    QVERIFY(edit.document() != about);
    QVERIFY(edit.toPlainText().contains(u"Стьюдента"));
    QVERIFY2(about.isNull(), "a replaced document is deleted, not kept");
}

void HelpPanelTest::helpDocumentContents() {
    QTextEdit edit;
    QVERIFY(m_form->LoadResID(&edit, 1));
    const QTextDocument &document = *edit.document();
    for (const QString &heading : {QStringLiteral("Погрешность прямого измерения"),
                                   QStringLiteral("Погрешность косвенного измерения")}) {
        const QTextCharFormat format = formatAt(document, heading);
        // Both section titles must be bold and underlined as well as being level-one headings.
        QVERIFY2(format.fontWeight() == QFont::Bold && format.fontUnderline(), qPrintable(heading));
    }
    QStringList headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            headings << QString::number(block.blockFormat().headingLevel()) + u' ' + block.text();
    }
    QCOMPARE(headings, QStringList({QStringLiteral("1 Погрешность прямого измерения"),
                                    QStringLiteral("1 Погрешность косвенного измерения")}));
    // Every formula is a picture with its linear text beside it.
    const QList<QTextImageFormat> images = imagesOf(document);
    // The help must hold exactly 27 images, and each one must carry a non-empty
    // PictureDescriptionProperty as its linear text.
    QCOMPARE(images.size(), 27);
    for (const QTextImageFormat &image : images)
        QVERIFY2(!image.property(PictureDescriptionProperty).toString().isEmpty(),
                 qPrintable(image.name()));
    const QString text = document.toPlainText();
    // Each step number must open a paragraph and be followed by a tab, so matching "1." inside a
    // number does not count.
    for (const QString &step : {QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3."),
                                QStringLiteral("4."), QStringLiteral("5.")})
        QVERIFY2(text.contains(u'\n' + step + u'\t'), qPrintable(step));
    for (const QString &word :
         {QStringLiteral("класс"), QStringLiteral("Стьюдента"), QStringLiteral("значащих цифр")})
        QVERIFY2(text.contains(word), qPrintable(word));
}

void HelpPanelTest::aboutDocumentContents() {
    QTextEdit edit;
    QVERIFY(m_form->LoadResID(&edit, 2));
    const QTextDocument &document = *edit.document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        QVERIFY2(block.length() <= 1 || block.blockFormat().alignment() & Qt::AlignHCenter,
                 qPrintable(block.text()));

    // The program name is bold, 18 pt and orange.
    const QTextCharFormat name = formatAt(document, QStringLiteral("«Mirelo»"));
    QCOMPARE(name.fontWeight(), int(QFont::Bold));
    QCOMPARE(name.fontPointSize(), 18.0);
    QCOMPARE(name.foreground().color(), QColor(255, 165, 0));

    const QStringList lines = document.toPlainText().split(u'\n');
    // Each listed sentence must be a whole paragraph of its own, bold and blue.
    for (const QString &line :
         {QStringLiteral("позволяет рассчитывать погрешности прямых измерений."),
          QStringLiteral("В данной версии,  максимальное число опытов ограничено 10-ю опытами.")}) {
        QVERIFY2(lines.contains(line), qPrintable(line));
        const QTextCharFormat format = formatAt(document, line);
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(format.foreground().color(), QColor(Qt::blue));
    }
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(),
                        [](const QString &line) { return line.startsWith(u"Авторы: "); }));
}

void HelpPanelTest::screenReaderReadsFormulasAsText_data() {
    QTest::addColumn<QString>("formula");
    QTest::newRow("instrument error") << QStringLiteral("Δx_пр = (K · A)/(100 %)");
    // The expected texts are the formulas' linear forms, written with the same symbols the help's
    // pictures stand for.
    QTest::newRow("mean") << QStringLiteral("<x> = (x_1 + x_2 + … + x_n)/n = 1/n ∑_(i=1)^n x_i");
    QTest::newRow("dispersion") << QStringLiteral("S = √((∑_(i=1)^n (Δx_i)^2)/(n(n − 1)))");
    QTest::newRow("random error") << QStringLiteral("Δx_сл = t_(p,n) · S");
    QTest::newRow("a condition in words") << QStringLiteral("Δx = Δx_сл, если Δx_сл ≥ 10 Δx_пр");
    QTest::newRow("relative error") << QStringLiteral("ε = Δx/<x> · 100 %");
    QTest::newRow("probable error")
        << QStringLiteral("Δy/y = √((α Δa/a)^2 + (β Δb/b)^2 + (γ Δc/c)^2)");
    QTest::newRow("the last formula") << QStringLiteral("V = (12,347 ± 0,015) см^3");
}

// Through the accessible text of the panel, as a screen reader reads it: each formula is its
// linear text on a line of its own, and offsets in that text lead to the picture.
void HelpPanelTest::screenReaderReadsFormulasAsText() {
    QFETCH(QString, formula);
    click(QStringLiteral("bbHelp"));
    QVERIFY(m_form->HelpRed->isVisible());
    QAccessibleInterface *help = QAccessible::queryAccessibleInterface(m_form->HelpRed);
    QVERIFY(help && help->textInterface());
    QAccessibleTextInterface *text = help->textInterface();
    // The whole accessible text must contain no object replacement character, so every image is
    // read as its description, and the Value text must be that same string.
    const QString all = text->text(0, text->characterCount());
    QVERIFY(!all.contains(QChar::ObjectReplacementCharacter));
    QCOMPARE(help->text(QAccessible::Value), all);
    QVERIFY(all.contains(QStringLiteral("Погрешность прямого измерения\n")));
    // The appended newline lets the last line match, and the surrounding newlines require the
    // formula to be a whole line. indexOf returns the newline before it, so offset, one past that
    // newline, is the formula's first character.
    const qsizetype line = (all + u'\n').indexOf(u'\n' + formula + u'\n');
    QVERIFY2(line > 0, qPrintable(formula));
    const int offset = int(line) + 1;

    // The accessible offset must land the edit's cursor just before the image, and one step
    // forward selects that single image character. The formula's whole linear text therefore
    // stands for one document character.
    text->setCursorPosition(offset);
    QCOMPARE(text->cursorPosition(), offset);
    QTextCursor cursor = m_form->HelpRed->textCursor();
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QCOMPARE(cursor.selectedText(), QString(QChar::ObjectReplacementCharacter));
    QVERIFY(cursor.charFormat().isImageFormat());

    // Selecting the formula's full accessible length selects only the image in the edit. Reading
    // the selection back must give the same offsets, so the mapping holds in both directions.
    text->setSelection(0, offset, offset + int(formula.size()));
    QCOMPARE(m_form->HelpRed->textCursor().selectedText(),
             QString(QChar::ObjectReplacementCharacter));
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(offset, offset + int(formula.size())));
    QCOMPARE(text->text(start, end), formula);
}

void HelpPanelTest::screenReaderFindsHeadings() {
    click(QStringLiteral("bbHelp"));
    QAccessibleInterface *help = QAccessible::queryAccessibleInterface(m_form->HelpRed);
    QVERIFY(help);
    QStringList headings;
    // The children must be indexed consistently. Only those with the Heading role count, and they
    // must be the two section titles in order, parented to the panel and placed inside it unless
    // offscreen.
    for (int i = 0; i < help->childCount(); ++i) {
        QAccessibleInterface *child = help->child(i);
        QVERIFY(child);
        QCOMPARE(help->indexOfChild(child), i);
        if (child->role() != QAccessible::Heading)
            continue;
        headings << child->text(QAccessible::Name);
        QCOMPARE(child->parent(), help);
        QVERIFY(help->rect().contains(child->rect().topLeft()) || child->state().offscreen);
    }
    QCOMPARE(headings, QStringList({QStringLiteral("Погрешность прямого измерения"),
                                    QStringLiteral("Погрешность косвенного измерения")}));
}

QTEST_MAIN(HelpPanelTest)
#include "tst_helppanel.moc"
