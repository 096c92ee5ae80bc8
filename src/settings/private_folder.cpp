#include "private_folder.h"

#include <cerrno>
#include <sys/stat.h>

namespace dorvane::fileio {

namespace {

constexpr mode_t privateFolderMode = 0700;

bool isFolder(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int createPrivateFolder(const std::filesystem::path& folder) {
    if (isFolder(folder))
        return 0;
    const auto parent = folder.parent_path();
    // The root and a relative path's first part end the climb.
    if (!parent.empty() && parent != folder && parent != folder.root_path()) {
        if (const int error = createPrivateFolder(parent))
            return error;
    }
    if (::mkdir(folder.c_str(), privateFolderMode) == 0)
        return 0;
    // Another process may have made it meanwhile; a file of that name is an error.
    if (errno == EEXIST)
        return isFolder(folder) ? 0 : ENOTDIR;
    return errno;
}

} // namespace dorvane::fileio
