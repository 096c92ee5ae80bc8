#pragma once

#include <optional>
#include <pthread.h>
#include <sched.h>

namespace dorvane {

// Loads fontconfig's configuration and font lists on a thread of its own while the application
// object connects to the display. Reading fontconfig's settings files is the largest single
// step of a start, and QApplication's constructor does not touch fontconfig, so the two can
// run at once, on a second core where there is one. Should Qt or a platform theme load the
// configuration before the thread is done, fontconfig keeps the first of the two and drops the
// other: the overlap costs time, never correctness.
class FontConfigPreload {
public:
    // Starts LOAD (fontconfig's own loading unless a test gives another) on a thread kept off
    // the processor the caller runs on (threadProcessors). When no thread can be started, LOAD
    // does not run here, and fontconfig loads on first use, as without this class.
    explicit FontConfigPreload(void (*load)() = loadFontConfig);
    // Waits for the loading, as wait() does.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Returns once the loading has ended. Call it before the first use of the font database,
    // which would otherwise load the configuration a second time beside the thread.
    void wait();

    static void loadFontConfig();

private:
    void (*m_load)();
    pthread_t m_loader{};
    bool m_running = false;
};

// The processors a helper thread started now may run on: those the process may use, less
// CURRENT, the one the starting thread is on. The scheduler tends to queue a new thread on its
// starter's processor, where it waits (0.4 to 4 ms were seen) or takes turns with the starter,
// instead of running beside it. Nothing (no restriction) when CURRENT is unknown (negative), not
// among those allowed, or the only one allowed.
std::optional<cpu_set_t> threadProcessors(const cpu_set_t& allowed, int current);

} // namespace dorvane
