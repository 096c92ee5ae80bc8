#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dorvane {

// The INI settings file beside the program. Re-reads the file before every operation and rewrites
// it after every change; keeps nothing of its own between operations. Every failure is thrown as
// std::runtime_error carrying the message the user sees; the storage shows nothing itself.
class SettingsFile {
public:
    // Fixes the full file name inside `programFolder` and reads the file once. A failed first read
    // is kept quiet (there is no caller to report to); later operations meet it again.
    explicit SettingsFile(std::filesystem::path programFolder,
                          std::string_view fileName = "Dorvan.ini",
                          std::string defaultSection = "VAT Rate");
    // Closes (writes once more) unless Close() already ran. Never throws.
    ~SettingsFile();

    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    std::string ReadText(std::string_view path, std::string_view defaultText);
    void WriteText(std::string_view path, std::string_view text);
    std::int32_t ReadInt(std::string_view path, std::int32_t defaultValue);
    void WriteInt(std::string_view path, std::int32_t value);
    bool ReadBool(std::string_view path, bool defaultValue);
    void WriteBool(std::string_view path, bool value);
    bool HasValue(std::string_view path);
    bool HasSection(std::string_view path);

    // The write at close, from the in-memory copy and without reading first; skipped for a
    // read-only file. Never throws; returns the error message, empty on success.
    std::string Close();

    const std::filesystem::path& fileName() const { return m_fileName; }

private:
    std::filesystem::path m_fileName;
    std::string m_defaultSection;
};

} // namespace dorvane
