// Start-up of a desktop program, measured as a user sees it: from starting the command until its
// top-level window is viewable (its first Expose), and until the program has handled everything
// queued with the window's first appearance (it answers a window manager ping). The processor time
// its threads have used (less disturbed by a busy machine than the wall-clock times) and its page
// faults are read at that point, then the program is closed through the window manager protocol, as
// the close box does, and the time from that close request to the process's end is taken too, with
// the peak resident memory of the whole run. Several commands run in interleaved rounds, so that a
// drift of the machine hits all of them alike.
//
//   startup [--rounds N] [--warmup N] [--session NAME [VAR=VALUE | -VAR]...]
//           LABEL=COMMAND... [--session ...]
//
// A session is the environment its commands start in: VAR=VALUE sets a variable, -VAR removes
// it; its DISPLAY (default: this program's) must have a window manager. Commands after a
// --session belong to it; a COMMAND is a program and its arguments, separated by blanks. Within
// each session the last command is the reference for the ratios; those of the window time and
// of the close come with a 95 % interval, from the rounds drawn again at random (a bootstrap).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Generous: under callgrind a start takes seconds.
constexpr auto kTimeout = std::chrono::seconds(60);
// How long a window found viewable may take to show its first Expose on the watching connection.
constexpr auto kExposePatience = std::chrono::milliseconds(500);

// When each top-level window of a display is first exposed, read on a connection of its own by
// a thread of its own. The X server sends a window its first Expose the moment the window becomes
// viewable, to every client that selected the event on it, so this is when the window came up.
// The main connection finds the program's window by queries; their round trips wait behind
// whatever else the server is doing then, the program's own first paint among it, so the time
// they end at would count that against a program that paints sooner.
class ExposeWatch {
public:
    explicit ExposeWatch(const char* displayName)
        : m_display(XOpenDisplay(displayName)) {
        if (m_display == nullptr)
            throw std::runtime_error("cannot open the X display a second time");
        if (pipe(m_wake) != 0) {
            XCloseDisplay(m_display);
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        }
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_thread = std::thread([this] { run(); });
    }

    ~ExposeWatch() {
        const char stop = 0;
        (void)!write(m_wake[1], &stop, 1);
        m_thread.join();
        close(m_wake[0]);
        close(m_wake[1]);
        XCloseDisplay(m_display);
    }

    ExposeWatch(const ExposeWatch&) = delete;
    ExposeWatch& operator=(const ExposeWatch&) = delete;

    // When `window` was first exposed, waiting up to `patience` for the event to be read.
    std::optional<Clock::time_point> exposed(Window window, Clock::duration patience) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, patience, [&] { return m_exposed.count(window) > 0; }))
            return std::nullopt;
        return m_exposed[window];
    }

private:
    void run() {
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                const auto now = Clock::now();
                if (event.type == CreateNotify) {
                    // Before its program can map it. The server reuses a closed program's
                    // window numbers, so an earlier window's time goes.
                    XSelectInput(m_display, event.xcreatewindow.window, ExposureMask);
                    XFlush(m_display);
                    const std::lock_guard lock(m_mutex);
                    m_exposed.erase(event.xcreatewindow.window);
                } else if (event.type == Expose) {
                    const std::lock_guard lock(m_mutex);
                    if (m_exposed.emplace(event.xexpose.window, now).second)
                        m_changed.notify_all();
                }
            }
            pollfd descriptors[] = {{ConnectionNumber(m_display), POLLIN, 0},
                                    {m_wake[0], POLLIN, 0}};
            if (poll(descriptors, 2, -1) < 0 && errno != EINTR)
                return;
            if (descriptors[1].revents != 0)
                return;
        }
    }

    Display* m_display;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Window, Clock::time_point> m_exposed;
};

struct Command {
    std::string label;
    std::vector<std::string> arguments;
};

// VAR=VALUE sets, an empty value with `remove` unsets.
struct Assignment {
    std::string name;
    std::string value;
    bool remove;
};

