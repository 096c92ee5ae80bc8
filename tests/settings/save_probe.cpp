// Runs one operation of the settings file for the fault scripts and prints its outcome:
//   save_probe FOLDER write PATH TEXT  ->  "ok" or "error: <message>"   (one value saved)
//   save_probe FOLDER save N           ->  "ok" or "error: <message>"   (the window's nine values)
//   save_probe FOLDER read PATH        ->  "ok <text>" or "error: <message>"
//   save_probe FOLDER state            ->  "ok <N>" when the nine values are the whole state that
//                                          "save N" writes, else "mixed: <values>"
//   save_probe FOLDER run N            ->  a whole run as the program makes it: set-up, one
//                                          reading for the restore, the save of N, the close
//   save_probe FOLDER run-per-value N  ->  the same with the nine values saved one by one, each
//                                          a re-read and a replacement of the file, as the
//                                          program once did
// The nine values of state N: ShowCmd 1, Flags 0, PixelsPerInch 96, MinMaxPos -1,-1,-N,-N,
// NormPos N,N,N+177,N+193 (tagged and untagged), VatRateEdit_Text N.00.
// The operation is framed by two getppid() calls, so that a script tracing the probe can tell
// the operation's system calls from those of start-up and output. The close at exit is skipped
// except for "run": one run is one operation.
#include "settings_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

Values stateValues(long n) {
    const std::string minMax = "-1,-1," + std::to_string(-n) + "," + std::to_string(-n);
    const std::string norm = std::to_string(n) + "," + std::to_string(n) + "," +
                             std::to_string(n + 177) + "," + std::to_string(n + 193);
    return {{"MainFrm\\FormVersion", "0"},
            {"MainFrm\\ShowCmd", "1"},
            {"MainFrm\\Flags", "0"},
            {"MainFrm\\PixelsPerInch", "96"},
            {"MainFrm\\MinMaxPos(1024x768)", minMax},
            {"MainFrm\\MinMaxPos", minMax},
            {"MainFrm\\NormPos(1024x768)", norm},
            {"MainFrm\\NormPos", norm},
            {"MainFrm\\VatRateEdit_Text", std::to_string(n) + ".00"}};
}

void saveOne(dorvane::SettingsFile& settings, const std::string& path, const std::string& text) {
    dorvane::SettingsChanges changes;
    changes.WriteText(path, text);
    settings.Write(changes);
}

void savePerValue(dorvane::SettingsFile& settings, long n) {
    for (const auto& [path, text] : stateValues(n))
        saveOne(settings, path, text);
}

void save(dorvane::SettingsFile& settings, long n) {
    dorvane::SettingsChanges changes;
    for (const auto& [path, text] : stateValues(n))
        changes.WriteText(path, text);
    settings.Write(changes);
}

// "ok N" when every value is that of one state N, read from one reading of the file.
std::string stateOf(dorvane::SettingsFile& settings) {
    const auto stored = settings.Read();
    const std::string rate = stored.ReadText("MainFrm\\VatRateEdit_Text", "");
    const long n = std::strtol(rate.c_str(), nullptr, 10);
    std::string seen;
    bool whole = true;
    for (const auto& [path, text] : stateValues(n)) {
        const std::string value = stored.ReadText(path, "(none)");
        seen += " " + value;
        whole = whole && value == text;
    }
    return whole ? "ok " + std::to_string(n) : "mixed:" + seen;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string command = argc >= 3 ? argv[2] : "";
    const bool known = (command == "write" && argc == 5) || (command == "read" && argc == 4) ||
                       (command == "save" && argc == 4) || (command == "state" && argc == 3) ||
                       ((command == "run" || command == "run-per-value") && argc == 4);
    if (!known) {
        std::fprintf(
            stderr,
            "usage: %s FOLDER write PATH TEXT | save N | read PATH | state | run[-per-value] N\n",
            argv[0]);
        return 2;
    }
    std::string outcome;
    if (command.starts_with("run")) {
        dorvane::SettingsFile settings(argv[1]);
        try {
            settings.Read();
            const long n = std::strtol(argv[3], nullptr, 10);
            if (command == "run")
                save(settings, n);
            else
                savePerValue(settings, n);
            outcome = "ok";
        } catch (const std::runtime_error& e) {
            outcome = std::string("error: ") + e.what();
        }
        const std::string closed = settings.Close();
        std::printf("%s%s\n", outcome.c_str(), closed.empty() ? "" : ("; " + closed).c_str());
        return 0;
    }
    {
        dorvane::SettingsFile settings(argv[1]);
        ::getppid();
        try {
            if (command == "write") {
                saveOne(settings, argv[3], argv[4]);
                outcome = "ok";
            } else if (command == "save") {
                save(settings, std::strtol(argv[3], nullptr, 10));
                outcome = "ok";
            } else if (command == "read") {
                outcome = "ok " + settings.Read().ReadText(argv[3], "");
            } else {
                outcome = stateOf(settings);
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
