/*
 * Gives tests a disposable folder and whole-file byte access whose failures throw runtime_error,
 * the type errorOf catches and turns into text to compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace dorvane::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvane-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so pattern holds the real path
        // afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // Gives the owner's rights back on the top folder first, since a test that made it
        // read-only would otherwise block deletion of its entries; errors go to a code because a
        // destructor must not throw.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here exposes buffered write errors that the destructor would swallow; a failed open
    // also ends up here, since the stream stays failed.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

inline std::string fixture(const std::string& relative) {
    return readBytes(std::filesystem::path(DORVANE_SETTINGS_FIXTURES) / relative);
}

// The message of the runtime_error that `action` throws, or "no error".
template<typename Action> std::string errorOf(Action action) {
    // Exceptions of other types pass through to the caller.
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace dorvane::testing
