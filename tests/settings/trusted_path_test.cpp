/*
 * Checks findUntrustedStep against small trees of folders, files and links with chosen owners and
 * modes. Each table row builds its tree in a fresh temporary folder and returns the path to check;
 * the one test body then compares the returned error number and the text left in `why`. A finding
 * is not an error: it returns 0 and fills `why`, while a path that cannot be followed returns an
 * errno value and leaves `why` empty.
 */
#include "settings_test_support.h"
#include "trusted_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::fileio {
namespace {

namespace fs = std::filesystem;

// Another user and another group than the test's (root's).
constexpr uid_t kOther = 4242;
// Must differ from the test's effective group, or the two group cases below would build the same
// tree.
constexpr gid_t kOtherGroup = 4243;

// Missing parents are created as well, but mode and owner apply to the last folder only; the
// parents keep what the process and its umask give them.
void makeFolder(const fs::path& folder, mode_t mode, uid_t owner = 0, gid_t group = 0) {
    fs::create_directories(folder);
    // Set by chmod because the umask cuts the mode at creation: with umask 022, a folder asked for
    // as 0777 would come out as 0755.
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    ASSERT_EQ(::lchown(folder.c_str(), owner, group), 0);
}

// The ASSERT macros need a void function and leave only this helper, so the row's builder carries
// on after a failure.
void makeFile(const fs::path& file, uid_t owner = 0) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::lchown(file.c_str(), owner, 0), 0);
}

// The target is stored as given, so a relative one is resolved from the link's own folder, and it
// need not exist yet.
void makeLink(const fs::path& target, const fs::path& link, uid_t owner = 0) {
    fs::create_symlink(target, link);
    // lchown changes the link itself; chown would follow it and give away the target instead.
    ASSERT_EQ(::lchown(link.c_str(), owner, 0), 0);
}

struct TrustCase {
    const char* name;
    // Builds the case under the base folder; returns the settings file to check.
    std::function<fs::path(const fs::path&)> build;
    // Where the result names a step: its first words ("The link", "The file", "The folder") and
    // the step, relative to the base folder; both empty when the way is trusted.
    const char* finding;
    const char* step;
    // The expected return value, 0 for trusted and untrusted paths alike. A missing file in an
    // existing folder still gives 0, a missing folder ENOENT.
    int error = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const TrustCase& c, std::ostream* os) { *os << c.name; }

class TrustedPath : public ::testing::TestWithParam<TrustCase> {};

TEST_P(TrustedPath, FindsTheStepAnotherUserControls) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give entries to another user";
    const auto& c = GetParam();
    dorvane::testing::TempFolder temp;
    const fs::path base = temp.path();
    // TempFolder starts at 0700; 0755 lets others enter the base but not write to it, so a finding
    // comes from what the row builds.
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    const fs::path file = c.build(base);
    std::string why;
    EXPECT_EQ(findUntrustedStep(file, why), c.error);
    // Rows that expect an error number also have an empty finding and pass through here.
    if (*c.finding == '\0') {
        EXPECT_EQ(why, "");
    } else {
        // With "The folder" and "cfg", the text must be: The folder "<base>/cfg" can be changed by
        // another user. Links and files get the ending about belonging instead.
        EXPECT_EQ(why,
                  std::string(c.finding) + " \"" + (base / c.step).string() + "\"" +
                      (std::string(c.finding) == "The folder" ? " can be changed by another user"
                                                              : " belongs to another user"));
    }
}

