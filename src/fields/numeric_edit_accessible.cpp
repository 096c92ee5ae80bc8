/*
 * Presents a numeric field to assistive tools through Qt's accessibility layer. Once the factory
 * is installed, Qt calls it to wrap a field, and tools then reach the text, caret and selection
 * through the interfaces that interface_cast hands out. The adapter stores no text or offsets of
 * its own: each call reads the field afresh. Edits by range are turned into a new whole text and
 * take the same path into the field as Set Text.
 */
#include "numeric_edit_accessible.h"

#include "numeric_edit.h"

#include <algorithm>

namespace dorvane {

namespace {

// Qt tries the class names of an object from its own class up through its bases, so a subclass is
// matched when its base's name comes up. A null result leaves the object to other factories.
QAccessibleInterface* numericEditFactory(const QString& key, QObject* object) {
    if (key != QLatin1String(NumericEdit::staticMetaObject.className()))
        return nullptr;
    if (auto* field = qobject_cast<NumericEdit*>(object))
        return new NumericEditAccessible(field);
    return nullptr;
}

} // namespace

NumericEditAccessible::NumericEditAccessible(NumericEdit* field)
    : QAccessibleWidget(field, QAccessible::EditableText) {}

NumericEdit* NumericEditAccessible::field() const { return static_cast<NumericEdit*>(widget()); }

QAccessible::State NumericEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    const bool readOnly = field()->isFieldReadOnly();
    state.readOnly = readOnly;
    state.editable = !readOnly;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

QString NumericEditAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return field()->text();
    return QAccessibleWidget::text(t);
}

void NumericEditAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t == QAccessible::Value)
        field()->setFieldTextFromAssistant(text);
    else
        QAccessibleWidget::setText(t, text);
}

// With several base classes, each interface sits at its own address inside the object. The cast
// must therefore happen before the pointer becomes void*, or the caller would use the wrong
// vtable. Read-only is checked at each query, so the answer follows the field's current state.
void* NumericEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return field()->isFieldReadOnly() ? nullptr
                                          : static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The offsets are zeroed first, so an unknown index or a missing selection yields the empty range
// 0 to 0.
void NumericEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int NumericEditAccessible::selectionCount() const { return field()->hasSelectedText() ? 1 : 0; }

// The field has a single selection, so adding one replaces whatever was selected.
void NumericEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void NumericEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        field()->deselect();
}

// Offsets are clamped and then turned into a start and a length: in a text of 5, offsets 2 and 9
// become start 2, length 3. An end before the start gives a negative length.
void NumericEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    const int start = std::clamp(startOffset, 0, count);
    const int end = std::clamp(endOffset, 0, count);
    field()->setSelection(start, end - start);
}

int NumericEditAccessible::cursorPosition() const { return field()->cursorPosition(); }

void NumericEditAccessible::setCursorPosition(int position) {
    field()->setCursorPosition(position);
}

QString NumericEditAccessible::text(int startOffset, int endOffset) const {
    const QString shown = field()->text();
    const int count = static_cast<int>(shown.size());
    // The start is clamped first because it is the lower bound for the end, and std::clamp needs
    // its bounds in order. For "1250", offsets 1 and 9 give "250", and 3 and 1 give an empty
    // string.
    const int start = std::clamp(startOffset, 0, count);
    // -1 stands for the end of the text.
    const int end = endOffset < 0 ? count : std::clamp(endOffset, start, count);
    return shown.mid(start, end - start);
}

int NumericEditAccessible::characterCount() const {
    return static_cast<int>(field()->text().size());
}

QRect NumericEditAccessible::characterRect(int offset) const {
    const QRect local = field()->characterRect(offset);
    if (local.isEmpty())
        return {};
    return local.translated(field()->mapToGlobal(QPoint(0, 0)));
}

int NumericEditAccessible::offsetAtPoint(const QPoint& point) const {
    return field()->characterAt(field()->mapFromGlobal(point));
}

void NumericEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The line edit scrolls to show the caret: put it at the end, then at the start.
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString NumericEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run without attributes covers the whole text.
    *startOffset = offset < 0 ? -1 : 0;
    *endOffset = offset < 0 ? -1 : characterCount();
    return {};
}

void NumericEditAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void NumericEditAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

// Edits a copy and hands over the whole result, so the field judges the complete text and not just
// the inserted piece. For "1250", replacing 1 to 3 with "9" submits "190".
void NumericEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    QString changed = field()->text();
    const int count = static_cast<int>(changed.size());
    const int start = std::clamp(startOffset, 0, count);
    const int end = endOffset < 0 ? count : std::clamp(endOffset, start, count);
    changed.replace(start, end - start, text);
    field()->setFieldTextFromAssistant(changed);
}

void installNumericEditAccessibility() {
    // The initializer of a function-local static runs once, even with concurrent callers, so later
    // calls register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(numericEditFactory);
        return true;
    }();
    (void)installed;
}

} // namespace dorvane
