#pragma once

#include "stored_window.h"

#include <QObject>
#include <QRect>

#include <string>
#include <vector>

namespace dorvane {

class NumericEdit;
class TMainForm;

// The main window as the form-state store sees it, over Qt on X11. X11 keeps no placement record,
// so the flags and the minimised and maximised positions live here; the normal rectangle is the
// window's outer frame in its normal state. Places, sizes and the screen's size and pixels per
// inch are in the screen's own pixels, also where Qt scales its coordinates.
class QtStoredWindow : public QObject, public StoredWindow {
public:
    explicit QtStoredWindow(TMainForm& form);

    // Follows the form's moves while it is normal, for its normal rectangle while maximised.
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::string FormName() const override;
    bool IsMainWindow() const override;

    WindowPlacement GetWindowPlacement() const override;
    // Moves the window's outer frame to the normal rectangle's corner (its size is fixed), pulled
    // back onto a screen when its title bar would lie outside every screen; then shows it in the
    // state of the show code, unless the code is 0.
    void SetWindowPlacement(const WindowPlacement& placement) override;
    bool IsWindowVisible() const override;
    // False on a native Wayland platform, where the compositor alone places windows and does not
    // tell a client whether it is minimised.
    bool PlacementAvailable() const override { return m_placementAvailable; }

    bool IsApplicationMinimized() const override;
    void PostMinimizeApplication() override;

    std::int32_t ScreenWidth() const override;
    std::int32_t ScreenHeight() const override;
    std::int32_t ScreenPixelsPerInch() const override;
    // The frame the window manager drew around this window, left side and bottom; 0 until the
    // window has been framed once.
    std::int32_t DialogFrameWidth() const override;
    std::int32_t DialogFrameHeight() const override;

    std::int32_t Left() const override;
    std::int32_t Top() const override;
    std::int32_t Width() const override;
    std::int32_t Height() const override;

    Position GetPosition() const override;
    void SetPosition(Position position) override;
    State GetWindowState() const override;
    void SetWindowState(State state) override;

    // The window's named widgets; the numeric fields have the text property "Text".
    std::vector<std::string> ComponentNames() const override;
    std::vector<std::string> TextPropertyNames(const std::string& component) const override;
    std::string GetTextProperty(const std::string& component,
                                const std::string& property) const override;
    void SetTextProperty(const std::string& component, const std::string& property,
                         const std::string& text) override;

private:
    NumericEdit* fieldNamed(const std::string& name) const;
    QRect normalFrame() const;

    TMainForm& m_form;
    bool m_placementAvailable = true;
    QRect m_normalFrame; // the outer frame when last seen normal; empty until then
    std::int32_t m_flags = 0;
    WindowPoint m_minPosition{-1, -1};
    WindowPoint m_maxPosition{-1, -1};
};

// Where a window whose outer frame is `frame` goes so that its title bar, the top `titleHeight`
// pixels, can be reached: unchanged when that strip meets one of `screens`, otherwise moved the
// least distance into `home`.
QRect pulledIntoView(const QRect& frame, int titleHeight, const QList<QRect>& screens,
                     const QRect& home);

} // namespace dorvane
