/*
 * Decides where the settings file lives by testing the program's folder first and turning to a
 * per-user folder when it will not do. userFoldersFromEnvironment gathers raw values, and they are
 * checked for being absolute only when perUserFolder builds a path from them. settingsLocation
 * keeps no state and creates no settings folder; its one write to the disk is the short-lived
 * probe file of folderAcceptsNewFile.
 */
#include "settings_location.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {

constexpr int kMaxProbeAttempts = 100;
const std::filesystem::path kPerUserFolderName = "dorvane";

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// Relative or empty values are ignored, as the XDG base directory rules ask.
std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> perUserFolder(const UserFolders& user) {
    if (const auto configHome = absolute(user.configHome))
        return *configHome / kPerUserFolderName;
    if (const auto home = absolute(user.home))
        return *home / ".config" / kPerUserFolderName;
    return std::nullopt;
}

// A lookup that fails for another reason than absence, such as a folder that may not be searched,
// gives a type other than not_found and so counts as existing.
bool entryExists(const std::filesystem::path& file) {
    std::error_code error;
    // Any entry, a dangling link included: the save follows a link to where it points.
    return std::filesystem::symlink_status(file, error).type() !=
           std::filesystem::file_type::not_found;
}

} // namespace

UserFolders userFoldersFromEnvironment() {
    UserFolders user{environmentValue("XDG_CONFIG_HOME"), environmentValue("HOME")};
    // Only an unset HOME leads to the password database; an empty one stays as it is and is passed
    // over later.
    if (!user.home) {
        if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
            user.home = entry->pw_dir;
    }
    return user;
}

bool folderAcceptsNewFile(const std::filesystem::path& folder) {
    const std::string prefix = ".dorvane-probe." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < kMaxProbeAttempts; ++attempt) {
        const auto probe = folder / (prefix + std::to_string(attempt));
        // O_EXCL refuses a name already taken, even by a dangling link, so the unlink below
        // removes only a file made here.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        if (errno == EEXIST)
            continue;
        return errno != EACCES && errno != EPERM && errno != EROFS;
    }
    // A hundred leftovers of this process id: the folder took them, so it takes files.
    return true;
}

bool othersCanReach(const std::filesystem::path& folder) {
    // The parent of "/" is "/" itself, which ends the walk; a relative path ends at the empty
    // path.
    for (auto step = folder.lexically_normal();; step = step.parent_path()) {
        struct stat st {};
        // One closed folder is enough: 0700 has neither search bit and stops the walk, while 0750
        // lets the group through and the walk goes on.
        if (::stat(step.c_str(), &st) == 0 && (st.st_mode & (S_IXGRP | S_IXOTH)) == 0)
            return false;
        if (step == step.parent_path())
            return true;
    }
}

bool mayCreateSettingsBeside(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return ::geteuid() != 0 || !othersCanReach(folder);
}

bool isInReadOnlyHierarchy(const std::filesystem::path& folder) {
    const auto normal = folder.lexically_normal();
    auto part = normal.begin();
    // Whole components are compared, so "/usr/bin" matches, but "/usrlocal" and "/usr/../opt" do
    // not.
    return part != normal.end() && *part == "/" && ++part != normal.end() && *part == "usr";
}

SettingsLocation settingsLocation(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& fileName, const UserFolders& user) {
    const SettingsLocation portable{programFolder, false};
    if (entryExists(programFolder / fileName))
        return portable;
    // The probe comes last because it writes: no file is tried in /usr or in a folder the
    // ownership test turned down.
    if (!isInReadOnlyHierarchy(programFolder) && mayCreateSettingsBeside(programFolder) &&
        folderAcceptsNewFile(programFolder))
        return portable;
    if (const auto folder = perUserFolder(user))
        return {*folder, true};
    return portable;
}

} // namespace dorvane
