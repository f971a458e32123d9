#pragma once
// The pieces the panels («Итог», «Работа», the indirect quantity's editor) are built of, in
// the window's own colours: a desktop theme's dark base would otherwise meet the panels' dark
// text.

#include "widgets/Look.h"

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace PanelFields {

template <class W> W *named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A field named for assistive technology; `width` 0 leaves its width to the layout. A field
// not in use shows the window's colour.
QLineEdit *field(QWidget *parent, const char *name, const QString &accessibleName, int width = 0);
QLabel *labelFor(QWidget *parent, const QString &text, QWidget *buddy);
// A label's text is its accessible name, so the value is what a screen reader reads; the
// description says what it is.
QLabel *output(QWidget *parent, const char *name, const QString &description,
               const QColor &colour = Look::Navy);

} // namespace PanelFields