struct Session {
    std::string name;
    std::vector<Assignment> environment;
    std::vector<Command> commands;
    Display* display = nullptr;
    std::unique_ptr<ExposeWatch> exposeWatch;
};

struct Sample {
    double viewableMs;
    double readyMs;
    double cpuMs;
    long peakKiB;
    double exitMs;
    long pageFaults;
    // No Expose was seen (the window was mapped before the watch selected it): the time is
    // when the queries found the window.
    bool timedByQuery;
};

struct Atoms {
    Atom pid;
    Atom protocols;
    Atom ping;
    Atom deleteWindow;
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process id a window announces in _NET_WM_PID, or 0.
unsigned long windowPid(Display* display, Window window, const Atoms& atoms) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, atoms.pid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            pid = *reinterpret_cast<unsigned long*>(data);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// A viewable window of `pid` among the root's children and their children (window managers put
// each client window into a frame of their own).
std::optional<Window> findViewableWindow(Display* display, Window root, unsigned long pid,
                                         const Atoms& atoms) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned int i = count; i-- > 0 && !found;) {
        Window top = children[i];
        if (!isViewable(display, top)) {
            continue;
        }
        if (windowPid(display, top, atoms) == pid) {
            found = top;
            break;
        }
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        if (XQueryTree(display, top, &rootReturn, &parent, &inner, &innerCount) != 0) {
            for (unsigned int j = 0; j < innerCount; ++j) {
                if (windowPid(display, inner[j], atoms) == pid && isViewable(display, inner[j])) {
                    found = inner[j];
                    break;
                }
            }
            if (inner != nullptr) {
                XFree(inner);
            }
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Page faults so far, minor and major: most of the kernel's share of a start is spent on them.
long pageFaults(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold blanks and parentheses itself.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> field;
    for (std::string word; field.size() < 10 && fields >> word;) {
        field.push_back(word);
    }
    if (field.size() < 10) {
        throw std::runtime_error("no page faults for process " + std::to_string(pid));
    }
    // State, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt.
    return std::stol(field[7]) + std::stol(field[9]);
}

// Processor time used so far by the whole process, threads that have already ended included,
// from the kernel's own clock for it.
double cpuMilliseconds(pid_t pid) {
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        throw std::runtime_error("no processor time for process " + std::to_string(pid));
    }
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

void sendProtocolMessage(Display* display, Window window, const Atoms& atoms, Atom protocol) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms.protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Waits up to the time left for X events; false when the time is up.
bool waitForEvents(Display* display, Clock::time_point deadline) {
    if (XPending(display) > 0) {
        return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    // Wake up now and then to notice a program that died before showing anything.
    const int slice = static_cast<int>(std::min<long long>(left.count(), 100));
    return poll(&descriptor, 1, slice) >= 0;
}

// Reaps `pid` if it has ended; `usage` then holds what the kernel counted over its whole life.
bool hasExited(pid_t pid, int& status, rusage* usage = nullptr) {
    return wait4(pid, &status, WNOHANG, usage) == pid;
}

// Waits until `pid` has ended, woken by the kernel the moment it does (a pidfd), so that the
// time of the end is exact; false when the time is up.
bool waitForEnd(pid_t pid, Clock::time_point deadline, int& status, rusage& usage) {
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0) {
        throw std::runtime_error(std::string("pidfd_open: ") + std::strerror(errno));
    }
    bool ended = false;
    while (!(ended = hasExited(pid, status, &usage))) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{descriptor, POLLIN, 0};
        poll(&wait, 1, static_cast<int>(left.count()));
    }
    close(descriptor);
    return ended;
}

void startChild(const Session& session, const Command& command) {
    for (const Assignment& assignment : session.environment) {
        if (assignment.remove) {
            unsetenv(assignment.name.c_str());
        } else {
            setenv(assignment.name.c_str(), assignment.value.c_str(), 1);
        }
    }
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

Sample measureOnce(const Session& session, const Atoms& atoms, const Command& command) {
    Display* display = session.display;
    const Window root = DefaultRootWindow(display);
    // Events left from the previous program would be taken for this one's.
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        startChild(session, command);
    }
    const auto deadline = start + kTimeout;
    const auto fail = [&](const std::string& what) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        throw std::runtime_error(command.label + ": " + what);
    };

    std::optional<Window> window;
    int status = 0;
    while (!window) {
        if (hasExited(pid, status)) {
            throw std::runtime_error(command.label + ": ended before its window came up");
        }
        if (!waitForEvents(display, deadline)) {
            fail("no window within the time limit");
        }
        bool relevant = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            relevant = relevant || event.type == MapNotify || event.type == ReparentNotify;
        }
        if (relevant) {
            window = findViewableWindow(display, root, static_cast<unsigned long>(pid), atoms);
        }
    }
    double viewableMs = millisecondsSince(start);
    const auto exposedAt = session.exposeWatch->exposed(*window, kExposePatience);
    if (exposedAt)
        viewableMs = std::chrono::duration<double, std::milli>(*exposedAt - start).count();

    // The answer to a ping comes after the program has handled the expose and focus events that
    // came with its window's appearance, so by then it has painted.
    sendProtocolMessage(display, *window, atoms, atoms.ping);
    bool answered = false;
    while (!answered) {
        if (!waitForEvents(display, deadline)) {
            fail("no answer to a ping within the time limit");
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == atoms.protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == atoms.ping &&
                static_cast<Window>(event.xclient.data.l[2]) == *window) {
                answered = true;
            }
        }
    }
    const double readyMs = millisecondsSince(start);
    const double cpuMs = cpuMilliseconds(pid);
    const long faults = pageFaults(pid);

    const auto closeRequested = Clock::now();
    sendProtocolMessage(display, *window, atoms, atoms.deleteWindow);
    rusage usage{};
    if (!waitForEnd(pid, closeRequested + kTimeout, status, usage)) {
        fail("did not end after its window was closed");
    }
    const double exitMs = millisecondsSince(closeRequested);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command.label + ": ended abnormally after the close");
    }
    // The peak over the whole run, start to end. Read at the ping, it raced with work a program
    // may still do then (the bare window, under XWayland, was 700 KiB short in some rounds).
    const long peakKiB = usage.ru_maxrss;
    return {viewableMs, readyMs, cpuMs, peakKiB, exitMs, faults, !exposedAt};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Summary {
    double median;
    double min;
    double max;
};

