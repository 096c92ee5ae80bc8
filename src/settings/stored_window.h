#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

struct WindowPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const WindowPoint&) const = default;
};

struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const WindowRect&) const = default;
};

// Show codes of a placement record; the values are the ones written to the settings file.
namespace show_code {
inline constexpr std::int32_t Hide = 0;
inline constexpr std::int32_t ShowNormal = 1;
inline constexpr std::int32_t ShowMinimized = 2;
inline constexpr std::int32_t ShowMaximized = 3;
inline constexpr std::int32_t Minimize = 6;
inline constexpr std::int32_t ShowMinNoActive = 7;
} // namespace show_code

// The window's placement as the window system keeps it, read and applied as one record.
struct WindowPlacement {
    std::int32_t flags = 0;
    std::int32_t showCmd = show_code::ShowNormal;
    WindowPoint minPosition{-1, -1};
    WindowPoint maxPosition{-1, -1};
    WindowRect normalPosition; // outer frame in the normal state, screen pixels
    bool operator==(const WindowPlacement&) const = default;
};

// What the form-state store needs of a top-level window, its application and the window system.
// Kept free of any toolkit so the store's rules can be tested with a fake window. None of these
// throws, except where a comment says so.
class StoredWindow {
public:
    // How the window's own show logic places it when it is first shown.
    enum class Position { Designed, Default, DefaultSizeOnly, ScreenCenter };
    enum class State { Normal, Minimized, Maximized };

    virtual ~StoredWindow() = default;

    // The window's name among its application's windows ("MainForm").
    virtual std::string FormName() const = 0;
    virtual bool IsMainWindow() const = 0;

    // showCmd is 1, 2 or 3 for a normal, minimised or maximised window, visible or not.
    virtual WindowPlacement GetWindowPlacement() const = 0;
    // Applies the whole record; show code 0 moves a hidden window without showing it.
    virtual void SetWindowPlacement(const WindowPlacement& placement) = 0;
    virtual bool IsWindowVisible() const = 0;
    // Whether the window system lets a program read and set its window's place and minimised
    // state. Where it does not (a Wayland compositor places windows itself), the store leaves
    // every placement value of the settings file as it is.
    virtual bool PlacementAvailable() const { return true; }

    // Whether the application as a whole is minimised (only its taskbar entry left).
    virtual bool IsApplicationMinimized() const = 0;
    // Asks for the application to be minimised later, by the event loop, once the window is up.
    virtual void PostMinimizeApplication() = 0;

    virtual std::int32_t ScreenWidth() const = 0;  // primary screen, pixels
    virtual std::int32_t ScreenHeight() const = 0; // primary screen, pixels
    virtual std::int32_t ScreenPixelsPerInch() const = 0;
    // Horizontal and vertical thickness of a dialog window's frame.
    virtual std::int32_t DialogFrameWidth() const = 0;
    virtual std::int32_t DialogFrameHeight() const = 0;

    // The outer frame, screen pixels.
    virtual std::int32_t Left() const = 0;
    virtual std::int32_t Top() const = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;

    virtual Position GetPosition() const = 0;
    // Changes only how a later show places the window; neither moves nor recreates it.
    virtual void SetPosition(Position position) = 0;
    virtual State GetWindowState() const = 0;
    // Normal while the window is hidden changes nothing on the screen; maximised shows the
    // window maximised at once.
    virtual void SetWindowState(State state) = 0;

    // Components of the window that have text properties, by name, and the names of those
    // properties as declared.
    virtual std::vector<std::string> ComponentNames() const = 0;
    virtual std::vector<std::string> TextPropertyNames(const std::string& component) const = 0;
    // Read and Set of a text property; both take names as the two lists above give them.
    // May throw std::exception when the component cannot give or take the text.
    virtual std::string GetTextProperty(const std::string& component,
                                        const std::string& property) const = 0;
    virtual void SetTextProperty(const std::string& component, const std::string& property,
                                 const std::string& text) = 0;
};

} // namespace dorvane
