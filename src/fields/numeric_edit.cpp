#include "numeric_edit.h"

#include "caret_steps.h"
#include "field_edit_menu.h"
#include "number_text.h"
#include "numeric_edit_accessible.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

namespace dorvane {

namespace {

constexpr char16_t kFirstPrintable = 32;
constexpr char16_t kDeleteCharacter = 127;
// A line edit keeps this many pixels free left and right of its text inside the frame.
constexpr int kLineEditTextMargin = 2;
// The caret's own pixel, which a line edit keeps free after a right-aligned text.
constexpr int kCaretWidth = 1;
// A line edit's cursor rectangle starts this many pixels left of the caret's own pixel.
constexpr int kCursorRectLead = 5;

bool matchesAny(QKeyEvent* event, std::initializer_list<QKeySequence::StandardKey> keys) {
    for (const QKeySequence::StandardKey key : keys)
        if (event->matches(key))
            return true;
    return false;
}

// Keys that only move the caret, select or copy: all a read-only field lets through.
bool isViewingKey(QKeyEvent* event) {
    using K = QKeySequence;
    return matchesAny(event, {K::Copy,
                              K::SelectAll,
                              K::MoveToNextChar,
                              K::MoveToPreviousChar,
                              K::MoveToNextWord,
                              K::MoveToPreviousWord,
                              K::MoveToStartOfLine,
                              K::MoveToEndOfLine,
                              K::MoveToStartOfBlock,
                              K::MoveToEndOfBlock,
                              K::MoveToStartOfDocument,
                              K::MoveToEndOfDocument,
                              K::SelectNextChar,
                              K::SelectPreviousChar,
                              K::SelectNextWord,
                              K::SelectPreviousWord,
                              K::SelectStartOfLine,
                              K::SelectEndOfLine,
                              K::SelectStartOfBlock,
                              K::SelectEndOfBlock,
                              K::SelectStartOfDocument,
                              K::SelectEndOfDocument});
}

// Keys by which a line edit changes its text without inserting a printable character.
bool isChangingKey(QKeyEvent* event) {
    using K = QKeySequence;
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
           matchesAny(event, {K::Undo, K::Redo, K::Cut, K::Paste, K::Delete, K::Backspace,
                              K::DeleteEndOfWord, K::DeleteStartOfWord, K::DeleteEndOfLine,
                              K::DeleteCompleteLine});
}

bool isPrintable(QChar c) {
    return c.unicode() >= kFirstPrintable && c.unicode() != kDeleteCharacter;
}

bool hasPrintable(const QString& text) {
    for (const QChar c : text)
        if (isPrintable(c))
            return true;
    return false;
}

// Whether a line edit would insert the key's text: Ctrl and Ctrl+Shift make a shortcut, not a
// character, whatever text the platform attaches.
bool insertsText(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return hasPrintable(event->text());
}

// The text as the number code reads it, without a copy: a field may hold megabytes.
std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool isPlainEscape(QKeyEvent* event) {
    return event->key() == Qt::Key_Escape &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isDirectionKey(QKeyEvent* event) {
    return event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R;
}

// Focus moves that the field takes no part in: its own context menu opening and closing.
bool isPopupFocus(QFocusEvent* event) { return event->reason() == Qt::PopupFocusReason; }

// Characters from `from` to `to` of a text, laid out on one line as a line edit lays out its
// own: the part of a long text that is drawn, or that a scroll is measured over.
class LaidOutPart {
public:
    LaidOutPart(const QString& text, qsizetype from, qsizetype to, const QFont& font)
        : m_first(from)
        , m_layout(std::make_unique<QTextLayout>(text.mid(from, to - from), font)) {
        QTextOption option = m_layout->textOption();
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        m_line = m_layout->createLine();
        m_layout->endLayout();
    }

    qsizetype first() const { return m_first; }
    qsizetype end() const { return m_first + m_layout->text().size(); }
    QString characters() const { return m_layout->text(); }
    // Where the caret stands at `position` (an offset into the whole text), from the part's start.
    qreal x(qsizetype position) const {
        return m_line.cursorToX(static_cast<int>(position - m_first));
    }
    // Where the part's start is drawn when the caret place at `position` is drawn at `xThere`.
    qreal startWhen(qsizetype position, qreal xThere) const { return xThere - x(position); }
    qsizetype positionAt(qreal x) const { return m_first + m_line.xToCursor(x); }
    qreal width() const { return m_line.naturalTextWidth(); }
    QTextLayout& layout() const { return *m_layout; }

private:
    qsizetype m_first;
    std::unique_ptr<QTextLayout> m_layout;
    QTextLine m_line;
};

// How many characters either side of a place a drawn part of a long text reaches: no character
// is narrower than a pixel, so a line `lineWidth` pixels wide never shows more.
qsizetype partReach(int lineWidth) { return std::max(lineWidth, 0) + 8; }

// The part of `text` a line `lineWidth` pixels wide can show with `position` anywhere on it.
LaidOutPart partAround(const QString& text, qsizetype position, int lineWidth, const QFont& font) {
    const qsizetype reach = partReach(lineWidth);
    return {text, std::max<qsizetype>(0, position - reach), std::min(text.size(), position + reach),
            font};
}

// A field without the focus hides its selection, also while another window is active: its
// inactive selection colours are those of plain text. Only a field that has had the focus can
// have a selection, so this waits for the first focus: Qt repaints a widget on every activation
// of its window when its active and inactive colours differ, and the window's first activation
// need not repaint fields that were never entered.
void hideInactiveSelection(QWidget& field) {
    const QPalette current = field.palette();
    const QColor base = current.color(QPalette::Inactive, QPalette::Base);
    const QColor text = current.color(QPalette::Inactive, QPalette::Text);
    if (current.color(QPalette::Inactive, QPalette::Highlight) == base &&
        current.color(QPalette::Inactive, QPalette::HighlightedText) == text)
        return;
    QPalette colours = current;
    colours.setColor(QPalette::Inactive, QPalette::Highlight, base);
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    field.setPalette(colours);
}

} // namespace

NumericEdit::NumericEdit(DisplayFormat format, const RegionalSettings& settings, QWidget* parent)
    : QLineEdit(parent)
    , m_format(format)
    , m_settings(settings)
    , m_creationSeparator(settings.decimalSeparator) {
    installNumericEditAccessibility();
    setAlignment(Qt::AlignRight);
    // Qt's line edit lays its text out in the direction of the text's first strong character
    // until a direction key sets one: an amount ending in an Arabic currency symbol would run
    // right to left and stand at the field's left. The fields keep the window's direction.
    QKeyEvent leftToRight(QEvent::KeyPress, Qt::Key_Direction_L, Qt::NoModifier);
    QLineEdit::keyPressEvent(&leftToRight);
    // No limit on the length of what is typed or pasted (QLineEdit stops at 32767 by default).
    setMaxLength(std::numeric_limits<int>::max());
    // Dropped text would bypass the character rule.
    setAcceptDrops(false);
    setFieldText(QStringLiteral("0"));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) {
        m_edited = true;
        m_storedText = edited;
    });
    // Measured again whenever the text or the size changes; the first text, "0", fits.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& shown) {
        useTextWindowFor(shown.size());
        refit();
        followCaret();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        followCaret();
        restartCaretBlink();
    });
}

