#include "error_box.h"

#include "application_title.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace dorvane {

namespace {
const QString kUnknownErrorMessage = QStringLiteral("Unexpected error");
} // namespace

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message) {
    // Parented to the visible main window when there is one so that the box stays above it;
    // unparented while the window is still hidden (an error while it is being shown).
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message),
                    QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void reportOnStandardError(const QString& message) {
    const QByteArray line =
        (applicationTitle() + QStringLiteral(": ") + errorBoxText(message) + QLatin1Char('\n'))
            .toLocal8Bit();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

QString currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return kUnknownErrorMessage;
    }
}

void runReportingErrors(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        showErrorBox(currentExceptionMessage());
    }
}

} // namespace dorvane
