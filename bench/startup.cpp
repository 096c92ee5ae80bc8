// One start of a desktop program as a user sees it:   startup COMMAND [ARGUMENT...]
//
// Runs COMMAND in this environment, on its DISPLAY (which needs a window manager), and times it
// from the fork until a new top-level window is first exposed: the X server sends that Expose the
// moment the window becomes viewable. Once the window has answered a ping (it has handled what
// came with its appearance), it is closed as the close box does. Prints one line: the
// milliseconds to the window, the peak resident memory of the whole run in KiB, and the process id.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Generous: under callgrind a start takes seconds.
constexpr unsigned kTimeoutSeconds = 120;

pid_t child = 0;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "startup: %s\n", what);
    if (child > 0)
        kill(child, SIGKILL);
    std::_Exit(1);
}

// The viewable window at most three levels below `window` (window managers put each client
// into frames of their own) whose _NET_WM_PID is `pid`, or None.
Window windowOf(Display* display, Window window, unsigned long pid, int depth) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (depth == 0 || XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return None;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            items == 1 && *reinterpret_cast<unsigned long*>(data) == pid)
            found = children[i];
        if (data != nullptr)
            XFree(data);
        if (found == None)
            found = windowOf(display, children[i], pid, depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

void sendProtocol(Display* display, Window window, const char* protocol) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, protocol, False));
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup COMMAND [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        fail("cannot open the display");
    // A window may be gone by the time a request about it arrives.
    XSetErrorHandler([](Display*, XErrorEvent* error) {
        if (error->error_code != BadWindow)
            fail("X error");
        return 0;
    });
    std::signal(SIGALRM, [](int) { fail("no window, no answer or no end in time"); });
    alarm(kTimeoutSeconds);
    const Window root = DefaultRootWindow(display);
    // New top-level windows come with SubstructureNotify; Qt answers a ping to the root.
    XSelectInput(display, root, SubstructureNotifyMask | StructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    child = fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::_Exit(127);
    }
    // Each new top-level window is watched for its first Expose from its creation on; no round
    // trip runs before that Expose, so nothing waits behind the program's own requests.
    XEvent event;
    do {
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            XSelectInput(display, event.xcreatewindow.window, ExposureMask);
            XFlush(display);
        }
    } while (event.type != Expose);
    const double windowMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    Window window = None;
    while ((window = windowOf(display, root, static_cast<unsigned long>(child), 3)) == None)
        XNextEvent(display, &event);
    sendProtocol(display, window, "_NET_WM_PING");
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    do
        XNextEvent(display, &event);
    while (event.type != ClientMessage || event.xclient.message_type != protocols ||
           static_cast<Window>(event.xclient.data.l[2]) != window);
    sendProtocol(display, window, "WM_DELETE_WINDOW");

    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("the program did not end with status 0 after the close");
    std::printf("%.2f %ld %d\n", windowMs, usage.ru_maxrss, static_cast<int>(child));
    XCloseDisplay(display);
    return 0;
}