Amount NumericEdit::amountValue() const { return readAmount(viewOf(m_storedText), m_settings); }

double NumericEdit::rateValue() const { return readRate(viewOf(m_storedText), m_settings); }

void NumericEdit::setAmountValue(Amount amount) {
    setFieldText(QString::fromStdU16String(plainAmountText(amount, m_settings)));
}

void NumericEdit::setFieldText(const QString& text) { storeText(text); }

void NumericEdit::setRegionalSettings(const RegionalSettings& settings) { m_settings = settings; }

void NumericEdit::setFieldReadOnly(bool readOnly) {
    // QLineEdit's own read-only mode hides the caret; the field refuses changes itself instead.
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}

bool NumericEdit::canUndoEdit() const {
    if (m_textWindow)
        return !m_readOnly && m_windowEditsDone > 0;
    return !m_readOnly && isUndoAvailable();
}
bool NumericEdit::canCut() const { return !m_readOnly && hasSelectedText(); }
bool NumericEdit::canCopy() const { return hasSelectedText(); }
bool NumericEdit::canPaste() const { return !m_readOnly; }
bool NumericEdit::canDelete() const { return !m_readOnly && hasSelectedText(); }
bool NumericEdit::canSelectAll() const {
    return !text().isEmpty() && selectedText().size() != text().size();
}

