// Arbitrary bytes as the settings file, then one write through the storage and a re-read. Nothing
// may crash, hang or leak; the rewritten file must hold every section and line the bytes gave,
// in order, plus the value written; and reading any value found must give its text or the
// integer error, nothing else.
#include "ini_copy.h"
#include "settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// A folder in memory where the system has one (every input is saved with fsync, and a disk would
// make the run crawl), made for each input and removed after it: libFuzzer ends the process
// without running exit handlers.
class InputFolder {
public:
    InputFolder() {
        static const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "dorvane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~InputFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

// A section and key that a storage path can name again: no empty segment, no "\" in the key.
bool reachable(std::string_view section, std::string_view key) {
    return !section.empty() && section.front() != '\\' && section.back() != '\\' &&
           section.find("\\\\") == std::string::npos && !key.empty() &&
           key.find('\\') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const InputFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    auto expected = dorvane::IniCopy::fromText(bytes);

    dorvane::SettingsFile settings(folder.path());
    const dorvane::SettingsReading stored = settings.Read();
    for (const auto& section : expected.sections()) {
        for (const auto& line : section.lines) {
            const auto eq = line.find('=');
            if (eq == std::string_view::npos || !reachable(section.name, line.substr(0, eq)))
                continue;
            const std::string key(line.substr(0, eq));
            const auto path = std::string(section.name) + "\\" + key;
            // A later section of the same name may hide this line: then the default comes back.
            const auto found = expected.find(section.name, key);
            const std::string absent = "(absent)";
            require(stored.ReadText(path, absent) == found.value_or(absent));
            try {
                stored.ReadInt(path, 0);
                stored.ReadBool(path, false);
            } catch (const std::runtime_error&) {
                // A text that is no integer: the one failure a read may give here.
            }
        }
    }

    dorvane::SettingsChanges changes;
    changes.WriteText("Fuzz\\Key", " written value ");
    settings.Write(changes);
    expected.put("Fuzz", "Key", " written value ");
    const auto written = readBytes(file);
    require(written == expected.toText());
    // Read again, the file gives the same sections and lines, the new value trimmed as any.
    auto reread = dorvane::IniCopy::fromText(bytes);
    reread.put("Fuzz", "Key", "written value");
    require(dorvane::IniCopy::fromText(written) == reread);
    require(settings.Read().ReadText("Fuzz\\Key", "") == "written value");
    settings.Close();
    return 0;
}
