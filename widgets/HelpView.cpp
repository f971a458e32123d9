/*
 * Presents the help text view to assistive technology as editable text with headings as child
 * items. A factory installed on the first HelpView construction supplies that interface. Text is
 * reported in a readable form, where each image placeholder becomes its picture description.
 * ReadableText maps between offsets in that text and document positions. The readable text and the
 * heading interfaces are cached, and they are rebuilt lazily when the document, its revision or
 * its character count changes.
 */
#include "widgets/HelpView.h"

#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The document's text as it is read, and the offset in it where each document position
// starts; one entry per position, the last one for the end.
struct ReadableText {
    // The text read out, with a newline between blocks and each described image replaced by its
    // description.
    QString text;
    // This is never empty once built, because the end entry is always appended.
    QList<int> starts;

    int offsetOf(int position) const {
        // Positions outside the document clamp to the first or last entry, so the end position
        // maps to the text's length.
        return starts.value(std::clamp(position, 0, int(starts.size()) - 1), 0);
    }
    // The document position whose text holds `offset`.
    int positionOf(int offset) const {
        // Offsets inside an image description map to the image. Take block "x￼y" with description
        // "Graph": starts are [0, 1, 6, 7]. positionOf(3) finds 6 at index 2 and returns 1, the
        // image.
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), offset);
        return std::max(0, int(after - starts.cbegin()) - 1);
    }
};

ReadableText readableTextOf(const QTextDocument &document) {
    ReadableText result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            // The separator between blocks is a document position of its own, read as '\n'. That
            // keeps exactly one entry per position.
            result.starts.append(int(result.text.size()));
            result.text += u'\n';
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Only image fragments carry a description. A replacement character in any other
            // fragment stays as it is.
            const QString description = format.isImageFormat()
                                            ? format.property(PictureDescriptionProperty).toString()
                                            : QString();
            for (const QChar c : fragment.text()) {
                result.starts.append(int(result.text.size()));
                // An image without a description keeps its single placeholder character.
                if (c == QChar::ObjectReplacementCharacter && !description.isEmpty())
                    result.text += description;
                else
                    result.text += c;
            }
        }
    }
    // This end entry lets offsetOf and positionOf handle the end of the text.
    result.starts.append(int(result.text.size()));
    return result;
}

QPoint viewportOrigin(const HelpView *view) {
    // Accessibility rectangles are in screen coordinates, so every rect here is shifted by this
    // point.
    return view->viewport()->mapToGlobal(QPoint(0, 0));
}

// A heading of the shown document: no widget of its own, it is found by its block.
class AccessibleHeading : public QAccessibleInterface {
public:
    // The heading is tied to its block's start position and the block text at the time of the last
    // rebuild.
    AccessibleHeading(HelpView *view, int position, const QString &text)
        : m_view(view), m_position(position), m_text(text) {}

    // The view is held by a QPointer, so the heading turns invalid once the view is destroyed.
    bool isValid() const override { return !m_view.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data())->window() : nullptr;
    }
    QAccessibleInterface *parent() const override {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? m_text : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::Heading; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // The heading is invisible when the view is gone or hidden. Otherwise it is offscreen when
        // its rect misses the viewport on screen.
        if (!m_view || !m_view->isVisible()) {
            state.invisible = true;
            return state;
        }
        state.offscreen =
            !rect().intersects(QRect(viewportOrigin(m_view.data()), m_view->viewport()->size()));
        return state;
    }
    QRect rect() const override {
        if (!m_view)
            return {};
        const QTextBlock block = m_view->document()->findBlock(m_position);
        const QRectF area = m_view->document()->documentLayout()->blockBoundingRect(block);
        const QPoint scrolled(m_view->horizontalScrollBar()->value(),
                              m_view->verticalScrollBar()->value());
        // The block rect is in document coordinates, so scrolling is subtracted and the viewport
        // origin added. A block at y 300, scrolled by 250, in a viewport at screen y 100 lands at
        // y 150.
        return area.toAlignedRect().translated(viewportOrigin(m_view.data()) - scrolled);
    }

private:
    QPointer<HelpView> m_view;
    int m_position;
    QString m_text;
};

