// The window's look against the desktop's: with the desktop's palette dark, light or of high
// contrast, set before the window is made, every text the window shows is measured from its
// pixels against the background around it.

#include "support/Contrast.h"
#include "support/ErrorRecorder.h"
#include "table/MeasurementGrid.h"
#include "widgets/ErrorBox.h"
#include "widgets/LinkLabel.h"
#include "widgets/ValueList.h"
#include "window/UInaccur.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// What Qt's GTK theme gives for GNOME's Adwaita-dark.
QPalette adwaitaDark() {
    // The two-colour constructor derives the remaining roles from the button and window colours.
    // The lines below then override single roles.
    QPalette p(QColor(53, 53, 53), QColor(53, 53, 53));
    // QPalette::All writes the role into the active, inactive and disabled groups alike, so an
    // unfocused window shows the same colours.
    const auto all = [&p](QPalette::ColorRole role, QColor color) {
        p.setColor(QPalette::All, role, color);
    };
    all(QPalette::WindowText, QColor(238, 238, 236));
    all(QPalette::Base, QColor(45, 45, 45));
    all(QPalette::AlternateBase, QColor(53, 53, 53));
    all(QPalette::Text, QColor(238, 238, 236));
    all(QPalette::ButtonText, QColor(238, 238, 236));
    all(QPalette::Highlight, QColor(21, 83, 158));
    all(QPalette::HighlightedText, Qt::white);
    all(QPalette::ToolTipBase, QColor(30, 30, 30));
    all(QPalette::ToolTipText, Qt::white);
    all(QPalette::Light, QColor(74, 74, 74));
    all(QPalette::Dark, QColor(27, 27, 27));
    all(QPalette::Shadow, Qt::black);
    return p;
}

// Windows' "High Contrast Black".
QPalette highContrastBlack() {
    QPalette p(Qt::black, Qt::black);
    const auto all = [&p](QPalette::ColorRole role, QColor color) {
        p.setColor(QPalette::All, role, color);
    };
    all(QPalette::WindowText, Qt::white);
    all(QPalette::Base, Qt::black);
    all(QPalette::Text, Qt::white);
    all(QPalette::ButtonText, Qt::white);
    all(QPalette::Highlight, QColor(26, 235, 255));
    all(QPalette::HighlightedText, Qt::black);
    all(QPalette::ToolTipBase, Qt::black);
    all(QPalette::ToolTipText, Qt::white);
    all(QPalette::Link, Qt::yellow);
    return p;
}

// A text as it stands in an area of a picture: the background is the area's commonest
// colour, the text its pixel farthest from it in contrast (a glyph's core, not its softened
// edge).
struct Measured {
    QColor text;
    QColor background;
    // Starting at 1, the ratio of a colour with itself, means an area of a single colour reports
    // ratio 1 with text equal to background.
    double ratio = 1;
};

// The background is the colour with the most pixels, and the text is the colour with the greatest
// Contrast::ratio against it. For example, in an area of 100 pixels with 80 white, 15 black and 5
// grey, the background is white and the text is black. Ties in the count keep whichever colour the
// hash yields first, and QHash order is unspecified.
Measured measure(const QImage &image, const QRect &area) {
    // Clipping keeps pixel() inside the image. An area wholly outside leaves the counts empty, so
    // the result keeps ratio 1 and fails any minimum above 1.
    const QRect inside = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    Measured m;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            m.background = QColor::fromRgb(it.key());
        }
    }
    m.text = m.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = Contrast::ratio(QColor::fromRgb(it.key()), m.background);
        if (ratio > m.ratio) {
            m.ratio = ratio;
            m.text = QColor::fromRgb(it.key());
        }
    }
    return m;
}

