#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dorvane::fileio {

// What one reading of a file found.
struct FileContents {
    // No write permission bit for anyone: this platform's read-only attribute.
    bool readOnly = false;
    std::string bytes;
};

// The most symbolic links followed on one path, as the kernel allows.
inline constexpr int kMaxLinkHops = 40;

// The target text of the symbolic link `link`. Returns 0, or the errno of the failing call
// (ENAMETOOLONG for a target longer than any usable path).
int readLinkText(const std::filesystem::path& link, std::string& target);

// Reads the whole of `file` (links followed) into `out`. A missing file is no error: `out` is then
// empty. Returns 0, or the errno of the failing call (EISDIR or EINVAL for
// something that is not a regular file).
int readWholeFile(const std::filesystem::path& file, FileContents& out);

// Replaces the contents of `file` with `text` so that no failure destroys the old contents: the
// text goes to a new file in the same folder (".<name>.<pid>.<n>.tmp", locked while it lives),
// which gets the old file's mode (and owner, as root) before any byte is written, is written,
// synced and renamed over `file`; then the folder is synced. A link is followed, its target
// replaced and the link kept. Where the folder refuses a new file (no permission, or no inode
// or quota left for one) but the file accepts writing, the file is written in place, in steps
// that leave it reading as the old or the new text wherever they stop, and that put the old
// bytes back when a step fails. An existing file that refuses writing is refused here too. Returns
// 0, or the errno of the failing call; on a failure the old file is as it was and no new file is
// left.
int replaceFileContents(const std::filesystem::path& file, std::string_view text);

// Removes the temporary files that saves of `file` by processes that have ended left behind (a
// kill between creating and renaming one). A file whose process still lives, or that someone
// holds locked, is left alone: it may be a save under way in another copy. Failures are ignored.
void removeLeftoverTemps(const std::filesystem::path& file);

} // namespace dorvane::fileio
