#include "trusted_path.h"

#include "file_io.h"

#include <cerrno>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::fileio {

namespace {

bool ownedByUserOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

bool othersMayWrite(const struct stat& folder) {
    return (folder.st_mode & S_IWOTH) != 0 ||
           ((folder.st_mode & S_IWGRP) != 0 && folder.st_gid != ::getegid());
}

// Whether nobody but the user and root can remove or replace an entry of `folder` that belongs
// to the user or root, or put one in place of an entry still to be made.
bool folderGuards(const struct stat& folder) {
    if (!ownedByUserOrRoot(folder))
        return false;
    return !othersMayWrite(folder) || (folder.st_mode & S_ISVTX) != 0;
}

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string foreignFolder(const std::filesystem::path& folder) {
    return "The folder " + quoted(folder) + " can be changed by another user";
}

} // namespace

int findUntrustedStep(const std::filesystem::path& file, std::string& why) {
    why.clear();
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    if (error)
        return error.value();
    std::deque<std::filesystem::path> rest;
    for (const auto& part : absolute.relative_path())
        rest.push_back(part);
    std::filesystem::path folder = "/";
    // The folder's status, looked up once it is needed; a step down takes the entry's own.
    struct stat folderStat {};
    bool folderKnown = false;
    int hops = 0;
    while (!rest.empty()) {
        const std::filesystem::path name = rest.front();
        rest.pop_front();
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            folder = folder.parent_path();
            folderKnown = false;
            continue;
        }
        const std::filesystem::path entry = folder / name;
        const bool last = rest.empty();
        if (!folderKnown) {
            if (::stat(folder.c_str(), &folderStat) != 0)
                return errno;
            folderKnown = true;
        }
        struct stat entryStat {};
        if (::lstat(entry.c_str(), &entryStat) != 0) {
            if (!last || errno != ENOENT)
                return errno;
            // A new file: the folder that receives it.
            if (!folderGuards(folderStat))
                why = foreignFolder(folder);
            return 0;
        }
        if (S_ISLNK(entryStat.st_mode)) {
            if (!ownedByUserOrRoot(entryStat)) {
                why = "The link " + quoted(entry) + " belongs to another user";
                return 0;
            }
            if (!folderGuards(folderStat)) {
                why = foreignFolder(folder);
                return 0;
            }
            if (++hops > kMaxLinkHops)
                return ELOOP;
            std::string target;
            if (const int failed = readLinkText(entry, target))
                return failed;
            const std::filesystem::path targetPath(target);
            if (targetPath.is_absolute()) {
                folder = "/";
                folderKnown = false;
            }
            const auto parts = targetPath.relative_path();
            rest.insert(rest.begin(), parts.begin(), parts.end());
            continue;
        }
        if (last) {
            if (!ownedByUserOrRoot(entryStat))
                why = "The file " + quoted(entry) + " belongs to another user";
            else if (!folderGuards(folderStat))
                why = foreignFolder(folder);
            return 0;
        }
        folder = entry;
        folderStat = entryStat; // no link: what lstat saw is the folder itself
    }
    return 0;
}

} // namespace dorvane::fileio
