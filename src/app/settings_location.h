#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dorvane {

// The folder that holds the settings file, decided once at start.
struct SettingsLocation {
    std::filesystem::path folder;
    // The user's own configuration folder rather than the program's: it may not exist yet, and
    // the first save creates it (mode 0700).
    bool perUser = false;
};

// What the per-user folder is found from: $XDG_CONFIG_HOME, then the home folder ($HOME, else
// the password database's entry for the effective user).
struct UserFolders {
    std::optional<std::string> configHome;
    std::optional<std::string> home;
};

// The environment's values for the current user.
UserFolders userFoldersFromEnvironment();

// The program's own folder (the portable copy) when `fileName` exists there, as any kind of
// entry and whatever its permissions, or when the folder may take a new settings file
// (mayCreateSettingsBeside), does accept one and is not part of the read-only /usr hierarchy.
// Otherwise `configHome`/dorvane, or `home`/.config/dorvane when `configHome` is unset, empty or
// relative. With neither an absolute configHome nor an absolute home the program's folder is kept,
// where a save then reports why it failed. Never throws.
SettingsLocation settingsLocation(const std::filesystem::path& programFolder,
                                  const std::filesystem::path& fileName, const UserFolders& user);

// Whether the effective user may create a file in `folder`, found by creating a uniquely named
// hidden file there and removing it at once. Only a refusal (no permission, a read-only file
// system) counts as no; other failures, such as a full disk, are left to the save to report.
bool folderAcceptsNewFile(const std::filesystem::path& folder);

// Whether a first save may put a new settings file in the program's `folder`: the folder
// belongs to the effective user, and that user is not root or no other user can reach the
// folder (othersCanReach). In a folder that is someone else's, or root's where others come,
// other users may run the same copy, and a file made by one of them would refuse the others'
// saves. Never throws; false when the folder cannot be looked up.
bool mayCreateSettingsBeside(const std::filesystem::path& folder);

// Whether users other than the owner may reach `folder`: false when a folder on the way from
// the root lets neither its group nor others search it (a private home, a 0700 temporary
// folder). Folders that cannot be looked up count as reachable.
bool othersCanReach(const std::filesystem::path& folder);

// Whether `folder` lies in /usr, which holds shareable read-only data: a program installed there
// for every user must not put one user's settings beside itself, even when it runs as root.
bool isInReadOnlyHierarchy(const std::filesystem::path& folder);

} // namespace dorvane