// Where a widget's rectangle lies in its window's picture.
QRect inWindow(const QWidget *widget, const QRect &rect) {
    // Only the top-left corner is mapped and the size is kept, so the widget must not be scaled
    // within its window.
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

QRect cellRect(QAbstractItemView *view, int row, int column) {
    // visualRect is in viewport coordinates, so the mapping starts from the viewport rather than
    // from the view itself.
    return inWindow(view->viewport(), view->visualRect(view->model()->index(row, column)));
}

// A cell of the measurement table by its column and row; row 0 is the header.
QRect gridCell(MeasurementGrid *grid, int col, int row) {
    // The model row is one less than the grid row because the header counts as row 0. For example,
    // gridCell(grid, 1, 2) gives model row 1, column 1.
    return cellRect(grid, row - 1, col);
}

QRect titleSection(QHeaderView *title, int section) {
    // The section spans its own width at its scrolled position and the header's full height.
    return inWindow(title, QRect(title->sectionViewportPosition(section), 0,
                                 title->sectionSize(section), title->height()));
}

// The part of the check box right of its box, and the inside of the box, without its frame.
QRect checkBoxPart(QCheckBox *box, bool indicator) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // Shrinking the indicator by 3 pixels on each side leaves out its frame. The caption area
    // starts one pixel right of the indicator, so an indicator ending at x 15 gives a caption from
    // x 16 to the box's bottom-right.
    const QRect area = indicator ? mark.adjusted(3, 3, -3, -3)
                                 : QRect(QPoint(mark.right() + 1, 0), box->rect().bottomRight());
    return inWindow(box, area);
}

} // namespace

class LookTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The palette is read before any row changes it, so cleanup can restore it after each row
        // and every row starts from the same desktop.
        m_desktop = QApplication::palette();
        s_previousHandler = qInstallMessageHandler(withoutWindowManagerNotes);
    }
    void cleanupTestCase() { qInstallMessageHandler(s_previousHandler); }
    void cleanup() { QApplication::setPalette(m_desktop); }
    void everyTextIsReadableOnAnyDesktop_data();
    void everyTextIsReadableOnAnyDesktop();

private:
    // The offscreen platform has no window manager: raising the list and the tool tip,
    // grabbing the keyboard for the list and sizing the box are noted as not done there.
    static void withoutWindowManagerNotes(QtMsgType type, const QMessageLogContext &context,
                                          const QString &message) {
        static const QStringList notes{
            QStringLiteral("This plugin does not support raise()"),
            QStringLiteral("This plugin does not support grabbing the keyboard"),
            QStringLiteral("This plugin does not support propagateSizeHints()")};
        // Only these exact warnings, and only on the offscreen platform, are dropped. Everything
        // else goes on to the handler that was installed before.
        if (type == QtWarningMsg && notes.contains(message) &&
            QGuiApplication::platformName() == u"offscreen")
            return;
        if (s_previousHandler)
            s_previousHandler(type, context, message);
    }
    // It is static so that the static handler can forward to it.
    static inline QtMessageHandler s_previousHandler = nullptr;

    QPalette m_desktop;
};

void LookTest::everyTextIsReadableOnAnyDesktop_data() {
    // Each row gives a palette to install, the name of the text to measure, and the least contrast
    // ratio it must reach.
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum");

    const QList<std::pair<const char *, QPalette>> desktops{
        {"light desktop", QPalette()},
        {"Adwaita-dark", adwaitaDark()},
        {"high contrast black", highContrastBlack()},
    };
    const QStringList texts{
        "result caption",
        "link",
        "mode box caption",
        "mode box tick",
        "probability label",
        "probability field",
        "probability list",
        "probability list, selected",
        "button О программе",
        "button Справка",
        "button Расчитать",
        "button Обновить",
        "button Закрыть",
        "data panel caption",
        "table header",
        "row number",
        "reading",
        "deviation",
        "selected cell",
        "selected cell, table without focus in working mode",
        "result list title",
        "result key",
        "result value",
        "help heading",
        "help text",
        "error box",
        "tool tip",
    };
    // Each of the three desktops gets the 27 texts at 4.5 plus the chart caption at 3.1, so there
    // are 28 rows per desktop and 84 in all. Rows are named like "Adwaita-dark: link".
    for (const auto &[desktop, palette] : desktops) {
        for (const QString &text : texts) {
            QTest::addRow("%s: %s", desktop, qPrintable(text)) << palette << text << 4.5;
        }
        // The described white on fuchsia has 3,1 : 1 on every desktop; it must stay that.
        QTest::addRow("%s: chart caption", desktop)
            << palette << QStringLiteral("chart caption") << 3.1;
    }
}

