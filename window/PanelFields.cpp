/*
 * Makes the panels' three kinds of widget: the input field, the label tied to a field, and a
 * word-wrapped output label that can be selected. Each is given its object name through named()
 * and its text colour through Look. The field also sets its own background colours.
 */
#include "window/PanelFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace PanelFields {

QLineEdit *field(QWidget *parent, const char *name, const QString &accessibleName, int width) {
    auto *edit = named(new QLineEdit(parent), name);
    edit->setAccessibleName(accessibleName);
    if (width > 0)
        edit->setFixedWidth(width);
    Look::setTextColor(edit, Look::Navy);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Disabled, QPalette::Base, Look::WindowColor);
    edit->setPalette(colours);
    return edit;
}

QLabel *labelFor(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text, parent);
    // The buddy makes a mnemonic in the label's text move focus to the field.
    label->setBuddy(buddy);
    Look::setTextColor(label, Look::Maroon);
    return label;
}

QLabel *output(QWidget *parent, const char *name, const QString &description,
               const QColor &colour) {
    auto *label = named(new QLabel(parent), name);
    label->setAccessibleDescription(description);
    label->setWordWrap(true);
    // Plain text keeps a value containing tags from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Look::setTextColor(label, colour);
    return label;
}

} // namespace PanelFields
