/*
 * Checks that the settings folder is made private, and only when it is wanted. The first tests
 * call fileio::createPrivateFolder directly, which answers 0 or an errno value; the later ones
 * reach the folder through SettingsFile, where createFolderOnSave() is called before the first
 * write. The tests work inside their own TempFolder and judge by mode bits, file bytes and error
 * texts.
 */
#include "private_folder.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace dorvane {
namespace {

using testing::errorOf;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using testing::writeInt;
using testing::writeText;
namespace fs = std::filesystem;

// Gives 0 when stat fails, so a missing folder shows up as a mode mismatch in the check that
// compares it.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Sets a known umask for the test's lifetime, so that the modes checked are the program's own.
class Umask {
public:
    // umask sets the new mask and returns the previous one in a single call; the mask belongs to
    // the whole process, so it must be put back.
    explicit Umask(mode_t mask)
        : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

TEST(PrivateFolder, CreatesEveryMissingFolderPrivateAndLeavesExistingOnesAlone) {
    const Umask mask(022);
    TempFolder temp;
    const auto existing = temp.path() / "home";
    fs::create_directory(existing);
    fs::permissions(existing, fs::perms(0755));
    const auto folder = existing / ".config" / "dorvane";

    ASSERT_EQ(fileio::createPrivateFolder(folder), 0);
    // A plain mkdir with 0777 under umask 022 would leave 0755, so 0700 shows that the mode is the
    // code's own choice.
    EXPECT_EQ(modeOf(existing / ".config"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(existing), 0755u);
    // Once there, asking again is no error and changes nothing.
    fs::permissions(folder, fs::perms(0750));
    EXPECT_EQ(fileio::createPrivateFolder(folder), 0);
    EXPECT_EQ(modeOf(folder), 0750u);
}

TEST(PrivateFolder, AFileInThePathIsAnError) {
    TempFolder temp;
    writeBytes(temp.path() / "config", "not a folder");
    // mkdir on an existing file reports EEXIST, yet the expected answer is ENOTDIR, the same as
    // for a file further up the path.
    EXPECT_EQ(fileio::createPrivateFolder(temp.path() / "config"), ENOTDIR);
    EXPECT_EQ(fileio::createPrivateFolder(temp.path() / "config" / "dorvane"), ENOTDIR);
}

// The per-user settings file: nothing appears before the first save, which makes its folder.
TEST(SettingsFileFolderOnSave, ReadingCreatesNothingAndTheFirstSaveCreatesTheFolder) {
    const Umask mask(022);
    TempFolder temp;
    const auto folder = temp.path() / "config" / "dorvane";
    {
        SettingsFile settings(folder);
        settings.createFolderOnSave();
        EXPECT_EQ(settings.Read().ReadInt("MainFrm\\ShowCmd", 5), 5);
        EXPECT_FALSE(settings.Read().HasSection("MainFrm"));
        EXPECT_FALSE(fs::exists(temp.path() / "config"));
        writeText(settings, "MainFrm\\VatRateEdit_Text", "15.00");
        EXPECT_EQ(settings.Close(), "");
    }
    EXPECT_EQ(modeOf(temp.path() / "config"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(readBytes(folder / "Dorvan.ini"), "[MainFrm]\r\nVatRateEdit_Text=15.00\r\n\r\n");
    // Read back by the next run in the same place.
    SettingsFile next(folder);
    EXPECT_EQ(next.Read().ReadText("MainFrm\\VatRateEdit_Text", ""), "15.00");
}

TEST(SettingsFileFolderOnSave, OnlyWhenAskedAndAFailureIsReportedAsASaveFailure) {
    TempFolder temp;
    const auto missing = temp.path() / "gone";
    {
        // The program's own folder is never made: a missing one is reported as before.
        SettingsFile settings(missing);
        EXPECT_EQ(errorOf([&] { writeInt(settings, "A\\B", 1); }),
                  "Cannot create file \"" + (missing / "Dorvan.ini").string() +
                      "\". No such file or directory");
        EXPECT_FALSE(fs::exists(missing));
    }
    writeBytes(temp.path() / "config", "a file where the folder should be");
    const auto blocked = temp.path() / "config" / "dorvane";
    SettingsFile settings(blocked);
    settings.createFolderOnSave();
    // The ENOTDIR of the blocked folder surfaces as the system's text in the usual save message,
    // and the file in the way keeps its bytes.
    EXPECT_EQ(errorOf([&] { writeInt(settings, "A\\B", 1); }),
              "Cannot create file \"" + (blocked / "Dorvan.ini").string() + "\". Not a directory");
    EXPECT_EQ(readBytes(temp.path() / "config"), "a file where the folder should be");
}

} // namespace
} // namespace dorvane
