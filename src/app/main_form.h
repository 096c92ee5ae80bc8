#pragma once

#include "numeric_edit.h"
#include "regional_settings.h"
#include "settings_location.h"
#include "stored_window.h"
#include "window_event_handler.h"

#include <QFont>
#include <QMargins>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace dorvane {

class FormStateStore;
class QtStoredWindow;
class SettingsFile;

// How the program was asked to show itself at start. Linux launchers give no such request, so
// the program starts Normal; the others are kept for tests and future launchers.
enum class ShowRequest { Normal, Maximised, Minimised };

// The calculator window: a fixed dialog-style window holding the rate field, the gross field,
// the two result fields and the buttons "Calculate" and "Exit". It only moves texts between the
// fields and calculateVat(); placement, show and close events go to a WindowEventHandler.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // `settings` says where the program's settings file lives: beside the executable, or in the
    // user's configuration folder.
    TMainForm(RegionalSettings regional, SettingsLocation settings, QWidget* parent = nullptr);
    // Shut-down: hides the window, runs the destroy event, then the members go.
    ~TMainForm() override;

    // "Calculate": computes the VAT and the net from the rate and gross fields. An error (an
    // overflowing product or rate) goes to the error box and leaves both result fields as they
    // were.
    void Button1Click();
    // "Exit": asks the application to end, without a close request.
    void ExitBtnClick();

    // Who takes the show, close-query and destroy events: the form state store, or none.
    void setWindowEventHandler(WindowEventHandler* handler) { m_events = handler; }
    // Who places the window when it is first shown: only ScreenCenter moves it (then becomes
    // Designed); the form state store switches it off when it has restored a position.
    StoredWindow::Position position() const { return m_position; }
    void setPosition(StoredWindow::Position position) { m_position = position; }
    const std::filesystem::path& settingsFolder() const { return m_settingsLocation.folder; }
    const RegionalSettings& regionalSettings() const { return m_settings; }
    // Text height of the window font and the factor the design layout was scaled by.
    int textHeight() const { return m_textHeight; }
    // Whether the window manager has framed the window: its frame is only known once the window
    // has been mapped.
    bool isFramed() const;
    // The frame around the client area; until the window is framed, a frame on the large side of
    // what common themes draw, so that a window placed by it is not left short of the real one.
    QMargins frameMargins() const;

    // Start-up: applies the launcher's show request, then shows the window (or, when minimised,
    // maps it iconic; the show event then runs when the user first restores it).
    void showAtStart(ShowRequest request);
    // The close query alone.
    void runCloseQuery();
    // A session manager's save that may be a checkpoint: saves the state without counting as the
    // close query, so that a later "Exit" saves again. A failure goes to the error box only when
    // `mayInteract` says the manager lets the program talk to the user now, else to standard
    // error.
    void saveForSession(const std::function<bool()>& mayInteract);
    // The end was not asked for by a person at the window (a signal, the session ending): from
    // here on a failed save is reported on standard error instead of in a box nobody may answer.
    void endUnattended() { m_endUnattended = true; }
    void setVisible(bool visible) override;

    // The window's font. Made the application's font before any widget exists, it is looked up
    // once; set on the window alone, Qt resolves it a second time at start-up.
    static QFont designFont();

    // Design geometry, in pixels at a text height of 13 (96 pixels per inch).
    static constexpr int kDesignTextHeight = 13;
    static constexpr int kDesignClientWidth = 171;
    static constexpr int kDesignClientHeight = 164;
    static constexpr int kDesignLeft = 329;
    static constexpr int kDesignTop = 258;

    // The window's members; the widgets are children of the window and go with it. They are
    // created Panel1, Label1 to Label6, Button1, the four fields, ExitBtn.
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* Button1 = nullptr;
    NumericEdit* VatRateEdit = nullptr;
    NumericEdit* GrossEdit = nullptr;
    NumericEdit* VATEdit = nullptr;
    NumericEdit* NettEdit = nullptr;
    QPushButton* ExitBtn = nullptr;
    // The settings file and the store that keeps the window's place and the rate in it; the
    // store goes first at destruction, then the settings file is closed.
    std::unique_ptr<SettingsFile> AppStor;
    std::unique_ptr<FormStateStore> FrmStor;
    QLabel* Label6 = nullptr;

signals:
    // The application is asked to end ("Exit", or an accepted close request).
    void endRequested();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows a failure of the state's saving or restoring: in the error box, or on standard
    // error once the end is unattended.
    void reportStoreError(const QString& message);
    void createControls();
    void layOutControls();
    QLabel* createLabel(const QString& text);
    NumericEdit* createField(NumericEdit::DisplayFormat format, const QString& accessibleName);
    int scaled(int designPixels) const;
    void runShowSequence();
    void centreOnScreen();
    void recentreForFrame(bool lastChance);
    QList<NumericEdit*> fields() const;
    void createStorage();
    void closeStorage();

    RegionalSettings m_settings;
    SettingsLocation m_settingsLocation;
    WindowEventHandler* m_events = nullptr;
    StoredWindow::Position m_position = StoredWindow::Position::ScreenCenter;
    int m_textHeight = kDesignTextHeight;
    bool m_showSequencePending = false;
    bool m_endUnattended = false;
    std::unique_ptr<QtStoredWindow> m_storedWindow;
    // Centred before it was framed: the centring is redone once with the real frame.
    bool m_recentrePending = false;
    QPoint m_centredAt;
};

} // namespace dorvane
