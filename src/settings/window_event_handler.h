#pragma once

namespace dorvane {

// The window's show, close-query and destroy events, for whoever takes them over (the form
// state store). Errors thrown from here go to the error box; the window then goes on.
class WindowEventHandler {
public:
    virtual ~WindowEventHandler() = default;
    // The window is about to go from hidden to shown, before it is centred or mapped.
    virtual void formShow() = 0;
    // A close of the window was requested (close box, window manager, log-out, signal).
    virtual void formCloseQuery() = 0;
    // Shut-down: the loop has ended and the window is hidden; its members still exist.
    virtual void formDestroy() = 0;
};

} // namespace dorvane
