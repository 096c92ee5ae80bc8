// A whole save of the window's state as the program makes it: the nine writes of section
// "MainFrm", each a re-read of the file and a rewrite synced to the disk, into a fresh folder
// under the system's temporary folder (TMPDIR to measure another disk).
#include "settings_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void saveWindowState(dorvane::SettingsFile& settings) {
    settings.WriteInt("MainFrm\\FormVersion", 0);
    settings.WriteInt("MainFrm\\ShowCmd", 1);
    settings.WriteInt("MainFrm\\Flags", 0);
    settings.WriteInt("MainFrm\\PixelsPerInch", 96);
    settings.WriteText("MainFrm\\MinMaxPos(1024x768)", "-1,-1,-3,-3");
    settings.WriteText("MainFrm\\MinMaxPos", "-1,-1,-3,-3");
    settings.WriteText("MainFrm\\NormPos(1024x768)", "423,287,600,481");
    settings.WriteText("MainFrm\\NormPos", "423,287,600,481");
    settings.WriteText("MainFrm\\VatRateEdit_Text", "15.00");
}

void WindowStateSave(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "dorvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const fs::path folder(pattern);
    {
        dorvane::SettingsFile settings(folder);
        saveWindowState(settings); // the file exists from here on, as after the first run
        for (auto _ : state)
            saveWindowState(settings);
    }
    state.SetLabel(folder.parent_path().string());
    fs::remove_all(folder);
}

BENCHMARK(WindowStateSave)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