void LookTest::everyTextIsReadableOnAnyDesktop() {
    QFETCH(QPalette, desktop);
    QFETCH(QString, text);
    QFETCH(double, minimum);
    // The palette is set before the form is built so that the form takes it from its creation.
    QApplication::setPalette(desktop);
    // The recorder exists for the whole run, and what it collects is checked empty at the end.
    ErrorRecorder errors;
    TMainForm form;
    form.show();
    form.activateWindow();
    // The window must be active so that focus and selection are drawn in their active colours.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Calculating fills the result caption. Without this the caption would be empty and its area a
    // single colour.
    QTest::mouseClick(form.bbResult, Qt::LeftButton);
    QVERIFY(!form.LbResult->text().isEmpty());
    // The caption grows with its text on the next pass of the event loop.
    QApplication::processEvents();

    QImage picture;
    QRect area;
    // A branch that needs another window fills picture itself, and its area is then in that
    // window's coordinates. Otherwise the form is grabbed after the branch.
    const auto shot = [&](QWidget *widget) { picture = widget->grab().toImage(); };

    if (text == u"result caption") {
        area = inWindow(form.LbResult, form.LbResult->rect());
    } else if (text == u"link") {
        area = inWindow(form.URL, form.URL->rect());
    } else if (text == u"mode box caption") {
        area = checkBoxPart(form.demoCheck, false);
    } else if (text == u"mode box tick") {
        // The tick is measured only after checking, so that a mark is drawn.
        form.demoCheck->setChecked(true);
        area = checkBoxPart(form.demoCheck, true);
    } else if (text == u"probability label") {
        area = inWindow(form.Label1, form.Label1->rect());
    } else if (text == u"probability field") {
        area = inWindow(form.Proba, form.Proba->lineEdit()->geometry());
    } else if (text.startsWith(u"probability list")) {
        form.Proba->showPopup();
        QAbstractItemView *list = form.Proba->view();
        QTRY_VERIFY(list->isVisible());
        // Row 0 is the current row, as checked below, so it is drawn selected. Row 1 gives
        // unselected text.
        const int row = text.endsWith(u"selected") ? 0 : 1;
        QCOMPARE(list->currentIndex().row(), 0);
        picture = list->viewport()->grab().toImage();
        // The area stays in viewport coordinates to match the viewport grab.
        area = list->visualRect(list->model()->index(row, 0));
    } else if (text.startsWith(u"button ")) {
        // Dropping the 7 characters of "button " leaves the caption, for example "Закрыть", which
        // must match exactly one button's text or the row fails.
        const QString caption = text.mid(7);
        const auto buttons = form.findChildren<QToolButton *>();
        const auto button = std::find_if(buttons.cbegin(), buttons.cend(),
                                         [&](QToolButton *b) { return b->text() == caption; });
        QVERIFY(button != buttons.cend());
        area = inWindow(*button, (*button)->rect());
    } else if (text == u"data panel caption") {
        // contentsRect leaves out the panel's frame.
        area = inWindow(form.Panel1, form.Panel1->contentsRect());
    } else if (text == u"chart caption") {
        area = inWindow(form.Panel2, form.Panel2->contentsRect());
    } else if (text == u"table header") {
        area = titleSection(form.DatGrid->horizontalHeader(), 1);
    } else if (text == u"row number") {
        area = gridCell(form.DatGrid, 0, 2);
    } else if (text == u"reading") {
        area = gridCell(form.DatGrid, 1, 2);
    } else if (text == u"deviation") {
        area = gridCell(form.DatGrid, 2, 2);
    } else if (text == u"selected cell") {
        form.DatGrid->setFocus();
        // The same row number 3 goes to both setRow and gridCell, and gridCell treats row 0 as the
        // header.
        form.DatGrid->setRow(3);
        QVERIFY(form.DatGrid->hasFocus());
        area = gridCell(form.DatGrid, form.DatGrid->Col(), 3);
    } else if (text.startsWith(u"selected cell, ")) {
        // The mode box is ticked and a reading is entered. Focus then moves to the probability
        // box, so the selected cell is drawn while the table lacks focus.
        QTest::mouseClick(form.demoCheck, Qt::LeftButton);
        QVERIFY(form.demoCheck->isChecked());
        form.DatGrid->setCells(1, 1, QStringLiteral("12,5"));
        form.DatGrid->setRow(1);
        form.Proba->setFocus();
        QVERIFY(!form.DatGrid->hasFocus());
        area = gridCell(form.DatGrid, form.DatGrid->Col(), 1);
    } else if (text == u"result list title") {
        area = titleSection(form.ResList->horizontalHeader(), 0);
    } else if (text == u"result key") {
        area = cellRect(form.ResList, 0, 0);
    } else if (text == u"result value") {
        area = cellRect(form.ResList, 0, 1);
    } else if (text.startsWith(u"help ")) {
        QTest::mouseClick(form.bbHelp, Qt::LeftButton);
        QVERIFY(form.HelpRed->isVisible());
        QTextDocument *document = form.HelpRed->document();
        const QTextBlock block =
            text.endsWith(u"heading") ? document->begin() : document->begin().next();
        QVERIFY(block.text().size() > 10);
        // The block's rectangle is cut to the viewport, so only its visible part is measured.
        const QRect shown = document->documentLayout()->blockBoundingRect(block).toAlignedRect() &
                            form.HelpRed->viewport()->rect();
        area = inWindow(form.HelpRed->viewport(), shown);
    } else if (text == u"error box") {
        // The box is destroyed when the branch ends. It is grabbed first, and its label is located
        // in the box's own coordinates.
        const std::unique_ptr<QMessageBox> box =
            ErrorBox::createBox(&form, QStringLiteral("Mirelo"), QStringLiteral("Текст ошибки."));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        shot(box.get());
        area = QRect(label->mapTo(box.get(), QPoint()), label->size());
    } else if (text == u"tool tip") {
        // The point lies inside the button. The tip has its own top-level window, which
        // QTRY_VERIFY polls for until it is visible.
        QToolTip::showText(form.bbResult->mapToGlobal(QPoint(4, 4)), form.bbResult->toolTip(),
                           form.bbResult);
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    return w;
            return static_cast<QWidget *>(nullptr);
        }()));
        // The tip is grabbed before it is hidden, and its contentsRect is already in the tip's own
        // coordinates.
        shot(tip);
        area = tip->contentsRect();
        QToolTip::hideText();
    } else {
        QFAIL(qPrintable(QStringLiteral("no such text: ") + text));
    }
    if (picture.isNull()) {
        // One more pass lets changes made in the branch, such as checking the box or moving focus,
        // be painted before the grab.
        QApplication::processEvents();
        shot(&form);
    }
    // An empty area fails here rather than being measured as nothing.
    QVERIFY(area.isValid());
    const Measured m = measure(picture, area);
    // On failure the message shows the colours and the ratio, like "#ffffff on #353535: 3.10 : 1".
    QVERIFY2(m.ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3 : 1")
                                                .arg(m.text.name(), m.background.name())
                                                .arg(m.ratio, 0, 'f', 2)));
    // A readable picture is not enough: the run must also have recorded no errors.
    QVERIFY2(errors.texts.isEmpty(), qPrintable(errors.texts.join(u'\n')));
}

// The moc include after it is needed because LookTest declares Q_OBJECT in this source file.
QTEST_MAIN(LookTest)
#include "tst_look.moc"
