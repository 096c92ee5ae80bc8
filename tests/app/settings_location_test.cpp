#include "settings_location.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dorvane {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobodyId = 65534;

using testing::TempFolder;
// A folder that another user can look into.
const fs::perms kShared = fs::perms(0755);

// Runs `decide` as a user who does not own the test's folders: as root (which may write
// anywhere) in a child process switched to nobody, otherwise in this process. The result is
// passed back as text.
std::string asOtherUser(const std::function<std::string()>& decide) {
    if (::geteuid() != 0)
        return decide();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0)
            ::_exit(2);
        const std::string answer = decide();
        const bool sent = ::write(pipeEnds[1], answer.data(), answer.size()) ==
                          static_cast<ssize_t>(answer.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child running as nobody failed");
    return answer;
}

std::string describe(const SettingsLocation& location) {
    return (location.perUser ? "per user: " : "portable: ") + location.folder.string();
}

const UserFolders someUser{"/home/someone/cfg", "/home/someone"};

struct PlaceCase {
    const char* name;
    fs::perms folderMode; // the program's folder
    // Whether it belongs to the user who runs the program, or to another (the test's user,
    // who then runs it as nobody).
    bool runnersOwn;
    std::function<void(const fs::path&)> put; // what lies in it beforehand
    bool portable;
};

// GoogleTest finds this by argument type and prints the row's name in messages instead of its raw
// bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class SettingsPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsPlace, DecidedFromTheProgramFolder) {
    const auto& c = GetParam();
    if (!c.runnersOwn && ::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to be made";
    TempFolder temp(kShared);
    const auto program = temp.path() / "dorvane";
    fs::create_directory(program);
    c.put(program);
    fs::permissions(program, c.folderMode);
    if (c.runnersOwn && ::geteuid() == 0) {
        ASSERT_EQ(::chown(program.c_str(), kNobodyId, kNobodyId), 0);
    }
    const std::string expected =
        c.portable ? "portable: " + program.string() : "per user: /home/someone/cfg/dorvane";
    EXPECT_EQ(
        asOtherUser([&] { return describe(settingsLocation(program, "Dorvan.ini", someUser)); }),
        expected);
    // The probe file is gone again.
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::directory_iterator(program))
        EXPECT_EQ(entry.path().filename().string().rfind(".dorvane-probe", 0), std::string::npos)
            << entry.path();
}