// The lambda at the end turns each row's name into the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    , TrustedPath,
    ::testing::Values(
        TrustCase{"OwnFileInOwnFolder",
                  [](const fs::path& b) {
                      makeFile(b / "Dorvan.ini");
                      return b / "Dorvan.ini";
                  },
                  "", ""},
        TrustCase{"NewFileInOwnFolder", [](const fs::path& b) { return b / "Dorvan.ini"; }, "", ""},
        TrustCase{"FileOfAnotherUser",
                  [](const fs::path& b) {
                      makeFile(b / "Dorvan.ini", kOther);
                      return b / "Dorvan.ini";
                  },
                  "The file", "Dorvan.ini"},
        TrustCase{"NewFileInAnotherUsersFolder",
                  [](const fs::path& b) {
                      // Mode 0755 shuts out everyone but the owner, so ownership alone must lead
                      // to the finding.
                      makeFolder(b / "cfg", 0755, kOther);
                      return b / "cfg" / "Dorvan.ini";
                  },
                  "The folder", "cfg"},
        TrustCase{"OwnFileInOwnFolderOpenToAll",
                  [](const fs::path& b) {
                      // Without the sticky bit, whoever can write to a folder can rename or delete
                      // entries in it, so the file's own owner does not help.
                      makeFolder(b / "cfg", 0777);
                      makeFile(b / "cfg" / "Dorvan.ini");
                      return b / "cfg" / "Dorvan.ini";
                  },
                  "The folder", "cfg"},
        TrustCase{"OwnFileInStickyFolderOpenToAll",
                  [](const fs::path& b) {
                      // The sticky bit lets only root and the owners of the entry or the folder
                      // rename or delete an entry, so 0777 is accepted here.
                      makeFolder(b / "shared", 01777);
                      makeFile(b / "shared" / "Dorvan.ini");
                      return b / "shared" / "Dorvan.ini";
                  },
                  "", ""},
        TrustCase{"NewFileInStickyFolderOpenToAll",
                  [](const fs::path& b) {
                      makeFolder(b / "shared", 01777);
                      return b / "shared" / "Dorvan.ini";
                  },
                  "", ""},
        TrustCase{"StickyFolderOfAnotherUser",
                  [](const fs::path& b) {
                      // The sticky bit does not hold back the folder's own owner.
                      makeFolder(b / "shared", 01777, kOther);
                      makeFile(b / "shared" / "Dorvan.ini");
                      return b / "shared" / "Dorvan.ini";
                  },
                  "The folder", "shared"},
        TrustCase{"LinkOfAnotherUserInStickyFolder",
                  [](const fs::path& b) {
                      makeFolder(b / "shared", 01777);
                      makeFile(b / "notes");
                      // The target is the test's own file, so only the link's owner can cause the
                      // finding.
                      makeLink(b / "notes", b / "shared" / "Dorvan.ini", kOther);
                      return b / "shared" / "Dorvan.ini";
                  },
                  "The link", "shared/Dorvan.ini"},
        TrustCase{"LinkOfAnotherUserAsTheFolder",
                  [](const fs::path& b) {
                      makeFolder(b / "elsewhere", 0755);
                      makeLink(b / "elsewhere", b / "cfg", kOther);
                      return b / "cfg" / "Dorvan.ini";
                  },
                  "The link", "cfg"},
        TrustCase{"OwnLinkToAnotherUsersFolderOpenToAll",
                  [](const fs::path& b) {
                      makeFolder(b / "theirs", 0777, kOther);
                      // The link passes, and the finding names the folder it leads to, "theirs",
                      // not "cfg".
                      makeLink(b / "theirs", b / "cfg");
                      return b / "cfg" / "Dorvan.ini";
                  },
                  "The folder", "theirs"},
        TrustCase{"OwnLinksOfADotfilesManager",
                  [](const fs::path& b) {
                      makeFolder(b / "dotfiles" / "dorvane", 0755);
                      makeFile(b / "dotfiles" / "dorvane" / "Dorvan.ini");
                      makeFolder(b / "cfg", 0755);
                      // Resolved from cfg, this leads to dotfiles/dorvane. The next link is
                      // created through it, so it must come second: it lands in
                      // dotfiles/dorvane/settings and points to the Dorvan.ini beside it.
                      makeLink("../dotfiles/dorvane", b / "cfg" / "dorvane");
                      makeLink("Dorvan.ini", b / "cfg" / "dorvane" / "settings");
                      return b / "cfg" / "dorvane" / "settings";
                  },
                  "", ""},
        TrustCase{"GroupMayWriteTheUsersOwnGroup",
                  [](const fs::path& b) {
                      // Differs from the next row only in the group: write permission for the
                      // test's own group is accepted, for group 4243 it is not.
                      makeFolder(b / "cfg", 0775, 0, ::getegid());
                      return b / "cfg" / "Dorvan.ini";
                  },
                  "", ""},
        TrustCase{"GroupMayWriteAnotherGroup",
                  [](const fs::path& b) {
                      makeFolder(b / "cfg", 0775, 0, kOtherGroup);
                      return b / "cfg" / "Dorvan.ini";
                  },
                  "The folder", "cfg"},
        TrustCase{"LinkLoop",
                  [](const fs::path& b) {
                      // Each link names the other, so following them never ends and the check must
                      // return ELOOP.
                      makeLink("b", b / "a");
                      makeLink("a", b / "b");
                      return b / "a";
                  },
                  "", "", ELOOP},
        TrustCase{"MissingFolder", [](const fs::path& b) { return b / "none" / "Dorvan.ini"; }, "",
                  "", ENOENT}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace dorvane::fileio
