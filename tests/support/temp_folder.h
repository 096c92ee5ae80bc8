#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace dorvane::testing {

// A fresh folder under the system's temporary folder with the given permissions, removed with
// everything in it, also where a test left it or something in it closed.
class TempFolder {
public:
    explicit TempFolder(std::filesystem::perms mode = std::filesystem::perms::owner_all) {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvane-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        std::filesystem::permissions(m_path, mode);
    }
    ~TempFolder() {
        std::error_code ignored;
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

} // namespace dorvane::testing