void nothing(const fs::path&) {}
// The name matches but the file cannot be written by the other user; its row still expects
// "portable".
void readOnlyFile(const fs::path& folder) {
    const auto file = folder / "Dorvan.ini";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    ASSERT_GE(fd, 0);
    ::close(fd);
}
void writableFile(const fs::path& folder) {
    const auto file = folder / "Dorvan.ini";
    // The umask trims the mode given to open, for example 0666 to 0644 under 022; the fchmod below
    // makes the file writable for others whatever the umask is.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ::fchmod(fd, 0666);
    ::close(fd);
}
// The name exists although its target does not, and the row expects that to count as a file beside
// the program.
void danglingLink(const fs::path& folder) {
    fs::create_symlink("/nonexistent/Dorvan.ini", folder / "Dorvan.ini");
}
void otherFile(const fs::path& folder) {
    const int fd = ::open((folder / "dorvan.INI").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

const fs::perms kOpenToAll = fs::perms(0777);
const fs::perms kOwnFolder = fs::perms(0755);
const fs::perms kClosed = fs::perms(0555);

INSTANTIATE_TEST_SUITE_P(
    , SettingsPlace,
    ::testing::Values(PlaceCase{"OwnFolderNoFile", kOwnFolder, true, nothing, true},
                      PlaceCase{"OwnFolderWithFile", kOwnFolder, true, writableFile, true},
                      PlaceCase{"OwnClosedFolderNoFile", kClosed, true, nothing, false},
                      PlaceCase{"OthersOpenFolderNoFile", kOpenToAll, false, nothing, false},
                      PlaceCase{"OthersOpenFolderWithFile", kOpenToAll, false, writableFile, true},
                      PlaceCase{"ClosedFolderNoFile", kClosed, false, nothing, false},
                      PlaceCase{"ClosedFolderOtherCaseName", kClosed, false, otherFile, false},
                      PlaceCase{"ClosedFolderReadOnlyFile", kClosed, false, readOnlyFile, true},
                      PlaceCase{"ClosedFolderWritableFile", kClosed, false, writableFile, true},
                      PlaceCase{"ClosedFolderDanglingLink", kClosed, false, danglingLink, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Where the per-user file goes, for a program folder that takes no new file (in /usr, so that
// no probe is made and the rows hold for any user).
struct UserCase {
    const char* name;
    UserFolders user;
    const char* expected;
};

void PrintTo(const UserCase& c, std::ostream* os) { *os << c.name; }

class PerUserFolder : public ::testing::TestWithParam<UserCase> {};

TEST_P(PerUserFolder, FromTheEnvironment) {
    const auto& c = GetParam();
    EXPECT_EQ(describe(settingsLocation("/usr/lib/dorvane-test-absent", "Dorvan.ini", c.user)),
              c.expected);
}

// An empty or relative configuration folder is passed over for .config under the home folder.
// Without an absolute home either, the program's own folder is the fallback.
INSTANTIATE_TEST_SUITE_P(
    , PerUserFolder,
    ::testing::Values(
        UserCase{"ConfigHome", {"/srv/cfg", "/home/u"}, "per user: /srv/cfg/dorvane"},
        UserCase{"NoConfigHome", {std::nullopt, "/home/u"}, "per user: /home/u/.config/dorvane"},
        UserCase{"EmptyConfigHome", {"", "/home/u"}, "per user: /home/u/.config/dorvane"},
        UserCase{"RelativeConfigHome", {"cfg", "/home/u"}, "per user: /home/u/.config/dorvane"},
        UserCase{"NoHomeEither", {"cfg", std::nullopt}, "portable: /usr/lib/dorvane-test-absent"},
        UserCase{
            "RelativeHome", {std::nullopt, "home/u"}, "portable: /usr/lib/dorvane-test-absent"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ReadOnlyHierarchy, IsSlashUsrAndBelow) {
    struct Row {
        const char* folder;
        bool inUsr;
    };
    // The rows pin down whole path components and "..": "/usrdata" only begins like "/usr", and
    // "/usr/../opt/dorvane" leads out of it again.
    const Row rows[] = {
        {"/usr", true},
        {"/usr/lib/dorvane", true},
        {"/usr/local/bin", true},
        {"/usr/lib/../bin", true},
        {"/usr/../opt/dorvane", false},
        {"/usrdata/dorvane", false},
        {"/opt/dorvane", false},
        {"/home/u/.local/lib/dorvane", false},
        {"usr/lib", false},
        {"/", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isInReadOnlyHierarchy(row.folder), row.inUsr) << row.folder;
}

// Root may write in /usr/lib, but a program installed there must not leave root's settings
// beside itself for every other user to trip over.
TEST(ReadOnlyHierarchy, NoNewFileBesideAProgramInUsrEvenWhereItCouldBeWritten) {
    const auto location = settingsLocation("/usr/lib", "Dorvan.ini", someUser);
    EXPECT_EQ(describe(location), "per user: /home/someone/cfg/dorvane");
    EXPECT_FALSE(fs::exists("/usr/lib/Dorvan.ini"));
}

// A copy that root runs in a folder of root's own that others can reach may be one that every
// user runs: root's first save goes to root's own configuration folder, not beside the program.
// In a folder that nobody else can reach, root's copy is as portable as anyone's.
TEST(RootsCopy, NewFileBesideTheProgramOnlyWhereNobodyElseComes) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    TempFolder temp(kShared);
    const auto program = temp.path() / "dorvane";
    fs::create_directory(program);
    fs::permissions(program, kShared);
    EXPECT_TRUE(othersCanReach(program));
    EXPECT_EQ(describe(settingsLocation(program, "Dorvan.ini", someUser)),
              "per user: /home/someone/cfg/dorvane");
    fs::permissions(temp.path(), fs::perms(0700));
    EXPECT_FALSE(othersCanReach(program));
    EXPECT_EQ(describe(settingsLocation(program, "Dorvan.ini", someUser)),
              "portable: " + program.string());
    EXPECT_TRUE(fs::is_empty(program));
}

TEST(ProbeFolder, RefusedByPermissionsAcceptedOtherwise) {
    TempFolder temp(kShared);
    fs::permissions(temp.path(), kClosed);
    EXPECT_EQ(
        asOtherUser([&] { return std::string(folderAcceptsNewFile(temp.path()) ? "yes" : "no"); }),
        "no");
    fs::permissions(temp.path(), kOpenToAll);
    EXPECT_EQ(
        asOtherUser([&] { return std::string(folderAcceptsNewFile(temp.path()) ? "yes" : "no"); }),
        "yes");
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

} // namespace
} // namespace dorvane
