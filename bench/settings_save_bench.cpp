// One whole exit as far as the settings file goes: the save of the window state and the close of
// the storage, made the way the program made it before (nine single writes, each a re-read and a
// replacement synced to the disk, and the close's rewrite) and the way it makes it now (one
// re-read, one replacement, the close left out because the copy has not changed). Each on the
// disk of the system's temporary folder (TMPDIR to measure another) and on a tmpfs (/dev/shm),
// in one run. The counter "fsyncs" is the number of fsync calls per exit, counted by wrapping
// fsync at link time.
#include "settings_file.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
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

struct Value {
    const char* path;
    const char* text;
};

constexpr Value WindowState[] = {
    {"MainFrm\\FormVersion", "0"},
    {"MainFrm\\\\ShowCmd", "1"},
    {"MainFrm\\\\Flags", "0"},
    {"MainFrm\\\\PixelsPerInch", "96"},
    {"MainFrm\\\\MinMaxPos(1024x768)", "-1,-1,-3,-3"},
    {"MainFrm\\\\MinMaxPos", "-1,-1,-3,-3"},
    {"MainFrm\\\\NormPos(1024x768)", "423,287,600,481"},
    {"MainFrm\\\\NormPos", "423,287,600,481"},
    {"MainFrm\\VatRateEdit_Text", "15.00"},
};

// The old exit: every value its own re-read and replacement, then the close wrote the copy once
// more. The close no longer rewrites a copy that is what it last wrote, so its rewrite is made
// here as one more single write, which costs the same replacement and a read of the small file.
void exitBefore(dorvane::SettingsFile& settings) {
    for (const Value& value : WindowState)
        settings.WriteText(value.path, value.text);
    settings.WriteText(WindowState[8].path, WindowState[8].text);
    settings.Close();
}

void exitAfter(dorvane::SettingsFile& settings) {
    dorvane::SettingsChanges changes;
    for (const Value& value : WindowState)
        changes.WriteText(value.path, value.text);
    settings.Write(changes);
    settings.Close();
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

void WholeExit(benchmark::State& state, void (*exit)(dorvane::SettingsFile&), bool tmpfs) {
    const fs::path parent = tmpfs ? fs::path("/dev/shm") : fs::temp_directory_path();
    const auto folder = benchFolder(parent, tmpfs);
    if (!folder) {
        state.SkipWithError(
            (parent.string() + (tmpfs ? " is no tmpfs" : " is a tmpfs, set TMPDIR")).c_str());
        return;
    }
    {
        dorvane::SettingsFile first(*folder);
        exitAfter(first); // the file exists from here on, as after the first run
    }
    long fsyncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The start of a run: set-up and the restore's reading.
        std::optional<dorvane::SettingsFile> settings(std::in_place, *folder);
        settings->ReadSnapshot();
        const long before = g_fsyncs;
        state.ResumeTiming();
        exit(*settings);
        state.PauseTiming();
        fsyncs += g_fsyncs - before;
        settings.reset();
        state.ResumeTiming();
    }
    state.counters["fsyncs"] =
        benchmark::Counter(static_cast<double>(fsyncs) / static_cast<double>(state.iterations()));
    struct statfs info {};
    ::statfs(folder->c_str(), &info);
    state.SetLabel(folder->parent_path().string() + (info.f_type == TMPFS_MAGIC ? " (tmpfs)" : ""));
    fs::remove_all(*folder);
}

BENCHMARK_CAPTURE(WholeExit, before_disk, exitBefore, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WholeExit, after_disk, exitAfter, false)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WholeExit, before_tmpfs, exitBefore, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WholeExit, after_tmpfs, exitAfter, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
