// Placeholder: the settings file replaces this file.
#include "settings_file.h"

namespace dorvane {
SettingsFile::SettingsFile(std::filesystem::path programFolder, std::string_view fileName,
                           std::string defaultSection)
    : m_fileName(std::move(programFolder) / std::string(fileName))
    , m_defaultSection(std::move(defaultSection)) {}
SettingsFile::~SettingsFile() = default;
std::string SettingsFile::ReadText(std::string_view, std::string_view d) { return std::string(d); }
void SettingsFile::WriteText(std::string_view, std::string_view) {}
std::int32_t SettingsFile::ReadInt(std::string_view, std::int32_t d) { return d; }
void SettingsFile::WriteInt(std::string_view, std::int32_t) {}
bool SettingsFile::ReadBool(std::string_view, bool d) { return d; }
void SettingsFile::WriteBool(std::string_view, bool) {}
bool SettingsFile::HasValue(std::string_view) { return false; }
bool SettingsFile::HasSection(std::string_view) { return false; }
std::string SettingsFile::Close() { return {}; }
} // namespace dorvane
