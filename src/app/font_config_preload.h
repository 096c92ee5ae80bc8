#pragma once

#include <thread>

namespace dorvane {

// Loads fontconfig's configuration and font lists on a thread of its own while the application
// object connects to the display. Reading fontconfig's settings files is the largest single
// step of a start, and QApplication's constructor does not touch fontconfig, so the two can
// run at once, on a second core where there is one. Should Qt or a platform theme load the
// configuration before the thread is done, fontconfig keeps the first of the two and drops the
// other: the overlap costs time, never correctness.
class FontConfigPreload {
public:
    // Starts the loading. Also keeps the program to one malloc arena: the thread would otherwise
    // get an arena of its own, whose unused rest would stay with the program for its whole life,
    // and the program's other threads (Qt's event reader, the bus connection) allocate little.
    // When no thread can be started, fontconfig loads on first use, as without this class.
    FontConfigPreload();
    // Waits for the loading, as wait() does.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Returns once the configuration is loaded. Call it before the first use of the font
    // database, which would otherwise load the configuration a second time beside the thread.
    void wait();

private:
    std::thread m_loader;
};

} // namespace dorvane