void NumericEdit::pasteFrom(QClipboard::Mode mode) {
    reportingErrors([&] {
        if (m_readOnly) {
            storeShownValue();
            return;
        }
        const QString pasted = QGuiApplication::clipboard()->text(mode);
        if (pasted.isEmpty() && !hasSelectedText()) {
            storeText(text()); // nothing to put in: only the store of step D
            return;
        }
        // The line edit's own paste records an undo step per character, and laying out a text
        // costs time in its length: megabytes took seconds. The result is put together here and
        // stored at once; the field then lays out only its display. Only a text whose value
        // cannot be shown stays in the field as pasted, edited, as the line edit's paste left it.
        const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
        const qsizetype replaced = hasSelectedText() ? selectedText().size() : 0;
        QString result = text();
        result.replace(start, replaced, pasted);
        const int caret = static_cast<int>(start + pasted.size());
        try {
            storeText(result);
        } catch (...) {
            // As after the line edit's own paste, the text left of it stays where it was drawn.
            pinScrollBeforeEdit(start);
            m_scrollHeld = true;
            setShownText(result);
            setCursorPosition(caret);
            m_scrollHeld = false;
            followCaret();
            m_edited = true;
            throw;
        }
        if (text() == result)
            setCursorPosition(caret);
    });
}

void NumericEdit::revertToCommitted() {
    reportingErrors([&] { storeText(m_committedText); });
    selectAll();
}

void NumericEdit::setFieldTextFromAssistant(const QString& text) {
    if (m_readOnly)
        return;
    reportingErrors([&] { storeText(text); });
}

