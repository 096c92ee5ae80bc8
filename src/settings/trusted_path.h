#pragma once

#include <filesystem>
#include <string>

namespace dorvane::fileio {

// Looks for a step on the way to `file` through which another user could turn a save against
// the user. The file, each symbolic link on the way to it and the folder that receives the new
// file must belong to the effective user or to root, and no other user may write into a folder
// that holds one of them, except a sticky folder, where nobody else can move or replace an
// entry that belongs to the user or root (the rule of the kernel's protected_symlinks). A folder
// counts as writable by others when others may write it, or its group may and that group is
// not the user's own. Returns 0 with `why` empty when there is no such step, 0 with `why` naming
// it (a sentence to put after "Cannot create file "...". ", without a full stop), or the errno of a
// look-up that failed (ELOOP for too many links). A file that does not exist yet is no failure.
int findUntrustedStep(const std::filesystem::path& file, std::string& why);

} // namespace dorvane::fileio