class AccessibleHelpView : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit AccessibleHelpView(HelpView *view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}
    // Heading interfaces were registered with Qt, so they are released by id with this interface.
    ~AccessibleHelpView() override { dropHeadings(); }

    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // The editing interface is offered only while the view is not read-only.
        if (t == QAccessible::EditableTextInterface && !view()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        // The value is the readable text, so screen readers hear image descriptions in place of
        // placeholders.
        if (t == QAccessible::Value)
            return readable().text;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.readOnly = view()->isReadOnly();
        state.editable = !view()->isReadOnly();
        return state;
    }

    // The widget's own children first (the viewport and the scroll bars), then the headings.
    int childCount() const override {
        return QAccessibleWidget::childCount() + int(headings().size());
    }
    QAccessibleInterface *child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const auto &list = headings();
        // An index past the last heading gives nullptr.
        return index - own < int(list.size()) ? list[std::size_t(index - own)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const auto &list = headings();
        const auto found = std::find(list.cbegin(), list.cend(), child);
        if (found != list.cend())
            return QAccessibleWidget::childCount() + int(found - list.cbegin());
        return QAccessibleWidget::indexOfChild(child);
    }

    // QAccessibleTextInterface, in offsets of the readable text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
        // Only one selection exists, index 0. Any other index, or no selection, reports the range
        // 0 to 0.
        const QTextCursor cursor = view()->textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection())
            return;
        const ReadableText &r = readable();
        *startOffset = r.offsetOf(cursor.selectionStart());
        *endOffset = r.offsetOf(cursor.selectionEnd());
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        // There is only one selection, so adding one replaces the current one.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = view()->textCursor();
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0)
            return;
        const ReadableText &r = readable();
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(r.positionOf(startOffset));
        // The anchor goes to the start and the cursor to the end, so the view's selection keeps
        // the caller's direction.
        cursor.setPosition(r.positionOf(endOffset), QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }
    int cursorPosition() const override {
        return readable().offsetOf(view()->textCursor().position());
    }
    void setCursorPosition(int position) override {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(readable().positionOf(position));
        view()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override {
        const QString &all = readable().text;
        const int start = std::clamp(startOffset, 0, int(all.size()));
        // The end is held at or after the start, so a reversed range gives an empty string.
        const int end = std::clamp(endOffset, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(readable().text.size()); }
    QRect characterRect(int offset) const override {
        QTextCursor cursor(view()->document());
        cursor.setPosition(readable().positionOf(offset));
        // cursorRect gives a caret-thin rect at the character's left edge.
        QRect area = view()->cursorRect(cursor);
        QTextCursor next = cursor;
        if (next.movePosition(QTextCursor::NextCharacter)) {
            const QRect after = view()->cursorRect(next);
            // It widens to the next caret only when that caret is on the same line and to the
            // right. At a line end the rect stays caret-thin.
            if (after.top() == area.top() && after.left() > area.left())
                area.setRight(after.left() - 1);
        }
        return area.translated(viewportOrigin(view()));
    }
    int offsetAtPoint(const QPoint &point) const override {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        // Points outside the visible viewport give -1.
        if (!view()->viewport()->rect().contains(local))
            return -1;
        return readable().offsetOf(view()->cursorForPosition(local).position());
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        const ReadableText &r = readable();
        QTextCursor cursor(view()->document());
        cursor.setPosition(r.positionOf(endIndex));
        // Scrolling to the end first and then to the start leaves the start visible, and the end
        // too when the range fits. The view's cursor ends up collapsed at the start.
        view()->setTextCursor(cursor);
        view()->ensureCursorVisible();
        cursor.setPosition(r.positionOf(startIndex));
        view()->setTextCursor(cursor);
        view()->ensureCursorVisible();
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override {
        // No text attributes are reported; the whole text is given as one run.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // QAccessibleEditableTextInterface, in offsets of the readable text.
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override {
        // This check also covers callers that reach these methods without interface_cast.
        if (view()->isReadOnly())
            return;
        const ReadableText &r = readable();
        QTextCursor cursor(view()->document());
        // The edit goes through a cursor of its own rather than the view's text cursor.
        cursor.setPosition(r.positionOf(startOffset));
        cursor.setPosition(r.positionOf(endOffset), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private:
    HelpView *view() const { return static_cast<HelpView *>(widget()); }

    // Read again when the document or its text changed since the last time.
    bool stale() const {
        QTextDocument *document = view()->document();
        // Comparing the document pointer catches a replaced document. The QPointer also turns null
        // when the document is deleted.
        return m_document != document || m_revision != document->revision() ||
               m_characters != document->characterCount();
    }
    void refresh() const {
        if (!stale())
            return;
        QTextDocument *document = view()->document();
        m_document = document;
        m_revision = document->revision();
        m_characters = document->characterCount();
        m_readable = readableTextOf(*document);
        // Old heading interfaces are released before the new ones are registered, so none build up
        // across rebuilds.
        dropHeadings();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Only blocks with a positive heading level become headings.
            if (block.blockFormat().headingLevel() <= 0)
                continue;
            auto *heading = new AccessibleHeading(view(), block.position(), block.text());
            // Qt keeps the registered interface, and the id is what dropHeadings later deletes it
            // by.
            m_headingIds.push_back(QAccessible::registerAccessibleInterface(heading));
            m_headings.push_back(heading);
        }
    }
    const ReadableText &readable() const {
        refresh();
        return m_readable;
    }
    const std::vector<QAccessibleInterface *> &headings() const {
        refresh();
        return m_headings;
    }
    // By their ids, as the cache may have let some go already.
    void dropHeadings() const {
        // Deleting by id leaves it to Qt to skip interfaces it has already let go.
        for (const QAccessible::Id id : m_headingIds)
            QAccessible::deleteAccessibleInterface(id);
        m_headingIds.clear();
        m_headings.clear();
    }

    mutable QPointer<QTextDocument> m_document;
    // These start at -1 and the document pointer starts null, so the first read always rebuilds.
    mutable int m_revision = -1;
    mutable int m_characters = -1;
    mutable ReadableText m_readable;
    mutable std::vector<QAccessibleInterface *> m_headings;
    mutable std::vector<QAccessible::Id> m_headingIds;
};

QAccessibleInterface *accessibleHelpView(const QString &className, QObject *object) {
    // Only a widget whose class name is "HelpView" gets this interface; anything else gets
    // nullptr.
    if (className == QLatin1String("HelpView") && object->isWidgetType())
        return new AccessibleHelpView(static_cast<HelpView *>(object));
    return nullptr;
}

} // namespace

HelpView::HelpView(QWidget *parent) : QTextEdit(parent) {
    // Before anything of this widget reaches assistive technology, as for the chart.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleHelpView);
        return true;
    }();
    Q_UNUSED(installed);
}

QString HelpView::readableText() const {
    // This builds the readable text afresh on each call and does not share the accessibility
    // cache.
    return readableTextOf(*document()).text;
}