bool NumericEdit::event(QEvent* event) {
    // Escape belongs to the field, never to a shortcut of the window around it.
    if (event->type() == QEvent::ShortcutOverride &&
        isPlainEscape(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void NumericEdit::focusInEvent(QFocusEvent* event) {
    // The click that gives the focus comes next, aimed at the text as it was drawn.
    m_pressIntoFittedText = event->reason() == Qt::MouseFocusReason && !m_fit.lineEditFits;
    hideInactiveSelection(*this);
    QLineEdit::focusInEvent(event);
    restartCaretBlink();
    if (isPopupFocus(event))
        return;
    if (m_reportingError) {
        m_focusInWhileReporting = true;
        return;
    }
    const bool backFromErrorBox =
        m_skipActivationFocusIn && event->reason() == Qt::ActiveWindowFocusReason;
    m_skipActivationFocusIn = false;
    if (backFromErrorBox)
        return;
    const QString before = text();
    reportingErrors([this] { showValue(); });
    const bool byKeyboard = event->reason() == Qt::TabFocusReason ||
                            event->reason() == Qt::BacktabFocusReason ||
                            event->reason() == Qt::ShortcutFocusReason;
    if (byKeyboard && text() != before && hasFocus())
        selectAll();
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    if (!isPopupFocus(event) && !m_reportingError && !m_windowDestroying) {
        reportingErrors([this] {
            if (m_edited)
                storeText(text());
            else
                storeShownValue();
        });
    }
    QLineEdit::focusOutEvent(event);
    restartCaretBlink(); // stops it: no caret without the focus
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    if (isDirectionKey(event)) {
        event->accept(); // the direction stays the window's
        return;
    }
    if (isPlainEscape(event)) {
        event->accept();
        revertToCommitted();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        pasteFrom(QClipboard::Clipboard);
        return;
    }
    if (m_readOnly && handleReadOnlyKey(event))
        return;
    if (insertsText(event) && !acceptsTyped(event->text())) {
        event->accept(); // refused characters vanish without a sound
        return;
    }
    if (m_textWindow && handleTextWindowKey(event))
        return;
    QLineEdit::keyPressEvent(event);
    followCaret();
}

bool NumericEdit::handleTextWindowKey(QKeyEvent* event) {
    using K = QKeySequence;
    const QString shown = text();
    const qsizetype caret = cursorPosition();
    // Forward is to the right in a left-to-right text.
    const auto step = [&](bool forward, bool byWord) {
        if (layoutDirection() == Qt::RightToLeft)
            forward = !forward;
        if (byWord)
            return forward ? nextWordPosition(shown, caret) : previousWordPosition(shown, caret);
        return forward ? nextCharacterPosition(shown, caret)
                       : previousCharacterPosition(shown, caret);
    };
    // Deletes the selection, or without one (or by word) what lies between the caret and the
    // step's end.
    const auto deleteStep = [&](bool forward, bool byWord) {
        if (byWord || !hasSelectedText())
            selectTo(step(forward, byWord));
        deleteSelected();
    };
    if (event->matches(K::MoveToNextChar) || event->matches(K::MoveToPreviousChar)) {
        setCursorPosition(static_cast<int>(step(event->matches(K::MoveToNextChar), false)));
    } else if (event->matches(K::SelectNextChar) || event->matches(K::SelectPreviousChar)) {
        selectTo(step(event->matches(K::SelectNextChar), false));
    } else if (event->matches(K::MoveToNextWord) || event->matches(K::MoveToPreviousWord)) {
        setCursorPosition(static_cast<int>(step(event->matches(K::MoveToNextWord), true)));
    } else if (event->matches(K::SelectNextWord) || event->matches(K::SelectPreviousWord)) {
        selectTo(step(event->matches(K::SelectNextWord), true));
    } else if (event->matches(K::Copy)) {
        copySelected();
    } else if (m_readOnly) {
        return false; // a read-only field has refused every change already
    } else if (event->matches(K::Undo)) {
        undoEdit();
    } else if (event->matches(K::Redo)) {
        redoEdit();
    } else if (event->matches(K::DeleteStartOfWord)) {
        deleteStep(false, true);
    } else if (event->key() == Qt::Key_Backspace) {
        deleteStep(false, false);
    } else if (insertsText(event) && event->text().at(0).isPrint()) {
        insertInTextWindow(event->text());
    } else if (event->matches(K::Cut)) {
        cutSelected();
    } else if (event->matches(K::DeleteEndOfWord)) {
        deleteStep(true, true);
    } else if (event->matches(K::Delete)) {
        deleteStep(true, false);
    } else if (event->matches(K::DeleteEndOfLine) || event->matches(K::DeleteCompleteLine)) {
        const qsizetype from = event->matches(K::DeleteEndOfLine) ? caret : 0;
        setSelection(static_cast<int>(from), static_cast<int>(shown.size() - from));
        copySelected();
        deleteSelected();
    } else {
        return false;
    }
    event->accept();
    return true;
}

void NumericEdit::selectTo(qsizetype position) {
    // The end of the selection away from the caret stays; without a selection, the caret.
    const int caret = cursorPosition();
    int anchor = caret;
    if (hasSelectedText())
        anchor = caret == selectionStart() ? selectionEnd() : selectionStart();
    setSelection(anchor, static_cast<int>(position) - anchor);
}

void NumericEdit::copySelected(QClipboard::Mode mode) const {
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText(), mode);
}

void NumericEdit::cutSelected() {
    if (m_readOnly || !hasSelectedText())
        return;
    copySelected();
    deleteSelected();
}

void NumericEdit::deleteSelected() {
    if (m_readOnly)
        return;
    if (!m_textWindow) {
        del();
        return;
    }
    if (hasSelectedText())
        editTextWindow(selectionStart(), selectedText().size(), QString());
}

void NumericEdit::undoEdit() {
    if (!m_textWindow) {
        undo();
        return;
    }
    if (m_readOnly || m_windowEditsDone == 0)
        return;
    const std::vector<WindowEdit>& run = m_windowEdits[--m_windowEditsDone];
    for (auto edit = run.rbegin(); edit != run.rend(); ++edit)
        applyWindowEdit(edit->at, edit->inserted.size(), edit->removed, edit->caretBefore,
                        edit->selectionStartBefore, edit->selectionLengthBefore);
    m_caretAfterEdit = -1;
}

void NumericEdit::redoEdit() {
    if (!m_textWindow) {
        redo();
        return;
    }
    if (m_readOnly || m_windowEditsDone == m_windowEdits.size())
        return;
    for (const WindowEdit& edit : m_windowEdits[m_windowEditsDone++])
        applyWindowEdit(edit.at, edit.removed.size(), edit.inserted,
                        static_cast<int>(edit.at + edit.inserted.size()));
    m_caretAfterEdit = -1;
}

void NumericEdit::insertInTextWindow(const QString& inserted) {
    if (hasSelectedText())
        editTextWindow(selectionStart(), selectedText().size(), inserted);
    else
        editTextWindow(cursorPosition(), 0, inserted);
}

void NumericEdit::editTextWindow(qsizetype at, qsizetype length, const QString& inserted) {
    WindowEdit edit{at,
                    text().mid(at, length),
                    inserted,
                    cursorPosition(),
                    hasSelectedText() ? selectionStart() : 0,
                    hasSelectedText() ? static_cast<int>(selectedText().size()) : 0};
    // Edits one after the other at the caret make one run, as typing does in a line edit.
    m_windowEdits.resize(m_windowEditsDone);
    if (m_windowEdits.empty() || edit.caretBefore != m_caretAfterEdit ||
        edit.selectionLengthBefore != 0)
        m_windowEdits.emplace_back();
    m_windowEdits.back().push_back(std::move(edit));
    m_windowEditsDone = m_windowEdits.size();
    const int caret = static_cast<int>(at + inserted.size());
    applyWindowEdit(at, length, inserted, caret);
    m_caretAfterEdit = caret;
}

void NumericEdit::applyWindowEdit(qsizetype at, qsizetype length, const QString& inserted,
                                  int caret, int selectionStart, int selectionLength) {
    pinScrollBeforeEdit(at);
    QString changed = text();
    changed.replace(at, length, inserted);
    m_scrollHeld = true;
    setText(changed);
    if (selectionLength != 0)
        setSelection(selectionStart, selectionLength);
    else
        setCursorPosition(caret);
    m_scrollHeld = false;
    emit textEdited(changed);
    followCaret();
}

bool NumericEdit::handleReadOnlyKey(QKeyEvent* event) {
    if (isViewingKey(event))
        return false;
    if (isChangingKey(event) || insertsText(event))
        event->accept();
    else
        event->ignore(); // Enter and the like go on to the window, as from an editable field
    return true;
}

void NumericEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && (m_readOnly || !acceptsTyped(event->commitString()))) {
        event->accept();
        return;
    }
    if (text().size() + event->commitString().size() > kLongTextLength)
        setTextWindow(true);
    if (m_textWindow && !event->commitString().isEmpty() && event->preeditString().isEmpty()) {
        // A composed text goes in as typed text does.
        event->accept();
        if (event->replacementLength() != 0) {
            const qsizetype at = std::clamp<qsizetype>(cursorPosition() + event->replacementStart(),
                                                       0, text().size());
            const qsizetype length =
                std::min<qsizetype>(event->replacementLength(), text().size() - at);
            editTextWindow(at, length, event->commitString());
        } else {
            insertInTextWindow(event->commitString());
        }
        return;
    }
    QLineEdit::inputMethodEvent(event);
    followCaret();
}

