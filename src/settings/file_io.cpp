#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::fileio {

namespace {

constexpr int maxLinkHops = 40;
constexpr int maxTempAttempts = 100;
constexpr mode_t newFileMode = 0666; // narrowed by the umask, as any new file
constexpr mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t permissionBits = 07777;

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

// Follows `file` through any chain of symbolic links to the path that really holds the data;
// a dangling link gives the path it points to, where a save creates the file.
int resolveLinks(const std::filesystem::path& file, std::filesystem::path& target) {
    target = file;
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1,
                         '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0)
            return errno;
        link.resize(static_cast<std::size_t>(length));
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

// Creates a new, empty file beside `target` under a name no other file has; returns its
// descriptor, or -1 with errno set.
int createTempBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
    static unsigned counter = 0;
    const auto folder = folderOf(target);
    const std::string prefix = "." + target.filename().string() + "." + std::to_string(::getpid());
    for (int attempt = 0; attempt < maxTempAttempts; ++attempt) {
        temp = folder / (prefix + "." + std::to_string(counter++) + ".tmp");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The last resort where the folder takes no new file: overwrite from the start, cut to length,
// sync. A failure part way leaves a damaged file, so this runs only where nothing else can.
int writeInPlace(const std::filesystem::path& target, std::string_view text) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    FileDescriptor file(fd);
    if (const int error = writeAll(file.get(), text))
        return error;
    if (::ftruncate(file.get(), static_cast<off_t>(text.size())) != 0 || ::fsync(file.get()) != 0)
        return errno;
    return file.close();
}

// Writes the text into the new file and gives it the old file's mode and owner. Returns 0 or
// the errno; the caller removes the file on failure.
int fillTemp(FileDescriptor& temp, std::string_view text, const struct stat* old) {
    if (const int error = writeAll(temp.get(), text))
        return error;
    if (old) {
        // The owner first: changing it clears set-user-ID bits that fchmod then restores.
        if (::geteuid() == 0 && ::fchown(temp.get(), old->st_uid, old->st_gid) != 0)
            return errno;
        if (::fchmod(temp.get(), old->st_mode & permissionBits) != 0)
            return errno;
    }
    if (::fsync(temp.get()) != 0)
        return errno;
    return temp.close();
}

} // namespace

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
    out.exists = true;
    out.readOnly = (st.st_mode & writeBits) == 0;

    // Sized from the file, with one byte more to see the end at once; grows if the file does.
    constexpr std::size_t smallest = 256;
    std::string bytes(std::max(static_cast<std::size_t>(st.st_size) + 1, smallest), '\0');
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
    const int fd = createTempBeside(target, tempName);
    if (fd < 0) {
        if (hadOld && (errno == EACCES || errno == EPERM))
            return writeInPlace(target, text);
        return errno;
    }
    FileDescriptor temp(fd);
    int error = fillTemp(temp, text, hadOld ? &old : nullptr);
    if (!error && ::rename(tempName.c_str(), target.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(tempName.c_str());
        return error;
    }
    return syncFolder(folderOf(target));
}

} // namespace dorvane::fileio
