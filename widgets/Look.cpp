#include "widgets/Look.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <QWidget>

namespace Look {

namespace {

// The given families and, for each, the installed ones that stand in for it, nearest first.
struct Stand {
    const char *given;
    QStringList nearest;
};

const Stand &standFor(const char *family) {
    static const QStringList sansSerif{QStringLiteral("Microsoft Sans Serif"),
                                       QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    static const Stand stands[] = {
        {"MS Sans Serif", sansSerif},
        {"System", sansSerif},
        {"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
        {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")}},
    };
    for (const Stand &stand : stands) {
        if (qstrcmp(stand.given, family) == 0)
            return stand;
    }
    static const Stand none{"", {}};
    return none;
}

QString resolve(const char *family) {
    const QString given = QString::fromLatin1(family);
    // The installed families as listed, not hasFamily(): that asks fontconfig to resolve the
    // name as an alias first, which costs a third of the program's start-up.
    static const QStringList installed = QFontDatabase::families();
    if (installed.contains(given))
        return given;
    QStringList nearest;
    for (const QString &face : standFor(family).nearest) {
        if (installed.contains(face))
            nearest << face;
    }
    if (Platform::asksGivenFontFamilies()) {
        // Still asked by name, but where the system lacks the family (Wine without Microsoft's
        // faces) Qt would take the first face it lists, a mathematical one there, wide and with
        // glyph boxes too tall for a one-line field to show its text at all.
        if (!nearest.isEmpty())
            QFont::insertSubstitutions(given, nearest);
        return given;
    }
    return nearest.value(0, given);
}

// Gives each tool tip, as it is shown, a style sheet of the look's tool-tip colours.
class ToolTipLook : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::Show && object->inherits("QTipLabel")) {
            // In place of the empty sheet Qt gives a new tip just before showing it, through
            // which the tip would take the sheet of the widget it explains (none here).
            static const QString look = sheet();
            auto *tip = static_cast<QWidget *>(object);
            if (tip->styleSheet() != look) {
                const QSize hint = tip->sizeHint();
                tip->setStyleSheet(look);
                // The sheet's border widens the tip that was sized without it.
                tip->resize(tip->size() + tip->sizeHint() - hint);
            }
        }
        return false;
    }

private:
    static QString sheet() {
        const QPalette look = palette();
        return QStringLiteral("color: %1; background-color: %2; border: 1px solid %1;")
            .arg(look.color(QPalette::ToolTipText).name(),
                 look.color(QPalette::ToolTipBase).name());
    }
};

} // namespace

void keepToolTipsInLook() {
    static ToolTipLook *const filter = [] {
        auto *look = new ToolTipLook(qApp);
        qApp->installEventFilter(look);
        return look;
    }();
    Q_UNUSED(filter);
}

QString installedFamily(const char *family) {
    // Asked by its installed name, a font needs no substitution list: Qt would otherwise build
    // one for every family, size and weight the window asks for.
    static QHash<QByteArray, QString> resolved;
    const QByteArray key(family);
    auto found = resolved.constFind(key);
    if (found == resolved.constEnd())
        found = resolved.insert(key, resolve(family));
    return *found;
}

QFont font(const char *family, int pixelSize, bool bold) {
    QFont font(installedFamily(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QPalette palette() {
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor grey(128, 128, 128);
    QPalette palette;
    const auto all = [&palette](QPalette::ColorRole role, const QColor &color) {
        palette.setColor(QPalette::All, role, color);
    };
    all(QPalette::Window, WindowColor);
    all(QPalette::WindowText, black);
    all(QPalette::Base, white);
    all(QPalette::AlternateBase, QColor(236, 234, 230));
    all(QPalette::Text, black);
    all(QPalette::Button, WindowColor);
    all(QPalette::ButtonText, black);
    all(QPalette::BrightText, white);
    all(QPalette::Light, white);
    all(QPalette::Midlight, QColor(227, 224, 219));
    all(QPalette::Mid, QColor(160, 160, 160));
    all(QPalette::Dark, grey);
    all(QPalette::Shadow, QColor(64, 64, 64));
    all(QPalette::Highlight, Highlight);
    all(QPalette::HighlightedText, white);
    all(QPalette::ToolTipBase, QColor(255, 255, 225));
    all(QPalette::ToolTipText, black);
    all(QPalette::PlaceholderText, QColor(96, 96, 96));
    all(QPalette::Link, QColor(Qt::blue));
    all(QPalette::LinkVisited, Purple);
    // Disabled: grey text, and fields in the window's colour, as Windows shows them.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, grey);
    palette.setColor(QPalette::Disabled, QPalette::Base, WindowColor);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, grey);
    return palette;
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, color);
    }
    widget->setPalette(palette);
}

void setHighlight(QWidget *widget, const QColor &highlight, const QColor &highlightedText) {
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
    }
    widget->setPalette(palette);
}

void setBackground(QWidget *widget, QPalette::ColorRole role, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace Look