QVariant NumericEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The line edit places the caret in a text it does not show at its start.
    if (m_textWindow && query == Qt::ImCursorRectangle) {
        const QRect line = textLineRect(font());
        return QRect(line.x() + qRound(m_scrollReferenceX), line.y(), 1, line.height());
    }
    return QLineEdit::inputMethodQuery(query);
}

void NumericEdit::mousePressEvent(QMouseEvent* event) {
    if (std::exchange(m_pressIntoFittedText, false) && event->button() == Qt::LeftButton &&
        !m_textWindow) {
        // The line edit would place the caret by its own drawing, in another font or scrolled.
        const DrawnText fitted = fittedText();
        const qsizetype whole = m_fit.elided ? fitted.characters.size() - 1 : text().size();
        const int position = TextLine(fitted.characters, fitted.font)
                                 .caretPositionAt(event->position().x() - fitted.left);
        QLineEdit::mousePressEvent(event);
        setCursorPosition(static_cast<int>(std::min<qsizetype>(position, whole)));
        return;
    }
    if (!m_textWindow || event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    event->accept();
    const bool tripleClick =
        m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (event->position().toPoint() - m_doubleClickPoint).manhattanLength() <
            QGuiApplication::styleHints()->startDragDistance();
    m_sinceDoubleClick.invalidate();
    if (tripleClick) {
        selectAll();
        return;
    }
    const qsizetype position = textWindowPositionAt(event->position().x());
    if (event->modifiers() & Qt::ShiftModifier)
        selectTo(position);
    else
        setCursorPosition(static_cast<int>(position));
}

void NumericEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!m_textWindow) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (event->buttons() & Qt::LeftButton)
        selectTo(textWindowPositionAt(event->position().x()));
}

void NumericEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_textWindow || event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    const WordSpan word = wordAt(text(), textWindowPositionAt(event->position().x()));
    setSelection(static_cast<int>(word.start), static_cast<int>(word.end - word.start));
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position().toPoint();
}

void NumericEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection where the platform has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        pasteFrom(QClipboard::Selection);
        return;
    }
    if (m_textWindow && event->button() == Qt::LeftButton) {
        // What the mouse selected becomes the selection other programs paste.
        event->accept();
        if (QGuiApplication::clipboard()->supportsSelection())
            copySelected(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void NumericEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_caretBlink.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    m_caretOn = !m_caretOn;
    update();
}

void NumericEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    QMenu* menu = createFieldEditMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void NumericEdit::paintEvent(QPaintEvent* event) {
    if (!drawsFittedText()) {
        if (m_textWindow)
            paintTextWindow();
        else
            QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const DrawnText drawn = drawnText();
    painter.setClipRect(drawn.line.adjusted(-kLineEditTextMargin, 0, kLineEditTextMargin, 0));
    painter.setFont(drawn.font);
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetricsF metrics(drawn.font);
    // Centred on the line a line edit would use, so a smaller text sits on the same middle.
    const qreal top = drawn.line.y() + (drawn.line.height() - metrics.height()) / 2;
    TextLine(drawn.characters, drawn.font).draw(painter, QPointF(drawn.left, top));
}

void NumericEdit::paintTextWindow() {
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setClipRect(style()
                            ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                            .marginsRemoved(textMargins()));
    // Drawn as the line edit draws its own text: its layout, selection colours and caret.
    const QRect line = textLineRect(font());
    const LaidOutPart part = partAround(text(), m_scrollReference, line.width(), font());
    const QPointF origin(line.x() + part.startWhen(m_scrollReference, m_scrollReferenceX),
                         line.y());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        const qsizetype start = std::clamp<qsizetype>(selectionStart(), part.first(), part.end());
        const qsizetype end = std::clamp<qsizetype>(selectionEnd(), part.first(), part.end());
        QTextLayout::FormatRange selected;
        selected.start = static_cast<int>(start - part.first());
        selected.length = static_cast<int>(end - start);
        selected.format.setBackground(palette().brush(QPalette::Highlight));
        selected.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections << selected;
    }
    painter.setPen(palette().color(QPalette::Text));
    part.layout().draw(&painter, origin, selections);
    if (drawsCaret())
        part.layout().drawCursor(&painter, origin,
                                 static_cast<int>(cursorPosition() - part.first()),
                                 style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this));
}

bool NumericEdit::drawsCaret() const {
    if (!hasFocus() || !m_caretOn)
        return false;
    if (!hasSelectedText())
        return true;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this) != 0;
}

void NumericEdit::restartCaretBlink() {
    m_caretOn = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (m_textWindow && hasFocus() && flashTime > 0)
        m_caretBlink.start(flashTime / 2, this);
    else
        m_caretBlink.stop();
}

qsizetype NumericEdit::textWindowPositionAt(qreal x) const {
    const QRect line = textLineRect(font());
    const LaidOutPart part = partAround(text(), m_scrollReference, line.width(), font());
    const qreal origin = line.x() + part.startWhen(m_scrollReference, m_scrollReferenceX);
    return part.positionAt(x - origin);
}

void NumericEdit::setShownText(const QString& text) {
    // A new text starts a new history, as in a line edit.
    m_windowEdits.clear();
    m_windowEditsDone = 0;
    m_caretAfterEdit = -1;
    useTextWindowFor(text.size());
    setText(text);
}

void NumericEdit::useTextWindowFor(qsizetype length) {
    if (length > kLongTextLength)
        setTextWindow(true);
    else if (m_windowEdits.empty() && !isUndoAvailable() && !isRedoAvailable())
        setTextWindow(false);
}

void NumericEdit::setTextWindow(bool on) {
    if (on == m_textWindow)
        return;
    if (on) {
        // The drawing goes on from where the line edit shows the caret now.
        m_scrollReference = cursorPosition();
        m_scrollReferenceX = cursorRect().x() + kCursorRectLead - textLineRect(font()).x();
    }
    m_textWindow = on;
    // Not showing its text, the line edit takes it for a password and says so to input
    // methods; the field's text is no secret.
    const Qt::InputMethodHints hints = inputMethodHints();
    setEchoMode(on ? QLineEdit::NoEcho : QLineEdit::Normal);
    setInputMethodHints(hints);
    followCaret();
    restartCaretBlink();
    update();
}

