#pragma once

#include <QString>

#include <functional>

namespace dorvane {

// The text the error box shows: `message` with a full stop added when its last character sorts
// after "." (nothing is added after ".", "!", ")" or a blank, nor to an empty message).
QString errorBoxText(const QString& message);

// Shows the application-modal error box: caption "Dorvane", errorBoxText(message), error icon,
// one OK button. Returns when the user has closed it.
void showErrorBox(const QString& message);

// Writes "Dorvane: " and errorBoxText(message) as one line on standard error, for a failure
// that no person at the window is there to see. A failed write is ignored.
void reportOnStandardError(const QString& message);

// Runs `step`; an exception it throws is shown in the error box instead of travelling on.
// Every handler that Qt's event loop calls goes through here.
void runReportingErrors(const std::function<void()>& step);

// The message of the exception being handled; call only inside a catch block.
QString currentExceptionMessage();

} // namespace dorvane
