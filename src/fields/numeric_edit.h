#pragma once

#include "amount.h"
#include "regional_settings.h"

#include <QLineEdit>

#include <functional>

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
    // and commits it.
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

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void storeText(const QString& text);
    void showValue();

    DisplayFormat m_format;
    RegionalSettings m_settings;
    char16_t m_creationSeparator;
    QString m_storedText;
    QString m_committedText;
    bool m_edited = false;
    bool m_readOnly = false;
    bool m_windowDestroying = false;
    std::function<void(const QString&)> m_errorHandler;
};

} // namespace dorvane