void NumericEdit::followCaret() {
    if (!m_textWindow || m_scrollHeld)
        return;
    const QString shown = text();
    const qsizetype length = shown.size();
    const qsizetype caret = cursorPosition();
    const int width = textLineRect(font()).width();
    const qsizetype reach = partReach(width);
    qsizetype reference = std::clamp<qsizetype>(m_scrollReference, 0, length);
    qreal referenceX = m_scrollReferenceX;
    if (std::abs(caret - reference) > reach) {
        // Too far to measure: the least scroll that shows the caret puts it at the line's end
        // on the side it went to.
        referenceX = caret > reference ? width - 1 : 0;
        reference = caret;
    }
    const LaidOutPart part(shown, std::max<qsizetype>(0, std::min(reference, caret) - reach),
                           std::min(length, std::max(reference, caret) + reach), font());
    // Where the part's start is drawn, from the line's left end. The rules are the line edit's,
    // which scrolls by whole pixels and measures the caret's place rounded to one.
    qreal origin = part.startWhen(reference, referenceX);
    const qreal caretX = part.x(caret);
    const int caretColumn = qRound(origin + caretX);
    const bool whole = part.first() == 0 && part.end() == length;
    const int widthUsed = qRound(part.width()) + 1;
    if (whole && widthUsed <= width)
        origin = width - 1 - widthUsed; // the text fits: right-aligned
    else if (caretColumn >= width)
        origin += width - 1 - caretColumn;
    else if (caretColumn < 0)
        origin -= caretColumn;
    else if (part.end() == length && qRound(origin + part.x(length)) + 1 < width)
        origin += width - 2 - qRound(origin + part.x(length)); // no room free after its end
    else if (part.first() == 0 && origin > 0)
        origin = 0; // nor before its start
    m_scrollReference = caret;
    m_scrollReferenceX = origin + caretX;
    update();
}

void NumericEdit::pinScrollBeforeEdit(qsizetype editFrom) {
    if (!m_textWindow)
        return;
    const QString shown = text();
    const qsizetype reference = std::clamp<qsizetype>(m_scrollReference, 0, shown.size());
    if (editFrom < 0)
        editFrom = hasSelectedText() ? selectionStart() : cursorPosition();
    const qsizetype reach = partReach(textLineRect(font()).width());
    const qsizetype pin = std::max<qsizetype>(0, std::min(editFrom, reference) - reach);
    // A selection reaching far back: the edit starts the scrolling afresh.
    if (reference - pin > 2 * reach)
        return;
    const LaidOutPart part(shown, pin, reference, font());
    m_scrollReferenceX -= part.x(reference) - part.x(pin);
    m_scrollReference = pin;
}

void NumericEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    refit();
    followCaret();
}

void NumericEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        refit();
        followCaret();
    }
}

QRect NumericEdit::textLineRect(const QFont& font) const {
    // A text of megabytes would be laid out on every paint; its start stands for it.
    return textLineRect(font, QFontMetrics(font).boundingRect(measuredPart(text())).height());
}

QRect NumericEdit::textLineRect(const QFont& font, int inkHeight) const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const int height = std::max(QFontMetrics(font).height(), inkHeight);
    return {contents.x() + kLineEditTextMargin, contents.y() + (contents.height() - height + 1) / 2,
            contents.width() - 2 * kLineEditTextMargin, height};
}

void NumericEdit::refit() {
    // One layout of the text (of its start, for a long one) serves the line and the fit.
    const TextExtent extent = measureText(measuredPart(text()), font());
    const QRect line = textLineRect(font(), qRound(extent.ink.height()));
    m_fit = fitText(text(), font(), extent, line.width());
    // The tooltip and the description say what "…" stands for; empty when nothing is cut.
    const QString whole = m_fit.elided ? text() : QString();
    if (toolTip() != whole)
        setToolTip(whole);
    if (accessibleDescription() != whole)
        setAccessibleDescription(whole);
    update();
}

NumericEdit::DrawnText NumericEdit::drawnText() const {
    if (drawsFittedText())
        return fittedText();
    DrawnText drawn;
    drawn.line = textLineRect(font());
    const int lineEnd = drawn.line.x() + drawn.line.width();
    drawn.font = font();
    if (m_textWindow) {
        const LaidOutPart part =
            partAround(text(), m_scrollReference, drawn.line.width(), drawn.font);
        drawn.characters = part.characters();
        drawn.first = part.first();
        drawn.left = drawn.line.x() + part.startWhen(m_scrollReference, m_scrollReferenceX);
        return drawn;
    }
    drawn.characters = text();
    const TextLine laidOut(drawn.characters, drawn.font);
    if (!hasFocus()) {
        // Where a line edit puts a right-aligned text that fits: its width in whole pixels
        // ends where the caret's pixel, one short of the line's end, begins.
        drawn.left = lineEnd - 1 - kCaretWidth - qRound(laidOut.width());
        return drawn;
    }
    // With the focus the line edit scrolls its text; the caret is the one place it tells.
    drawn.left = cursorRect().x() + kCursorRectLead - laidOut.caretX(cursorPosition());
    return drawn;
}

