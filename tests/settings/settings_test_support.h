/*
 * Gives the settings tests raw file access, one-value saves and errors as comparable text. The
 * byte helpers work on the file directly, so a test can set up or inspect exact contents, while
 * the save helpers go through SettingsFile.
 */
#pragma once

#include "settings_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace dorvane::testing {

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here makes a late write error visible, since the destructor would drop it; a failed
    // open ends here too, because the stream stays in its failed state.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

inline std::string fixture(const std::string& relative) {
    return readBytes(std::filesystem::path(DORVANE_SETTINGS_FIXTURES) / relative);
}

// One value saved as a save of the program saves all of its values: in one Write.
inline void writeText(SettingsFile& settings, std::string_view path, std::string_view text) {
    SettingsChanges changes;
    changes.WriteText(path, text);
    settings.Write(changes);
}

inline void writeInt(SettingsFile& settings, std::string_view path, std::int32_t value) {
    SettingsChanges changes;
    changes.WriteInt(path, value);
    settings.Write(changes);
}

inline void writeBool(SettingsFile& settings, std::string_view path, bool value) {
    SettingsChanges changes;
    changes.WriteBool(path, value);
    settings.Write(changes);
}

// The message of the runtime_error that `action` throws, or "no error".
template<typename Action> std::string errorOf(Action action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        // Classes derived from runtime_error, such as std::filesystem::filesystem_error, are
        // caught too; other exceptions pass through to the caller.
        return e.what();
    }
    return "no error";
}

} // namespace dorvane::testing
