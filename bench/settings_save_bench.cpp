// The settings file's work at the ends of a run. `WholeExit`: the save of the window state and
// the close, with the window moved since the start (the file replaced) and left where it came up
// (no byte to change, nothing written); on the disk of the system's temporary folder (TMPDIR to
// measure another) and on a tmpfs (/dev/shm). The counter "fsyncs" is the number of fsync calls
// per exit, counted by wrapping fsync at link time. `HugeFile`: the start's two readings and the
// exit's save of a hostile file of 1.6 million lines (50 MB) on a tmpfs.
#include "settings_file.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>

extern "C" int __real_fsync(int fd);

namespace {
std::atomic<long> g_fsyncs{0};
} // namespace

extern "C" int __wrap_fsync(int fd) {
    ++g_fsyncs;
    return __real_fsync(fd);
}

namespace {

namespace fs = std::filesystem;

constexpr int kHugeLines = 1'600'000;

// The nine values a save of the window writes, with the window's left edge at `left`.
dorvane::SettingsChanges windowState(int left) {
    const std::string norm = std::to_string(left) + ",287," + std::to_string(left + 177) + ",481";
    dorvane::SettingsChanges changes;
    changes.WriteInt("MainFrm\\FormVersion", 0);
    changes.WriteInt("MainFrm\\\\ShowCmd", 1);
    changes.WriteInt("MainFrm\\\\Flags", 0);
    changes.WriteInt("MainFrm\\\\PixelsPerInch", 96);
    changes.WriteText("MainFrm\\\\MinMaxPos(1024x768)", "-1,-1,-3,-3");
    changes.WriteText("MainFrm\\\\MinMaxPos", "-1,-1,-3,-3");
    changes.WriteText("MainFrm\\\\NormPos(1024x768)", norm);
    changes.WriteText("MainFrm\\\\NormPos", norm);
    changes.WriteText("MainFrm\\VatRateEdit_Text", "15.00");
    return changes;
}

// A fresh folder on the file system of `parent`, or nothing when `parent` is not what `tmpfs`
// asks for.
std::optional<fs::path> benchFolder(const fs::path& parent, bool tmpfs) {
    struct statfs info {};
    if (::statfs(parent.c_str(), &info) != 0 || (info.f_type == TMPFS_MAGIC) != tmpfs)
        return std::nullopt;
    std::string pattern = (parent / "dorvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return fs::path(pattern);
}

std::optional<fs::path> folderOrSkip(benchmark::State& state, bool tmpfs) {
    const fs::path parent = tmpfs ? fs::path("/dev/shm") : fs::temp_directory_path();
    auto folder = benchFolder(parent, tmpfs);
    if (!folder)
        state.SkipWithError(
            (parent.string() + (tmpfs ? " is no tmpfs" : " is a tmpfs, set TMPDIR")).c_str());
    return folder;
}

void WholeExit(benchmark::State& state, bool moved, bool tmpfs) {
    const auto folder = folderOrSkip(state, tmpfs);
    if (!folder)
        return;
    {
        dorvane::SettingsFile first(*folder);
        first.Write(windowState(0)); // the file exists from here on, as after the first run
    }
    long fsyncs = 0;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The start of a run: set-up and the restore's reading.
        std::optional<dorvane::SettingsFile> settings(std::in_place, *folder);
        settings->Read();
        left = moved ? 1 - left : left;
        const dorvane::SettingsChanges changes = windowState(left);
        const long before = g_fsyncs;
        state.ResumeTiming();
        settings->Write(changes);
        settings->Close();
        state.PauseTiming();
        fsyncs += g_fsyncs - before;
        settings.reset();
        state.ResumeTiming();
    }
    state.counters["fsyncs"] =
        benchmark::Counter(static_cast<double>(fsyncs) / static_cast<double>(state.iterations()));
    state.SetLabel(folder->parent_path().string());
    fs::remove_all(*folder);
}

void HugeFile(benchmark::State& state, bool atExit) {
    const auto folder = folderOrSkip(state, true);
    if (!folder)
        return;
    const fs::path file = *folder / "Dorvan.ini";
    {
        std::ofstream out(file, std::ios::binary);
        out << "[TMainForm]\r\n";
        char line[40];
        for (int n = 0; n < kHugeLines; ++n) {
            std::snprintf(line, sizeof line, "k%07d=vvvvvvvvvvvvvvvvvvvv\r\n", n);
            out << line;
        }
    }
    int left = 0;
    for (auto _ : state) {
        if (atExit) {
            state.PauseTiming();
            dorvane::SettingsFile settings(*folder);
            settings.Read();
            left = 1 - left;
            state.ResumeTiming();
            settings.Write(windowState(left));
            settings.Close();
        } else {
            dorvane::SettingsFile settings(*folder);
            benchmark::DoNotOptimize(settings.Read().ReadInt("MainFrm\\FormVersion", 0));
            state.PauseTiming();
            settings.Close();
            state.ResumeTiming();
        }
    }
    state.SetLabel(std::to_string(fs::file_size(file) >> 20) + " MiB");
    fs::remove_all(*folder);
}

BENCHMARK_CAPTURE(WholeExit, moved_disk, true, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WholeExit, unchanged_disk, false, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WholeExit, moved_tmpfs, true, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WholeExit, unchanged_tmpfs, false, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(HugeFile, start, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(HugeFile, exit, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
