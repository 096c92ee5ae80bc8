#pragma once

#include <filesystem>

namespace dorvane::fileio {

// Creates `folder` and any missing folders above it, each new one with mode 0700 (narrowed by
// the umask); folders that exist are left as they are. Returns 0 when `folder` exists as a
// folder afterwards (links followed), or the errno of the failing call (ENOTDIR when a part of
// the path is a file).
int createPrivateFolder(const std::filesystem::path& folder);

} // namespace dorvane::fileio