Summary summarise(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {median(values), *low, *high};
}

// A 95 % interval for the ratio of two commands' medians: the rounds drawn again with
// replacement, the two samples of a round together (they ran back to back), 2000 times. The seed
// is fixed, so that the same samples always give the same interval.
std::pair<double, double> ratioInterval(const std::vector<double>& measured,
                                        const std::vector<double>& reference) {
    constexpr int kResamples = 2000;
    const size_t count = std::min(measured.size(), reference.size());
    if (count == 0)
        return {0, 0};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> pick(0, count - 1);
    std::vector<double> ratios;
    ratios.reserve(kResamples);
    std::vector<double> drawnMeasured(count);
    std::vector<double> drawnReference(count);
    for (int r = 0; r < kResamples; ++r) {
        for (size_t i = 0; i < count; ++i) {
            const size_t round = pick(random);
            drawnMeasured[i] = measured[round];
            drawnReference[i] = reference[round];
        }
        ratios.push_back(median(drawnMeasured) / median(drawnReference));
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[kResamples / 40], ratios[kResamples - 1 - kResamples / 40]};
}

int usage() {
    std::fprintf(stderr, "usage: startup [--rounds N] [--warmup N] [--session NAME [VAR=VALUE | "
                         "-VAR]...] LABEL=COMMAND... [--session ...]\n");
    return 2;
}

