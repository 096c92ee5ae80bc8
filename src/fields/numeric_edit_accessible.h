#pragma once

#include <QAccessibleWidget>

namespace dorvane {

class NumericEdit;

// What assistive tools (screen readers) see of a numeric field. Its text is readable with the
// caret and the selection. A read-only field says so (read-only, not editable) and offers no
// editable-text interface at all, so that no tool can write into a result; an editable field
// takes a tool's text as Set Text, through the character rule, as if it had been pasted whole.
class NumericEditAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit NumericEditAccessible(NumericEdit* field);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    void* interface_cast(QAccessible::InterfaceType type) override;
    // The label that may display a fitted text is part of the field, not a child of its own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // QAccessibleTextInterface; offsets count UTF-16 units of the shown text, rectangles and
    // points are in screen coordinates.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface, offered by editable fields only.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    NumericEdit* field() const;
};

// Makes Qt use NumericEditAccessible for every numeric field; safe to call more than once.
void installNumericEditAccessibility();

} // namespace dorvane
