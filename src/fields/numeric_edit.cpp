#include "numeric_edit.h"

#include "field_edit_menu.h"
#include "number_text.h"
#include "numeric_edit_accessible.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <limits>
#include <utility>

namespace dorvane {

namespace {

constexpr char16_t kFirstPrintable = 32;
constexpr char16_t kDeleteCharacter = 127;
// A line edit keeps this many pixels free left and right of its text inside the frame.
constexpr int kLineEditTextMargin = 2;
// A line edit's cursor rectangle starts this many pixels left of the caret's own pixel.
constexpr int kCursorRectLead = 5;
constexpr char16_t kLeftToRightMark = 0x200E;
constexpr QPalette::ColorGroup kColourGroups[] = {QPalette::Active, QPalette::Inactive,
                                                  QPalette::Disabled};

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

// Whether a text the field shows from these settings can hold a right-to-left character.
bool holdsRightToLeft(const RegionalSettings& settings) {
    std::u16string characters = settings.currencySymbol;
    characters += settings.thousandsSeparator;
    characters += settings.decimalSeparator;
    return std::any_of(characters.begin(), characters.end(), [](char16_t c) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

bool isDirectionKey(QKeyEvent* event) {
    return event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R;
}

// Focus moves that the field takes no part in: its own context menu opening and closing.
bool isPopupFocus(QFocusEvent* event) { return event->reason() == Qt::PopupFocusReason; }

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
    setRegionalSettings(settings); // the direction the settings ask of the line edit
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
    connect(this, &QLineEdit::textChanged, this, [this] { refit(); });
}

Amount NumericEdit::amountValue() const { return readAmount(viewOf(m_storedText), m_settings); }

double NumericEdit::rateValue() const { return readRate(viewOf(m_storedText), m_settings); }

void NumericEdit::setAmountValue(Amount amount) {
    setFieldText(QString::fromStdU16String(plainAmountText(amount, m_settings)));
}

void NumericEdit::setFieldText(const QString& text) { storeText(text); }

void NumericEdit::setRegionalSettings(const RegionalSettings& settings) {
    m_settings = settings;
    if (holdsRightToLeft(settings))
        keepLeftToRight();
}

void NumericEdit::keepLeftToRight() {
    // Qt's line edit lays its text out in the direction of the text's first strong character
    // until a direction key sets one: an amount ending in an Arabic currency symbol would run
    // right to left and stand at the field's left. The key costs a keystroke's handling, so it
    // is sent only once such a character can come into the field.
    if (m_leftToRight)
        return;
    QKeyEvent leftToRight(QEvent::KeyPress, Qt::Key_Direction_L, Qt::NoModifier);
    QLineEdit::keyPressEvent(&leftToRight);
    m_leftToRight = true;
}

void NumericEdit::setFieldReadOnly(bool readOnly) {
    // QLineEdit's own read-only mode hides the caret; the field refuses changes itself instead.
    m_readOnly = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
}

bool NumericEdit::canUndoEdit() const { return !m_readOnly && isUndoAvailable(); }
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
            keepLeftToRight(); // the paste stays as it is, whatever its characters
            setText(result);
            setCursorPosition(caret);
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
    updateFittedDisplay();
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
    updateFittedDisplay();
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
    QLineEdit::keyPressEvent(event);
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
    QLineEdit::inputMethodEvent(event);
}

void NumericEdit::mousePressEvent(QMouseEvent* event) {
    if (std::exchange(m_pressIntoFittedText, false) && event->button() == Qt::LeftButton) {
        // The line edit would place the caret by its own drawing, in another font or scrolled.
        const DrawnText fitted = fittedText();
        const int position = TextLine(fitted.characters, fitted.font)
                                 .caretPositionAt(event->position().x() - fitted.left);
        QLineEdit::mousePressEvent(event);
        setCursorPosition(static_cast<int>(std::min<qsizetype>(position, fitted.ownCharacters)));
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void NumericEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection where the platform has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        pasteFrom(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void NumericEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    QMenu* menu = createFieldEditMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void NumericEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    refit();
}

void NumericEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
    else if (event->type() == QEvent::PaletteChange)
        updateFittedDisplay();
}

QRect NumericEdit::textLineRect(const QFont& font) const {
    // A text of megabytes would be laid out whole for each measure; its start stands for it.
    return textLineRect(font, qRound(extentOf(measuredPart(text()), font).ink.height()));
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
    // One layout of the text (of its start, for a long one) serves the line, the fit and the
    // fitted display.
    const QString part = measuredPart(text());
    m_measure = {part, font(), measureText(part, font())};
    const QRect line = textLineRect(font(), qRound(m_measure.extent.ink.height()));
    m_fit = fitText(text(), font(), m_measure.extent, line.width());
    // The tooltip and the description say what "…" stands for; empty when nothing is cut.
    const QString whole = m_fit.elided ? text() : QString();
    if (toolTip() != whole)
        setToolTip(whole);
    if (accessibleDescription() != whole)
        setAccessibleDescription(whole);
    updateFittedDisplay();
}

void NumericEdit::updateFittedDisplay() {
    if (!drawsFittedText()) {
        if (m_fittedDisplay)
            m_fittedDisplay->hide();
        return;
    }
    if (!m_fittedDisplay) {
        m_fittedDisplay = new QLabel(this);
        m_fittedDisplay->setTextFormat(Qt::PlainText);
        // Right whatever the layout direction, as the line edit's own alignment.
        m_fittedDisplay->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        m_fittedDisplay->setAutoFillBackground(true);
        // Clicks, the tooltip and the menu belong to the field beneath.
        m_fittedDisplay->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The label covers the line edit's own text in the field's colours.
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : kColourGroups) {
        colours.setBrush(group, QPalette::Window, colours.brush(group, QPalette::Base));
        colours.setBrush(group, QPalette::WindowText, colours.brush(group, QPalette::Text));
    }
    m_fittedDisplay->setPalette(colours);
    m_fittedDisplay->setFont(m_fit.font);
    // A left-to-right mark first: a label, too, would run an amount that ends in an Arabic
    // currency symbol right to left.
    m_fittedDisplay->setText(QChar(kLeftToRightMark) + m_fit.shown);
    const DrawnText drawn = drawnText();
    const QRect covered = drawn.line.adjusted(-kLineEditTextMargin, 0, kLineEditTextMargin, 0);
    m_fittedDisplay->setGeometry(covered);
    // Right-aligned by its advance: what of the glyphs' ink reaches beyond it stays inside.
    const qreal advance = extentOf(m_fit.shown, m_fit.font).advance;
    const int rightMargin = covered.right() + 1 - qRound(drawn.left + advance);
    m_fittedDisplay->setContentsMargins(0, 0, std::max(rightMargin, 0), 0);
    m_fittedDisplay->show();
}

NumericEdit::DrawnText NumericEdit::drawnText() const {
    if (drawsFittedText())
        return fittedText();
    DrawnText drawn;
    drawn.line = textLineRect(font());
    drawn.font = font();
    drawn.characters = text();
    drawn.ownCharacters = drawn.characters.size();
    const TextLine laidOut(drawn.characters, drawn.font);
    if (!hasFocus()) {
        // Where a line edit puts a right-aligned text that fits: its width in whole pixels
        // ends where the caret's pixel, one short of the line's end, begins.
        drawn.left =
            drawn.line.x() + drawn.line.width() - 1 - kCaretWidth - qRound(laidOut.width());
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
    drawn.ownCharacters = m_fit.elided ? drawn.characters.size() - 1 : drawn.characters.size();
    // Right-aligned, the glyphs' ink and advance inside the line.
    drawn.left = drawn.line.x() + drawn.line.width() -
                 drawnTextRight(extentOf(drawn.characters, drawn.font));
    return drawn;
}

TextExtent NumericEdit::extentOf(const QString& text, const QFont& font) const {
    if (text == m_measure.text && font == m_measure.font)
        return m_measure.extent;
    return measureText(text, font);
}

QRect NumericEdit::characterRect(int offset) const {
    const DrawnText drawn = drawnText();
    if (offset < 0 || offset >= drawn.ownCharacters)
        return {};
    const auto [left, right] = TextLine(drawn.characters, drawn.font).characterSpan(offset);
    return QRectF(drawn.left + left, drawn.line.y(), right - left, drawn.line.height())
        .toAlignedRect();
}

int NumericEdit::characterAt(const QPoint& point) const {
    const DrawnText drawn = drawnText();
    if (point.y() < drawn.line.top() || point.y() > drawn.line.bottom())
        return -1;
    const int offset = TextLine(drawn.characters, drawn.font).characterAt(point.x() - drawn.left);
    return offset < drawn.ownCharacters ? offset : -1;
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
        setText(display);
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