std::vector<std::string> splitAtBlanks(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

bool isVariableName(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return c == '_' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The session's DISPLAY, or this program's.
const char* displayName(const Session& session) {
    const char* name = std::getenv("DISPLAY");
    for (const Assignment& assignment : session.environment) {
        if (assignment.name == "DISPLAY") {
            name = assignment.remove ? nullptr : assignment.value.c_str();
        }
    }
    return name;
}

void printSession(const Session& session, const std::vector<std::vector<Sample>>& samples) {
    std::printf("\nsession %s\n", session.name.c_str());
    std::printf("%-10s %-22s %-22s %-22s %-24s %-20s %s\n", "", "window viewable, ms",
                "first events handled", "processor time, ms", "peak memory, KiB",
                "close to end, ms", "page faults");
    const auto text = [](const Summary& s, const char* format) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, s.median, s.min, s.max);
        return std::string(buffer);
    };
    // per command and column: viewable, ready, cpu, memory, exit, page faults
    std::vector<std::vector<std::vector<double>>> values;
    std::vector<std::vector<Summary>> figures;
    for (size_t k = 0; k < session.commands.size(); ++k) {
        std::vector<std::vector<double>>& columns = values.emplace_back(6);
        for (const Sample& s : samples[k]) {
            columns[0].push_back(s.viewableMs);
            columns[1].push_back(s.readyMs);
            columns[2].push_back(s.cpuMs);
            columns[3].push_back(static_cast<double>(s.peakKiB));
            columns[4].push_back(s.exitMs);
            columns[5].push_back(static_cast<double>(s.pageFaults));
        }
        std::vector<Summary> row;
        for (const auto& column : columns) {
            row.push_back(summarise(column));
        }
        const char* timeFormat = "%.1f (%.1f-%.1f)";
        const char* countFormat = "%.0f (%.0f-%.0f)";
        std::printf("%-10s %-22s %-22s %-22s %-24s %-20s %s\n", session.commands[k].label.c_str(),
                    text(row[0], timeFormat).c_str(), text(row[1], timeFormat).c_str(),
                    text(row[2], timeFormat).c_str(), text(row[3], countFormat).c_str(),
                    text(row[4], timeFormat).c_str(), text(row[5], countFormat).c_str());
        figures.push_back(row);
    }
    for (size_t k = 0; k < session.commands.size(); ++k) {
        const auto queried = std::count_if(samples[k].begin(), samples[k].end(),
                                           [](const Sample& s) { return s.timedByQuery; });
        if (queried > 0) {
            std::printf("%s: %ld of %zu windows timed when found, no Expose was seen\n",
                        session.commands[k].label.c_str(), static_cast<long>(queried),
                        samples[k].size());
        }
    }
    const size_t reference = session.commands.size() - 1;
    for (size_t k = 0; k < reference; ++k) {
        const auto ratio = [&](size_t column) {
            return figures[k][column].median / figures[reference][column].median;
        };
        const auto [viewableLow, viewableHigh] = ratioInterval(values[k][0], values[reference][0]);
        const auto [closeLow, closeHigh] = ratioInterval(values[k][4], values[reference][4]);
        std::printf("ratio %s/%s in %s: viewable %.3f (%.3f-%.3f), first events handled %.3f, "
                    "processor time %.3f, memory %.3f, close to end %.3f (%.3f-%.3f), page "
                    "faults %.3f\n",
                    session.commands[k].label.c_str(), session.commands[reference].label.c_str(),
                    session.name.c_str(), ratio(0), viewableLow, viewableHigh, ratio(1), ratio(2),
                    ratio(3), ratio(4), closeLow, closeHigh, ratio(5));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Each session's display is read by two threads, on a connection each.
    XInitThreads();
    // A window can close between the event that named it and a request about it.
    XSetErrorHandler([](Display* display, XErrorEvent* error) {
        if (error->error_code == BadWindow)
            return 0;
        char text[256];
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "startup: X error: %s\n", text);
        std::exit(1);
    });
    int rounds = 30;
    int warmup = 2;
    std::vector<Session> sessions;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--rounds" || argument == "--warmup") && i + 1 < argc) {
            (argument == "--rounds" ? rounds : warmup) = std::atoi(argv[++i]);
        } else if (argument == "--session" && i + 1 < argc) {
            sessions.push_back({argv[++i], {}, {}, nullptr, nullptr});
            while (i + 1 < argc) {
                const std::string next = argv[i + 1];
                const auto equals = next.find('=');
                if (next.size() > 1 && next[0] == '-' && isVariableName(next.substr(1))) {
                    sessions.back().environment.push_back({next.substr(1), "", true});
                } else if (equals != std::string::npos && isVariableName(next.substr(0, equals))) {
                    sessions.back().environment.push_back(
                        {next.substr(0, equals), next.substr(equals + 1), false});
                } else {
                    break;
                }
                ++i;
            }
        } else if (const auto equals = argument.find('='); equals != std::string::npos) {
            if (sessions.empty()) {
                sessions.push_back({"default", {}, {}, nullptr, nullptr});
            }
            std::vector<std::string> words = splitAtBlanks(argument.substr(equals + 1));
            if (words.empty()) {
                return usage();
            }
            sessions.back().commands.push_back({argument.substr(0, equals), words});
        } else {
            return usage();
        }
    }
    if (sessions.empty() || rounds < 1 || warmup < 0) {
        return usage();
    }
    for (const Session& session : sessions) {
        if (session.commands.empty()) {
            return usage();
        }
    }

    for (Session& session : sessions) {
        const char* name = displayName(session);
        session.display = XOpenDisplay(name);
        if (session.display == nullptr) {
            std::fprintf(stderr, "startup: cannot open the X display %s\n", name ? name : "");
            return 1;
        }
        // Top-level windows are mapped and reparented under SubstructureNotify; Qt sends its
        // answer to a ping to the root under StructureNotify.
        XSelectInput(session.display, DefaultRootWindow(session.display),
                     SubstructureNotifyMask | StructureNotifyMask);
        try {
            session.exposeWatch = std::make_unique<ExposeWatch>(name);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "startup: %s\n", error.what());
            return 1;
        }
    }
    const auto closeDisplays = [&sessions] {
        for (Session& session : sessions) {
            session.exposeWatch.reset();
            XCloseDisplay(session.display);
        }
    };

    std::vector<std::vector<std::vector<Sample>>> samples(sessions.size());
    try {
        for (size_t j = 0; j < sessions.size(); ++j) {
            samples[j].resize(sessions[j].commands.size());
        }
        for (int round = 0; round < warmup + rounds; ++round) {
            // Alternate the order so that no command always follows another.
            for (size_t j = 0; j < sessions.size(); ++j) {
                const size_t sessionIndex = round % 2 == 0 ? j : sessions.size() - 1 - j;
                Session& session = sessions[sessionIndex];
                // Atoms belong to a display.
                const Atoms atoms{XInternAtom(session.display, "_NET_WM_PID", False),
                                  XInternAtom(session.display, "WM_PROTOCOLS", False),
                                  XInternAtom(session.display, "_NET_WM_PING", False),
                                  XInternAtom(session.display, "WM_DELETE_WINDOW", False)};
                const size_t count = session.commands.size();
                for (size_t k = 0; k < count; ++k) {
                    const size_t index = round % 2 == 0 ? k : count - 1 - k;
                    const Sample sample = measureOnce(session, atoms, session.commands[index]);
                    if (round >= warmup) {
                        samples[sessionIndex][index].push_back(sample);
                    }
                }
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup: %s\n", error.what());
        closeDisplays();
        return 1;
    }
    closeDisplays();

    std::printf("%d interleaved rounds after %d warm-up rounds; median (min-max)\n", rounds,
                warmup);
    for (size_t j = 0; j < sessions.size(); ++j) {
        printSession(sessions[j], samples[j]);
    }
    return 0;
}