NumericEdit::DrawnText NumericEdit::fittedText() const {
    DrawnText drawn;
    drawn.line = textLineRect(font());
    drawn.font = m_fit.font;
    drawn.characters = m_fit.shown;
    // Right-aligned, the glyphs' ink and advance inside the line.
    drawn.left = drawn.line.x() + drawn.line.width() - drawnTextRight(drawn.characters, drawn.font);
    return drawn;
}

QRect NumericEdit::characterRect(int offset) const {
    const DrawnText drawn = drawnText();
    const bool cutOff = m_fit.elided && drawsFittedText() && offset >= drawn.characters.size() - 1;
    const qsizetype local = offset - drawn.first;
    if (offset < 0 || offset >= text().size() || cutOff || local < 0 ||
        local >= drawn.characters.size())
        return {};
    const auto [left, right] =
        TextLine(drawn.characters, drawn.font).characterSpan(static_cast<int>(local));
    return QRectF(drawn.left + left, drawn.line.y(), right - left, drawn.line.height())
        .toAlignedRect();
}

int NumericEdit::characterAt(const QPoint& point) const {
    const DrawnText drawn = drawnText();
    if (point.y() < drawn.line.top() || point.y() > drawn.line.bottom())
        return -1;
    const int local = TextLine(drawn.characters, drawn.font).characterAt(point.x() - drawn.left);
    // With "…" at the end only the characters before it stand for themselves.
    const bool cutOff = drawsFittedText() && m_fit.elided && local == drawn.characters.size() - 1;
    if (local < 0 || cutOff)
        return -1;
    return static_cast<int>(drawn.first + local);
}

bool NumericEdit::acceptsTyped(const QString& typed) const {
    const bool replacingSelection = hasSelectedText();
    const qsizetype start = replacingSelection ? selectionStart() : cursorPosition();
    const std::u16string shown = text().toStdU16String();
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (!isPrintable(typed.at(i)))
            continue; // backspace and the clipboard shortcuts' control characters pass
        const auto position = static_cast<std::size_t>(start + i + 1);
        if (!isCharAccepted(typed.at(i).unicode(), position, shown, replacingSelection, m_settings,
                            m_creationSeparator))
            return false;
    }
    return true;
}

void NumericEdit::storeText(const QString& text) {
    const std::u16string filtered = filterStoredText(viewOf(text), m_settings, m_creationSeparator);
    // Mostly the text passes whole: sharing it spares a copy, megabytes for a long paste.
    m_storedText = filtered == viewOf(text) ? text : QString::fromStdU16String(filtered);
    showValue();
    m_committedText = m_storedText;
    m_edited = false;
}

void NumericEdit::storeShownValue() {
    const std::u16string plain = m_format == DisplayFormat::Currency
                                     ? plainShownAmount(amountValue(), m_settings)
                                     : plainShownRate(rateValue(), m_settings);
    storeText(QString::fromStdU16String(plain));
}

void NumericEdit::showValue() {
    const std::u16string shown = m_format == DisplayFormat::Currency
                                     ? formatAmount(amountValue(), m_settings)
                                     : formatRate(rateValue(), m_settings);
    const QString display = QString::fromStdU16String(shown);
    if (display != text())
        setShownText(display);
}

template<class Step> void NumericEdit::reportingErrors(Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        if (!m_errorHandler)
            throw;
        m_reportingError = true;
        m_focusInWhileReporting = false;
        // Unless the focus already came back while the box was up, the next activation is the
        // box handing it back. Settled even if the handler throws.
        struct Settle {
            NumericEdit* field;
            ~Settle() {
                field->m_reportingError = false;
                field->m_skipActivationFocusIn = !field->m_focusInWhileReporting;
            }
        } settle{this};
        m_errorHandler(QString::fromUtf8(error.what()));
    }
}

} // namespace dorvane
