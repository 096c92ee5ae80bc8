#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dorvane::fileio {

namespace {

constexpr int kMaxTempAttempts = 100;
constexpr mode_t kNewFileMode = 0666; // narrowed by the umask, as any new file
// A replacement starts private and is opened up to the old file's mode before it holds a byte.
constexpr mode_t kPrivateFileMode = 0600;
constexpr std::string_view kTempSuffix = ".tmp";
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kPermissionBits = 07777;

// Closes `fd` on every path out of a scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Closes now and returns 0 or the errno: a failed close can mean a lost write.
    int close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Writes all of `text` at the file offset, going on after short writes. Returns 0 or the errno.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Writes all of `text` at `offset` without moving the file offset. Returns 0 or the errno.
int writeAllAt(int fd, std::string_view text, off_t offset) {
    while (!text.empty()) {
        const ssize_t written = ::pwrite(fd, text.data(), text.size(), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        text.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return 0;
}

// Reads `length` bytes from `offset` into `out`. Returns 0 or the errno (EIO when the file ends
// early: it was cut behind our back).
int readAllAt(int fd, std::string& out, std::size_t length, off_t offset) {
    out.assign(length, '\0');
    std::size_t used = 0;
    while (used < length) {
        const ssize_t got =
            ::pread(fd, out.data() + used, length - used, offset + static_cast<off_t>(used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return EIO;
        used += static_cast<std::size_t>(got);
    }
    return 0;
}

// Follows `file` through any chain of symbolic links to the path that really holds the data;
// a dangling link gives the path it points to, where a save creates the file.
int resolveLinks(const std::filesystem::path& file, std::filesystem::path& target) {
    target = file;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        std::string link;
        if (const int error = readLinkText(target, link))
            return error;
        target = target.parent_path() / link; // an absolute link replaces the whole path
    }
    return ELOOP;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Syncs the folder so that a completed rename survives a power loss.
int syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    FileDescriptor dir(fd);
    // Some file systems cannot sync a folder at all (EINVAL); there is nothing more to do there.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

std::string tempPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

// Creates a new, empty, private file beside `target` under a name no other file has
// (".<name>.<pid>.<n>.tmp") and locks it until it is closed, so that a later run's sweep can tell
// it from a leftover; returns its descriptor, or -1 with errno set.
int createTempBeside(const std::filesystem::path& target, std::filesystem::path& temp,
                     mode_t mode) {
    static unsigned counter = 0;
    const auto folder = folderOf(target);
    const std::string prefix = tempPrefix(target) + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < kMaxTempAttempts; ++attempt) {
        temp = folder / (prefix + std::to_string(counter++) + std::string(kTempSuffix));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Without a lock (ENOLCK on some network file systems) the sweep still spares the
            // file of a live process; nothing here depends on it.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Rolls a failed in-place write back to the old bytes and length. Best effort: it is only
// reached after a failure, which it cannot report better than the caller does.
void restoreInPlace(int fd, std::string_view oldBytes) {
    writeAllAt(fd, oldBytes, 0);
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(oldBytes.size()));
}

// The last resort where the folder takes no new file, so no rename can make the change atomic.
// The steps are ordered so that whatever stops them leaves a file that reads as the old or the
// new settings, because the reader drops characters of codes 0 to 32 at the ends of every line,
// so a run of blanks after the last line end is an empty line, and after the last value it is
// trailing blanks:
//  1. A longer text first claims its room with blanks after the old end. Only this step needs
//     new space on the disk; if it fails (full disk, quota) the file is cut back to its old
//     length and the old bytes were never touched.
//  2. One write at offset 0 of the new text, padded with blanks to the old length, so no old tail
//     can survive it. It only overwrites space the file already holds. A file of a few KiB lies
//     in one page, and a kill does not split a write within a page; a larger file could be cut
//     at a page border by a kill during this step.
//  3. A shorter text cuts the padding off; 4. sync.
// A failure of step 2, 3 or 4 writes the old bytes back and cuts the file to its old length, so
// a write that cannot complete leaves the old file as it was. A power loss is another matter:
// only the rename of the normal path is safe against it.
int writeInPlace(const std::filesystem::path& target, std::string_view text) {
    // O_NONBLOCK: something else put in the file's place must not hang the save.
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    FileDescriptor file(fd);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    const auto oldLength = static_cast<std::size_t>(st.st_size);
    std::string oldBytes;
    if (const int error = readAllAt(file.get(), oldBytes, oldLength, 0))
        return error;

    if (text.size() > oldLength) {
        const std::string room(text.size() - oldLength, ' ');
        if (const int error = writeAllAt(file.get(), room, static_cast<off_t>(oldLength))) {
            // Best effort, as in restoreInPlace: the write's error is the one to report.
            [[maybe_unused]] const int cut = ::ftruncate(file.get(), static_cast<off_t>(oldLength));
            return error;
        }
    }
    std::string padded(text);
    padded.resize(std::max(text.size(), oldLength), ' ');
    int error = writeAllAt(file.get(), padded, 0);
    if (!error && text.size() < oldLength &&
        ::ftruncate(file.get(), static_cast<off_t>(text.size())) != 0)
        error = errno;
    if (!error && ::fsync(file.get()) != 0)
        error = errno;
    if (error) {
        restoreInPlace(file.get(), oldBytes);
        return error;
    }
    // The text is synced; a failing close loses nothing more.
    file.close();
    return 0;
}

// Gives the new file the old file's owner (as root) and mode, each only where it differs, so
// that a file system without owners, where fchown fails, saves all the same.
int matchOldFile(FileDescriptor& temp, const struct stat& old) {
    struct stat now {};
    if (::fstat(temp.get(), &now) != 0)
        return errno;
    // The owner first: changing it clears set-user-ID bits that fchmod then restores.
    if (::geteuid() == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (::fchown(temp.get(), old.st_uid, old.st_gid) != 0)
            return errno;
        if (::fstat(temp.get(), &now) != 0)
            return errno;
    }
    if ((now.st_mode & kPermissionBits) != (old.st_mode & kPermissionBits) &&
        ::fchmod(temp.get(), old.st_mode & kPermissionBits) != 0)
        return errno;
    return 0;
}

// Writes the text into the new file and syncs it. Returns 0 or the errno; the caller removes the
// file on failure.
int fillTemp(FileDescriptor& temp, std::string_view text) {
    if (const int error = writeAll(temp.get(), text))
        return error;
    if (::fsync(temp.get()) != 0)
        return errno;
    return 0;
}

// Whether `name` is ".<file>.<pid>.<n>.tmp" of a process other than this one that has ended.
bool isLeftoverOfEndedProcess(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(kTempSuffix))
        return false;
    name.remove_prefix(prefix.size());
    name.remove_suffix(kTempSuffix.size());
    const auto dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size())
        return false;
    const auto digits = [](std::string_view t) {
        return t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view pidText = name.substr(0, dot);
    if (!digits(pidText) || !digits(name.substr(dot + 1)) || pidText.size() > 9)
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(pidText)));
    if (pid <= 0 || pid == ::getpid())
        return false;
    // EPERM: the process lives, under another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes `path` if it is still the regular file nobody holds locked.
void removeIfUnlocked(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    FileDescriptor file(fd);
    struct stat held {};
    struct stat named {};
    if (::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // The name must still lead to the file we locked: a save renames its file over the settings
    // file before it lets go of the lock.
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlink(path.c_str());
}

} // namespace

int readLinkText(const std::filesystem::path& link, std::string& target) {
    // One byte beyond the longest usable path shows a target that was cut.
    target.assign(PATH_MAX + 1, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0)
        return errno;
    if (length > PATH_MAX)
        return ENAMETOOLONG;
    target.resize(static_cast<std::size_t>(length));
    return 0;
}

int readWholeFile(const std::filesystem::path& file, FileContents& out) {
    out = {};
    // O_NONBLOCK keeps a FIFO put in the file's place from hanging the program.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
    FileDescriptor input(fd);
    struct stat st {};
    if (::fstat(input.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    out.readOnly = (st.st_mode & kWriteBits) == 0;

    // Sized from the file, with one byte more to see the end at once; grows if the file does.
    constexpr std::size_t kSmallestBuffer = 256;
    std::string bytes(std::max(static_cast<std::size_t>(st.st_size) + 1, kSmallestBuffer), '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(input.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    out.bytes = std::move(bytes);
    return 0;
}

int replaceFileContents(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::path target;
    if (const int error = resolveLinks(file, target))
        return error;

    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0;
    if (!hadOld && errno != ENOENT)
        return errno;
    // Replacing is only allowed where writing the file itself would be.
    if (hadOld && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;

    std::filesystem::path tempName;
    const int fd = createTempBeside(target, tempName, hadOld ? kPrivateFileMode : kNewFileMode);
    if (fd < 0) {
        // A folder that takes no new file, or has no inode or quota left for one: the old file
        // can still take the text in its own place.
        if (hadOld && (errno == EACCES || errno == EPERM || errno == ENOSPC || errno == EDQUOT))
            return writeInPlace(target, text);
        return errno;
    }
    FileDescriptor temp(fd);
    int error = hadOld ? matchOldFile(temp, old) : 0;
    if (!error)
        error = fillTemp(temp, text);
    if (!error && ::rename(tempName.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(tempName.c_str());
        return error;
    }
    // Closed only after the rename, so that the lock covers the file's whole life under its
    // temporary name. The text is synced: a failing close loses nothing.
    temp.close();
    return syncFolder(folderOf(target));
}

void removeLeftoverTemps(const std::filesystem::path& file) {
    std::filesystem::path target;
    if (resolveLinks(file, target) != 0)
        return;
    const auto folder = folderOf(target);
    // Where no save can be made, none was left.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0)
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = tempPrefix(target);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        if (isLeftoverOfEndedProcess(entry->d_name, prefix))
            leftovers.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : leftovers)
        removeIfUnlocked(folder / name);
}

} // namespace dorvane::fileio
