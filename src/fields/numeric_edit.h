#pragma once

#include "amount.h"
#include "regional_settings.h"
#include "text_fit.h"

#include <QClipboard>
#include <QLineEdit>

#include <functional>

class QLabel;

namespace dorvane {

// The one field class behind the rate field and the three amount fields. Keeps a stored text
// (what the value is read from), shows it formatted, and stores what it shows when left.
class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class DisplayFormat { Float, Currency };

    NumericEdit(DisplayFormat format, const RegionalSettings& settings, QWidget* parent = nullptr);

    DisplayFormat displayFormat() const { return m_format; }

    // Read Value. amountValue() for the currency format, rateValue() for the float format; the
    // latter throws std::overflow_error beyond the range of a double.
    Amount amountValue() const;
    double rateValue() const;

    // Set Value on an amount field: stores the plain text of the amount.
    void setAmountValue(Amount amount);

    // Read Text is QLineEdit::text(). Set Text stores `text` through the character rule, shows
    // and commits it. A rate beyond the range of a double is stored but cannot be shown: throws
    // std::overflow_error, keeping the shown and committed texts.
    void setFieldText(const QString& text);

    QString storedText() const { return m_storedText; }
    QString committedText() const { return m_committedText; }
    bool isEdited() const { return m_edited; }
    char16_t creationSeparator() const { return m_creationSeparator; }

    // The settings in force changed; the creation separator stays.
    void setRegionalSettings(const RegionalSettings& settings);

    // Read-only result fields still take the focus, show the caret and copy.
    void setFieldReadOnly(bool readOnly);
    bool isFieldReadOnly() const { return m_readOnly; }

    // While the window is being destroyed, leaving the field stores nothing.
    void setWindowDestroying(bool destroying) { m_windowDestroying = destroying; }

    // Where errors raised inside the field's own event handling go (the error box). Without one
    // they are thrown on to the caller.
    void setErrorHandler(std::function<void(const QString&)> handler) {
        m_errorHandler = std::move(handler);
    }

    // The edit commands of the context menu and their shortcuts, each within the limits of the
    // field's state: what is selected, whether it can undo, whether it is read-only.
    bool canUndoEdit() const;
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const;
    bool canDelete() const;
    bool canSelectAll() const;
    // Paste from `mode`: into an editable field the text replaces the selection and the whole
    // text is stored at once; a read-only field inserts nothing and stores what it shows. This and
    // revertToCommitted() send their errors to the error handler, like the event handlers.
    void pasteFrom(QClipboard::Mode mode = QClipboard::Clipboard);
    // Escape: the last stored text comes back, shown and all selected.
    void revertToCommitted();
    // Set Text on behalf of an assistive tool; an editable field only (a read-only one keeps its
    // text). Errors go to the error handler, as from the field's own events.
    void setFieldTextFromAssistant(const QString& text);

    // How the shown text is displayed while the field has no focus: whole in the field's font,
    // whole in a smaller one, or cut with "…" (the whole text is then the tooltip and the
    // accessible description). A text the line edit cannot show whole is displayed by a label
    // laid over the line; with the focus the field is a plain line edit in its own font.
    const TextFit& textFit() const { return m_fit; }
    bool drawsFittedText() const { return !hasFocus() && !m_fit.lineEditFits; }
    // Where the character at `offset` of the shown text is drawn, in the field's coordinates;
    // an empty rectangle for a character cut off by "…".
    QRect characterRect(int offset) const;
    // The offset of the character drawn at `point` (field coordinates), -1 where there is none.
    int characterAt(const QPoint& point) const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void keepLeftToRight();
    void storeText(const QString& text);
    void showValue();
    // The stored text becomes the value exactly as shown, plainly written; then shown, committed.
    void storeShownValue();
    // Whether each printable character of `typed` may be typed at the caret or over the selection.
    bool acceptsTyped(const QString& typed) const;
    bool handleReadOnlyKey(QKeyEvent* event);
    // Runs a step of the field's own event handling; its error goes to the error handler.
    template<class Step> void reportingErrors(Step step);
    // The line the text is drawn in, as a line edit lays it out for `font`.
    QRect textLineRect(const QFont& font) const;
    // The same, for a text whose ink is `inkHeight` pixels high in `font`.
    QRect textLineRect(const QFont& font, int inkHeight) const;
    // Works out m_fit again for the shown text, the field's size and font.
    void refit();
    // measureText(text, font), from refit's own measure when it is of the same text and font.
    TextExtent extentOf(const QString& text, const QFont& font) const;
    // Shows, places or hides the label that displays the fitted text.
    void updateFittedDisplay();
    // The text as it is drawn now: its font, its characters and where the first starts.
    struct DrawnText {
        QFont font;
        QString characters;
        // How many of the characters stand for themselves: all, or all but a closing "…".
        qsizetype ownCharacters = 0;
        qreal left = 0;
        QRect line;
    };
    DrawnText drawnText() const;
    // The text as it is drawn while the field has no focus and a line edit would not show it.
    DrawnText fittedText() const;

    DisplayFormat m_format;
    RegionalSettings m_settings;
    char16_t m_creationSeparator;
    QString m_storedText;
    QString m_committedText;
    bool m_leftToRight = false; // the line edit's direction set by its key
    bool m_edited = false;
    bool m_readOnly = false;
    bool m_windowDestroying = false;
    // The error box takes the focus and gives it back; those moves are not the user's entering
    // or leaving, and must not report the same error again.
    bool m_reportingError = false;
    bool m_focusInWhileReporting = false;
    bool m_skipActivationFocusIn = false;
    std::function<void(const QString&)> m_errorHandler;
    TextFit m_fit;
    // What refit() last measured: the start of the text, in the field's font.
    struct Measure {
        QString text;
        QFont font;
        TextExtent extent;
    };
    Measure m_measure;
    bool m_pressIntoFittedText = false;
    // Made when a text first needs it; most fields never do.
    QLabel* m_fittedDisplay = nullptr;
};

} // namespace dorvane
