// Start-up of a desktop program, measured as a user sees it: from starting the command until its
// top-level window is viewable, and until the program has handled everything queued with the
// window's first appearance (it answers a window manager ping). The program's peak resident
// memory (VmHWM) and the processor time its threads have used (less disturbed by a busy machine
// than the wall-clock times) are read at that point, then the program is closed through the
// window manager protocol, as the close box does. Several commands run in interleaved rounds, so
// that a drift of the machine hits all of them alike.
//
//   startup [--rounds N] [--warmup N] LABEL=COMMAND LABEL=COMMAND...
//
// Needs an X display with a window manager ($DISPLAY). The first command is the one measured;
// the last is the reference for the ratios.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(20);

struct Command {
    std::string label;
    std::string path;
};

struct Sample {
    double viewableMs;
    double readyMs;
    double cpuMs;
    long peakKiB;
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

long peakMemoryKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

// Processor time used so far by all threads of `pid`, from the scheduler's own accounting.
double cpuMilliseconds(pid_t pid) {
    double nanoseconds = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu) {
            nanoseconds += onCpu;
        }
    }
    return nanoseconds / 1e6;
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

bool hasExited(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

Sample measureOnce(Display* display, const Atoms& atoms, const Command& command) {
    const Window root = DefaultRootWindow(display);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        execl(command.path.c_str(), command.path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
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
    const double viewableMs = millisecondsSince(start);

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
    const long peakKiB = peakMemoryKiB(pid);

    sendProtocolMessage(display, *window, atoms, atoms.deleteWindow);
    while (!hasExited(pid, status)) {
        if (!waitForEvents(display, deadline)) {
            fail("did not end after its window was closed");
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command.label + ": ended abnormally after the close");
    }
    return {viewableMs, readyMs, cpuMs, peakKiB};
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

int usage() {
    std::fprintf(stderr,
                 "usage: startup [--rounds N] [--warmup N] LABEL=COMMAND LABEL=COMMAND...\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    int rounds = 30;
    int warmup = 2;
    std::vector<Command> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--rounds" || argument == "--warmup") && i + 1 < argc) {
            (argument == "--rounds" ? rounds : warmup) = std::atoi(argv[++i]);
        } else if (const auto equals = argument.find('='); equals != std::string::npos) {
            commands.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
        } else {
            return usage();
        }
    }
    if (commands.empty() || rounds < 1 || warmup < 0) {
        return usage();
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup: cannot open the X display\n");
        return 1;
    }
    // Top-level windows are mapped and reparented under SubstructureNotify; Qt sends its answer
    // to a ping to the root under StructureNotify.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | StructureNotifyMask);
    const Atoms atoms{XInternAtom(display, "_NET_WM_PID", False),
                      XInternAtom(display, "WM_PROTOCOLS", False),
                      XInternAtom(display, "_NET_WM_PING", False),
                      XInternAtom(display, "WM_DELETE_WINDOW", False)};

    std::vector<std::vector<Sample>> samples(commands.size());
    try {
        for (int round = 0; round < warmup + rounds; ++round) {
            // Alternate the order so that neither command always follows the other.
            for (size_t k = 0; k < commands.size(); ++k) {
                const size_t index = round % 2 == 0 ? k : commands.size() - 1 - k;
                const Sample sample = measureOnce(display, atoms, commands[index]);
                if (round >= warmup) {
                    samples[index].push_back(sample);
                }
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup: %s\n", error.what());
        XCloseDisplay(display);
        return 1;
    }
    XCloseDisplay(display);

    std::printf("%d interleaved rounds after %d warm-up rounds; median (min-max)\n", rounds,
                warmup);
    std::printf("%-10s %-24s %-24s %-22s %s\n", "", "window viewable, ms",
                "first events handled, ms", "processor time, ms", "peak memory VmHWM, KiB");
    const auto text = [](const Summary& s, const char* format) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, format, s.median, s.min, s.max);
        return std::string(buffer);
    };
    std::vector<std::vector<Summary>> figures; // per command: viewable, ready, cpu, memory
    for (size_t k = 0; k < commands.size(); ++k) {
        std::vector<std::vector<double>> columns(4);
        for (const Sample& s : samples[k]) {
            columns[0].push_back(s.viewableMs);
            columns[1].push_back(s.readyMs);
            columns[2].push_back(s.cpuMs);
            columns[3].push_back(static_cast<double>(s.peakKiB));
        }
        std::vector<Summary> row;
        for (const auto& column : columns) {
            row.push_back(summarise(column));
        }
        const char* timeFormat = "%.1f (%.1f-%.1f)";
        std::printf("%-10s %-24s %-24s %-22s %s\n", commands[k].label.c_str(),
                    text(row[0], timeFormat).c_str(), text(row[1], timeFormat).c_str(),
                    text(row[2], timeFormat).c_str(), text(row[3], "%.0f (%.0f-%.0f)").c_str());
        figures.push_back(row);
    }
    const size_t reference = commands.size() - 1;
    for (size_t k = 0; k < reference; ++k) {
        const auto ratio = [&](size_t column) {
            return figures[k][column].median / figures[reference][column].median;
        };
        std::printf("ratio %s/%s: viewable %.2f, first events handled %.2f, processor time %.2f, "
                    "memory %.3f\n",
                    commands[k].label.c_str(), commands[reference].label.c_str(), ratio(0),
                    ratio(1), ratio(2), ratio(3));
    }
    return 0;
}
