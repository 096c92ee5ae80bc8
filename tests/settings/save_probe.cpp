// Runs one operation of the settings file for the fault scripts and prints its outcome:
//   save_probe FOLDER write PATH TEXT   ->  "ok" or "error: <message>"
//   save_probe FOLDER read PATH         ->  "ok <text>" or "error: <message>"
// The operation is framed by two getppid() calls, so that a script tracing the probe can tell
// the operation's system calls from those of start-up and output. The close at exit is skipped:
// one run is one operation.
#include "settings_file.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[]) {
    const bool write = argc == 5 && std::strcmp(argv[2], "write") == 0;
    const bool read = argc == 4 && std::strcmp(argv[2], "read") == 0;
    if (!write && !read) {
        std::fprintf(stderr, "usage: %s FOLDER write PATH TEXT | FOLDER read PATH\n", argv[0]);
        return 2;
    }
    std::string outcome;
    {
        dorvane::SettingsFile settings(argv[1]);
        ::getppid();
        try {
            if (write) {
                settings.WriteText(argv[3], argv[4]);
                outcome = "ok";
            } else {
                outcome = "ok " + settings.ReadText(argv[3], "");
            }
        } catch (const std::runtime_error& e) {
            outcome = std::string("error: ") + e.what();
        }
        ::getppid();
        std::printf("%s\n", outcome.c_str());
        std::fflush(stdout);
        ::_exit(0);
    }
}
