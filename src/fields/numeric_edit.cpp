// Placeholder: the full field replaces this file.
#include "numeric_edit.h"

#include "number_text.h"

#include <QFocusEvent>

namespace dorvane {

NumericEdit::NumericEdit(DisplayFormat format, const RegionalSettings& settings, QWidget* parent)
    : QLineEdit(parent)
    , m_format(format)
    , m_settings(settings)
    , m_creationSeparator(settings.decimalSeparator) {
    setAlignment(Qt::AlignRight);
    setFieldText(QStringLiteral("0"));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_edited = true;
        m_storedText = t;
    });
}

Amount NumericEdit::amountValue() const {
    return readAmount(m_storedText.toStdU16String(), m_settings);
}
double NumericEdit::rateValue() const {
    return readRate(m_storedText.toStdU16String(), m_settings);
}

void NumericEdit::setAmountValue(Amount amount) {
    setFieldText(QString::fromStdU16String(plainAmountText(amount, m_settings)));
}

void NumericEdit::setFieldText(const QString& text) { storeText(text); }

void NumericEdit::setRegionalSettings(const RegionalSettings& settings) { m_settings = settings; }

void NumericEdit::setFieldReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    setReadOnly(readOnly);
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!m_windowDestroying && m_edited)
        storeText(text());
}

void NumericEdit::storeText(const QString& text) {
    m_storedText = QString::fromStdU16String(
        filterStoredText(text.toStdU16String(), m_settings, m_creationSeparator));
    showValue();
    m_committedText = m_storedText;
    m_edited = false;
}

void NumericEdit::showValue() {
    const std::u16string shown = m_format == DisplayFormat::Currency
                                     ? formatAmount(amountValue(), m_settings)
                                     : formatRate(rateValue(), m_settings);
    const QString display = QString::fromStdU16String(shown);
    if (display != text())
        setText(display);
}

} // namespace dorvane
