/*
 * Runs SettingsFile over real files in temporary folders and compares the bytes left on disk, the
 * values read and the error texts. The usual path is to put bytes in Dorvan.ini, construct
 * SettingsFile on the folder, call Read or Write, call Close, and look at the file again. The
 * object keeps a copy of the settings in memory: Read and Write take the file's current bytes into
 * it, and Close writes it out when it holds something not yet saved. Tables drive the cases that
 * differ only in data, with expected bytes in fixtures under edge/ and hostile/; single tests
 * cover failures, links, permissions, changes from outside and leftover temporary files.
 */
#include "settings_file.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dorvane {
namespace {

using testing::errorOf;
using testing::fixture;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBool;
using testing::writeBytes;
using testing::writeInt;
using testing::writeText;
namespace fs = std::filesystem;

// Supplies the last part of a parameterised test's name. GoogleTest accepts only letters, digits
// and underscores there, and the names in one table must be unique.
template<typename Row> std::string rowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

// One run of the storage over a file: the bytes before (or no file), what the run does, and the
// bytes left after the close (or still no file).
struct RunCase {
    const char* name;
    const char* before; // fixture, or nullptr for no file
    // Called between construction and Close, so it can check the file both before and after its
    // own writes.
    std::function<void(SettingsFile&, const fs::path&)> run;
    const char* after; // fixture, or nullptr when no file may exist afterwards
    // Takes effect only together with `before`, because the permissions are set right after that
    // fixture is written.
    bool readOnly = false;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class EdgeCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(EdgeCases, BytesAfterTheRun) {
    const auto& c = GetParam();
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    if (c.before) {
        writeBytes(file, fixture(std::string("edge/") + c.before));
        if (c.readOnly)
            fs::permissions(file,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    {
        // The inner scope ends the object before the file is compared, so anything written at its
        // end is part of what the test sees.
        SettingsFile settings(folder.path());
        ASSERT_EQ(settings.fileName(), file);
        c.run(settings, file);
        EXPECT_EQ(settings.Close(), "");
    }
    if (c.after) {
        EXPECT_EQ(readBytes(file), fixture(std::string("edge/") + c.after));
    } else {
        EXPECT_FALSE(fs::exists(file));
    }
    // Bytes alone would not reveal a file whose permissions were changed along the way, so the
    // mode must still be 0444.
    if (c.readOnly) {
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

// In a path the last part is the key and what stands before it is the section. Some rows only read
// and still expect other bytes afterwards: the close then writes the file in its normal form, as
// in HeaderFollowedByHeaderIsNoSection.
const RunCase edgeCases[] = {
    {"NoFileReadCreatesNothingFirstWriteCreates", nullptr,
     [](SettingsFile& s, const fs::path& file) {
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 0);
         EXPECT_EQ(s.Read().ReadText("MainFrm\\ShowCmd", "none"), "none");
         EXPECT_FALSE(s.Read().HasValue("MainFrm\\ShowCmd"));
         EXPECT_FALSE(fs::exists(file));
         writeInt(s, "MainFrm\\FormVersion", 0);
         // Checked before the close, which shows that the write itself puts the value on disk.
         EXPECT_EQ(readBytes(file), fixture("edge/formversion.after.ini"));
     },
     "formversion.after.ini"},
    {"EmptyValueIsPresentAndZero", "empty_value.ini",
     [](SettingsFile& s, const fs::path&) {
         // A key with nothing after the equals sign counts as present: the integer is 0 and not
         // the default 5, and the boolean is false although its default is true.
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 5), 0);
         EXPECT_EQ(s.Read().ReadText("MainFrm\\ShowCmd", "x"), "");
         EXPECT_FALSE(s.Read().ReadBool("MainFrm\\ShowCmd", true));
         EXPECT_TRUE(s.Read().HasValue("MainFrm\\ShowCmd"));
     },
     "empty_value.ini"},
    {"GarbageIntegerFailsButReadsAsText", "garbage.ini",
     [](SettingsFile& s, const fs::path&) {
         // The reading itself succeeds; only the conversion to an integer fails, so the same value
         // can still be fetched as text.
         EXPECT_EQ(errorOf([&] { s.Read().ReadInt("MainFrm\\ShowCmd", 0); }),
                   "'abc' is not a valid integer value");
         EXPECT_EQ(s.Read().ReadText("MainFrm\\ShowCmd", ""), "abc");
     },
     "garbage.ini"},
    {"PaddedLineReadsTrimmedAndIsRewrittenTrimmed", "padded.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_EQ(s.Read().ReadText("MainFrm\\VatRateEdit_Text", ""), "15.00");
         writeInt(s, "MainFrm\\FormVersion", 0);
     },
     "padded.after.ini"},
    {"ValueKeepsLaterEqualsSigns", "equals.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_EQ(s.Read().ReadText("MainFrm\\VatRateEdit_Text", ""), "a=b");
     },
     "equals.ini"},
    {"TextWrittenAsItStandsReadTrimmed", nullptr,
     [](SettingsFile& s, const fs::path& file) {
         // Writing keeps the blanks, and trimming happens only when the file is parsed again. The
         // two fixtures of this case therefore differ.
         writeText(s, "MainFrm\\VatRateEdit_Text", " 15.00 ");
         EXPECT_EQ(readBytes(file), fixture("edge/leading_blank.written.ini"));
         // This read refreshes the copy, so the close writes the trimmed line.
         EXPECT_EQ(s.Read().ReadText("MainFrm\\VatRateEdit_Text", ""), "15.00");
     },
     "leading_blank.after.ini"},
    {"SectionFoundWithoutCaseKeepsItsSpelling", "header_case.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 3);
         // The write finds the section by the same caseless lookup as the read, so it changes the
         // existing section and does not add one with another spelling.
         writeInt(s, "MainFrm\\ShowCmd", 1);
     },
     "header_case.after.ini"},
    {"CommentsAndStrayLinesDropOthersStay", "dropped.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_FALSE(s.Read().HasValue("MainFrm\\no equals here"));
         writeInt(s, "MainFrm\\ShowCmd", 1);
     },
     "dropped.after.ini"},
    {"DuplicateSectionsLastOneServes", "duplicates.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 2);
         // Only the last section is searched, even for a key only the first one holds.
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\Flags", 7), 7);
         writeInt(s, "MainFrm\\ShowCmd", 3);
     },
     "duplicates.after.ini"},
    {"LfOnlyLineEnds", "lf_only.ini",
     [](SettingsFile& s, const fs::path&) {
         // This case and CrOnlyLineEnds share one expected fixture: whichever line end the file
         // came with, the rewritten bytes are the same.
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 2);
         writeInt(s, "MainFrm\\Flags", 1);
     },
     "line_ends.after.ini"},
    {"CrOnlyLineEnds", "cr_only.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 2);
         writeInt(s, "MainFrm\\Flags", 1);
     },
     "line_ends.after.ini"},
    {"ReadOnlyFileUntouchedByAWholeRun", "example.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 1);
         // Writes to a read-only file raise no error and leave no trace: the next reading still
         // gives 1, and the close has nothing to report.
         writeInt(s, "MainFrm\\ShowCmd", 3);
         writeText(s, "MainFrm\\VatRateEdit_Text", "20.00");
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 1);
     },
     "example.ini", true},
    {"BooleanWordsAndNumbers", "booleans.ini",
     [](SettingsFile& s, const fs::path&) {
         // The default is the opposite of the expected answer in both loops, so a key that was not
         // found would fail the check.
         for (const auto* key : {"A", "B", "C", "G"})
             EXPECT_TRUE(s.Read().ReadBool(std::string("MainFrm\\") + key, false)) << key;
         for (const auto* key : {"D", "E", "F", "I"})
             EXPECT_FALSE(s.Read().ReadBool(std::string("MainFrm\\") + key, true)) << key;
         EXPECT_TRUE(s.Read().ReadBool("MainFrm\\Absent", true));
         // Text that is no known boolean word is tried as an integer, hence the integer message
         // from ReadBool.
         EXPECT_EQ(errorOf([&] { s.Read().ReadBool("MainFrm\\H", false); }),
                   "'maybe' is not a valid integer value");
         writeBool(s, "MainFrm\\J", true);
         writeBool(s, "MainFrm\\K", false);
     },
     "booleans.after.ini"},
    {"PathsToSectionsAndKeys", nullptr,
     [](SettingsFile& s, const fs::path&) {
         // A path without a section goes to the section "VAT Rate", as the read of "VAT Rate\Rate"
         // below confirms.
         writeText(s, "Rate", "1");
         writeText(s, "A\\B\\C", "2");
         // Leading, doubled and trailing backslashes are ignored: this names section "MainFrm" and
         // key "ShowCmd". The section of "A\B\C" above is "A\B", since only the last part is the
         // key.
         writeInt(s, "\\MainFrm\\\\ShowCmd\\", 1);
         EXPECT_EQ(s.Read().ReadText("VAT Rate\\Rate", ""), "1");
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 1);
         EXPECT_TRUE(s.Read().HasSection("\\A\\\\B"));
     },
     "paths.after.ini"},
    {"HeaderFollowedByHeaderIsNoSection", "header_header.ini",
     [](SettingsFile& s, const fs::path&) {
         EXPECT_FALSE(s.Read().HasSection("Empty"));
         EXPECT_FALSE(s.Read().HasValue("Empty\\ShowCmd"));
         EXPECT_TRUE(s.Read().HasSection("MainFrm"));
     },
     "header_header.after.ini"},
    {"SectionNamedByTheWholePath", "example.ini",
     [](SettingsFile& s, const fs::path&) {
         // HasSection takes its whole argument as a section name, so the path of an existing value
         // is not a section.
         EXPECT_FALSE(s.Read().HasSection("MainFrm\\VatRateEdit_Text"));
         EXPECT_TRUE(s.Read().HasSection("mainfrm"));
         EXPECT_EQ(s.Read().ReadText("MainFrm\\NormPos(1024x768)", ""), "423,287,600,481");
     },
     "example.ini"},
    {"ChangesByAnotherProgram", "example.ini",
     [](SettingsFile& s, const fs::path& file) {
         // The reading below makes a copy of text with bare LF ends. Its CR LF form was never
         // saved by this object, so the close has something to write, unlike in
         // LeavesANewerSaveAloneWhenItHasNothingNew.
         writeBytes(file, "[MainFrm]\nShowCmd=2\n");
         EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 2);
         // Made after the last operation: the close writes the copy over it.
         writeBytes(file, "[MainFrm]\nShowCmd=9\n");
     },
     "changed_outside.after.ini"},
};

INSTANTIATE_TEST_SUITE_P(SettingsFile, EdgeCases, ::testing::ValuesIn(edgeCases), rowName<RunCase>);

// Files nobody should write but somebody might: each is read, then closed (written from the
// copy), and the bytes left are checked against the expected file beside it.
struct HostileFile {
    // Also the stem of both fixtures: "bom" reads hostile/bom.ini and compares with
    // hostile/bom.expected, so a row and its two files must be renamed together.
    const char* name;
    std::function<void(SettingsFile&)> checks;
};

void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.name; }

class HostileFiles : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFiles, ReadAndRewritten) {
    const auto& c = GetParam();
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    writeBytes(file, fixture(std::string("hostile/") + c.name + ".ini"));
    {
        SettingsFile settings(folder.path());
        c.checks(settings);
        EXPECT_EQ(settings.Close(), "");
    }
    EXPECT_EQ(readBytes(file), fixture(std::string("hostile/") + c.name + ".expected"));
}

const HostileFile hostileFiles[] = {
    {"empty", [](SettingsFile& s) { EXPECT_EQ(s.Read().ReadText("MainFrm\\ShowCmd", "d"), "d"); }},
    {"only_comments", [](SettingsFile& s) { EXPECT_FALSE(s.Read().HasSection("MainFrm")); }},
    {"bom", [](SettingsFile& s) { EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 1); }},
    {"mixed_line_ends",
     [](SettingsFile& s) {
         EXPECT_EQ(s.Read().ReadText("A\\y", ""), "2");
         EXPECT_EQ(s.Read().ReadText("B\\z", ""), "3");
     }},
    {"duplicate_sections",
     [](SettingsFile& s) {
         // The key is looked up in the last section named A only, so it yields the default
         // although the section itself is reported as present.
         EXPECT_EQ(s.Read().ReadText("A\\k", "default"), "default");
         EXPECT_TRUE(s.Read().HasSection("A"));
     }},
    {"header_after_header",
     [](SettingsFile& s) {
         EXPECT_FALSE(s.Read().HasSection("A"));
         EXPECT_EQ(s.Read().ReadText("C\\k", ""), "v");
     }},
    {"garbage_integers",
     [](SettingsFile& s) {
         // Four ways to fail: letters after the digits, a prefix without digits, a number above
         // 2147483647 and a second sign.
         const std::pair<const char*, const char*> stored[] = {{"ShowCmd", "12abc"},
                                                               {"Flags", "0x"},
                                                               {"PixelsPerInch", "99999999999"},
                                                               {"FormVersion", "--1"}};
         for (const auto& [key, text] : stored) {
             const auto path = std::string("MainFrm\\") + key;
             EXPECT_EQ(errorOf([&] { s.Read().ReadInt(path, 0); }),
                       "'" + std::string(text) + "' is not a valid integer value");
         }
     }},
    {"nul_bytes",
     [](SettingsFile& s) {
         // The length is given because construction from a plain C string would stop at the NUL
         // and leave "Main". The count is 4 + 1 + 3 = 8 bytes.
         const std::string section("Main\0Frm", 8);
         EXPECT_EQ(s.Read().ReadInt(section + "\\ShowCmd", 0), 1);
         EXPECT_EQ(s.Read().ReadText(section + "\\Text", ""), std::string("a\0b", 3));
         // A parser or lookup that cut names at the NUL would find this section.
         EXPECT_FALSE(s.Read().HasSection("Main"));
     }},
    {"odd_brackets",
     [](SettingsFile& s) {
         // The brackets here belong to the section's name, so a lookup has to include them.
         EXPECT_TRUE(s.Read().HasSection("[x]"));
         EXPECT_FALSE(s.Read().HasValue("[x]\\[a"));
     }},
    {"no_final_line_end",
     [](SettingsFile& s) { EXPECT_EQ(s.Read().ReadInt("MainFrm\\ShowCmd", 0), 1); }},
};

INSTANTIATE_TEST_SUITE_P(SettingsFile, HostileFiles, ::testing::ValuesIn(hostileFiles),
                         rowName<HostileFile>);

TEST(SettingsFileHostile, LineOfOneMebibyte) {
    TempFolder folder;
    // 1 << 20 is 1048576 bytes. The value must come through the parser whole, and then through a
    // save that adds a second key after it.
    const std::string value(1 << 20, 'x');
    writeBytes(folder.path() / "Dorvan.ini", "[MainFrm]\nVatRateEdit_Text=" + value + "\n");
    SettingsFile settings(folder.path());
    EXPECT_EQ(settings.Read().ReadText("MainFrm\\VatRateEdit_Text", ""), value);
    writeInt(settings, "MainFrm\\ShowCmd", 1);
    EXPECT_EQ(readBytes(folder.path() / "Dorvan.ini"),
              "[MainFrm]\r\nVatRateEdit_Text=" + value + "\r\nShowCmd=1\r\n\r\n");
}

// Integer texts: the whole text must be one 32-bit integer.
struct IntegerText {
    const char* name;
    const char* stored;
    std::int32_t value; // when `error` is false
    bool error = false;
};

void PrintTo(const IntegerText& c, std::ostream* os) { *os << c.name; }

class IntegerTexts : public ::testing::TestWithParam<IntegerText> {};

TEST_P(IntegerTexts, ReadInt) {
    const auto& c = GetParam();
    TempFolder folder;
    // The stored text is the last thing in the file, with no line end after it, so every row also
    // relies on an unfinished last line being read.
    writeBytes(folder.path() / "Dorvan.ini", std::string("[MainFrm]\r\nShowCmd=") + c.stored);
    SettingsFile settings(folder.path());
    if (c.error) {
        // The message quotes the value after trimming. Rows marked as errors have no outer blanks,
        // so the stored text can be compared as it is.
        EXPECT_EQ(errorOf([&] { settings.Read().ReadInt("MainFrm\\ShowCmd", 0); }),
                  "'" + std::string(c.stored) + "' is not a valid integer value");
    } else {
        // No row expects 99, so a value wrongly treated as missing cannot pass.
        EXPECT_EQ(settings.Read().ReadInt("MainFrm\\ShowCmd", 99), c.value);
    }
}

// The range is checked with the sign included: "-$80000000" is -2147483648 and fits, while
// "$80000000" is 2147483648 and does not. The smallest value is spelled -2147483647 - 1 because
// the literal 2147483648 does not fit a 32-bit int.
const IntegerText integerTexts[] = {
    {"Blanks", "  7  ", 7},
    {"DollarHex", "$1F", 31},
    {"ZeroXHex", "0x1F", 31},
    {"ZeroXUpperCase", "0X1f", 31},
    {"Negative", "-2", -2},
    {"PlusSign", "+5", 5},
    {"LeadingZeros", "007", 7},
    {"Largest", "2147483647", 2147483647},
    {"Smallest", "-2147483648", -2147483647 - 1},
    {"NegativeHex", "-$80000000", -2147483647 - 1},
    {"LargestHex", "$7FFFFFFF", 2147483647},
    {"OnePastLargest", "2147483648", 0, true},
    {"HexPastLargest", "$80000000", 0, true},
    {"TwoToThe32", "4294967296", 0, true},
    {"InnerBlank", "1 2", 0, true},
    {"BlankAfterSign", "- 2", 0, true},
    {"SignAlone", "-", 0, true},
    {"DollarAlone", "$", 0, true},
    {"ZeroXAlone", "0x", 0, true},
    {"Exponent", "1e3", 0, true},
    {"HexDigitsWithoutPrefix", "1F", 0, true},
    {"BadHexDigit", "0x1G", 0, true},
    {"Decimal", "1.0", 0, true},
};

INSTANTIATE_TEST_SUITE_P(SettingsFile, IntegerTexts, ::testing::ValuesIn(integerTexts),
                         rowName<IntegerText>);

TEST(SettingsFileName, NamePartAndDefaultExtension) {
    TempFolder folder;
    EXPECT_EQ(SettingsFile(folder.path()).fileName(), folder.path() / "Dorvan.ini");
    // Only the part after the last separator is used, and both kinds of slash count as one.
    // "Other" has no extension and gets .ini, whereas "Name.cfg" below keeps its own.
    EXPECT_EQ(SettingsFile(folder.path(), "C:\\elsewhere\\Other").fileName(),
              folder.path() / "Other.ini");
    EXPECT_EQ(SettingsFile(folder.path(), "sub/Name.cfg").fileName(), folder.path() / "Name.cfg");
}

TEST(SettingsFileWrite, WritesIntegersPlainly) {
    TempFolder folder;
    SettingsFile settings(folder.path());
    writeInt(settings, "A\\Min", -2147483647 - 1);
    writeInt(settings, "A\\Zero", 0);
    writeInt(settings, "A\\Max", 2147483647);
    EXPECT_EQ(readBytes(settings.fileName()),
              "[A]\r\nMin=-2147483648\r\nZero=0\r\nMax=2147483647\r\n\r\n");
}

// Failures: every one reported with the file's full name and the system's text, never thrown
// from set-up or close, and never a file destroyed.
TEST(SettingsFileFailure, FolderMissing) {
    TempFolder folder;
    const auto missing = folder.path() / "gone";
    SettingsFile settings(missing);
    // A missing folder is no error for reading: it looks like a missing file and yields the
    // default.
    EXPECT_EQ(settings.Read().ReadInt("MainFrm\\ShowCmd", 4), 4);
    EXPECT_EQ(errorOf([&] { writeInt(settings, "MainFrm\\ShowCmd", 1); }),
              "Cannot create file \"" + (missing / "Dorvan.ini").string() +
                  "\". No such file or directory");
    // The failed write left its value in the copy, so Close tries the save again and returns the
    // same message instead of throwing it.
    EXPECT_EQ(settings.Close(), "Cannot create file \"" + (missing / "Dorvan.ini").string() +
                                    "\". No such file or directory");
}

TEST(SettingsFileFailure, FolderInTheFilesPlace) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    fs::create_directory(file);
    SettingsFile settings(folder.path());
    const auto cannotOpen = "Cannot open file \"" + file.string() + "\". Is a directory";
    EXPECT_EQ(errorOf([&] { settings.Read().ReadText("MainFrm\\ShowCmd", ""); }), cannotOpen);
    // The write fails while reading the file, with "Cannot open" and not "Cannot create". No value
    // gets as far as a save, so Close below has nothing to try again and returns an empty text.
    EXPECT_EQ(errorOf([&] { writeText(settings, "MainFrm\\ShowCmd", "1"); }), cannotOpen);
    EXPECT_EQ(errorOf([&] { settings.Read().HasSection("MainFrm"); }), cannotOpen);
    EXPECT_EQ(settings.Close(), "");
    EXPECT_TRUE(fs::is_directory(file));
}

TEST(SettingsFileFailure, UnreadableFileIsNotOverwrittenAtClose) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    // A FIFO exists but is no regular file. An ordinary blocking open for reading would wait for a
    // writer and hang the test, so an immediate error is part of what is checked.
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    {
        SettingsFile settings(folder.path());
        EXPECT_EQ(errorOf([&] { settings.Read().ReadInt("MainFrm\\ShowCmd", 0); }),
                  "Cannot open file \"" + file.string() + "\". Invalid argument");
    }
    EXPECT_TRUE(fs::is_fifo(file));
}

TEST(SettingsFileSave, FollowsALinkAndKeepsIt) {
    TempFolder folder;
    fs::create_directory(folder.path() / "real");
    const auto target = folder.path() / "real" / "settings.ini";
    writeBytes(target, "[MainFrm]\r\nShowCmd=1\r\n");
    fs::create_directory(folder.path() / "program");
    const auto link = folder.path() / "program" / "Dorvan.ini";
    // A relative target is resolved from the folder of the link, here "program", and not from the
    // working directory.
    fs::create_symlink("../real/settings.ini", link);

    SettingsFile settings(folder.path() / "program");
    writeInt(settings, "MainFrm\\ShowCmd", 2);
    // Renaming a new file onto the link's own name would have replaced the link. It must still be
    // one, with its target text unchanged, while the new bytes are in the target.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../real/settings.ini");
    EXPECT_EQ(readBytes(target), "[MainFrm]\r\nShowCmd=2\r\n\r\n");
    // Counts the folder's entries: the 1 is the target itself, so no temporary file stayed beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "real"), {}), 1);
}

TEST(SettingsFileSave, KeepsModeAndOwnerAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    writeBytes(file, "[MainFrm]\r\nShowCmd=1\r\n");
    // A new file under the common umask 022 would get 0666 & ~022 = 0644. Mode 0604 therefore
    // survives the save only if it is carried over from the old file.
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    const bool root = ::geteuid() == 0;
    // A file of another user is refused (a save never writes through someone else's entry); its
    // group may be any.
    if (root) {
        // Only root may give a file an arbitrary group, so the owner and group checks are limited
        // to that case.
        ASSERT_EQ(::chown(file.c_str(), 0, 4321), 0);
    }

    SettingsFile settings(folder.path());
    writeInt(settings, "MainFrm\\ShowCmd", 2);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

TEST(SettingsFileSave, NewFileTakesTheUmask) {
    TempFolder folder;
    // A new file is expected to start from 0666, and 0666 & ~027 = 0640: read and write for the
    // owner, read for the group. The object ends before the mask is put back.
    const mode_t previous = ::umask(027);
    {
        SettingsFile settings(folder.path());
        writeInt(settings, "MainFrm\\ShowCmd", 2);
    }
    ::umask(previous);
    EXPECT_EQ(fs::status(folder.path() / "Dorvan.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SettingsFileClose, WritesACopyTheFileDoesNotHoldOnceAndOnlyOnce) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    writeBytes(file, "[MainFrm]\nShowCmd=1\n");
    SettingsFile settings(folder.path());
    EXPECT_EQ(settings.Read().ReadInt("MainFrm\\ShowCmd", 0), 1);
    // The file has bare LF ends and the copy would be written with CR LF, so this close has a
    // difference to save even though no value was changed.
    EXPECT_EQ(settings.Close(), "");
    EXPECT_EQ(readBytes(file), "[MainFrm]\r\nShowCmd=1\r\n\r\n");
    // With the file gone, a second write could not go unnoticed: it would create the file again.
    fs::remove(file);
    EXPECT_EQ(settings.Close(), "");
    EXPECT_FALSE(fs::exists(file));
}

// A copy that is what this object last wrote is not written again: the save of one copy of the
// program, made after this one's save and before its close, stays whole.
TEST(SettingsFileClose, LeavesANewerSaveAloneWhenItHasNothingNew) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    SettingsFile settings(folder.path());
    writeInt(settings, "MainFrm\\ShowCmd", 1);
    const std::string otherCopy = "[MainFrm]\r\nShowCmd=3\r\n\r\n";
    // The file now says 3 and the copy says 1. That difference alone must not make Close write;
    // what counts is that the copy equals this object's own last save.
    writeBytes(file, otherCopy);
    EXPECT_EQ(settings.Close(), "");
    EXPECT_EQ(readBytes(file), otherCopy);
}

// A save that failed leaves its values in the copy; the close tries them once more.
TEST(SettingsFileClose, WritesWhatAFailedSaveCouldNot) {
    TempFolder folder;
    const auto target = folder.path() / "later" / "settings.ini";
    // The link points into a folder that does not exist yet. The save fails there although the
    // link's own folder is present, and the message names the link, not its target.
    fs::create_symlink("later/settings.ini", folder.path() / "Dorvan.ini");
    SettingsFile settings(folder.path());
    SettingsChanges changes;
    changes.WriteInt("MainFrm\\ShowCmd", 2);
    changes.WriteText("MainFrm\\NormPos", "1,2,3,4");
    EXPECT_EQ(errorOf([&] { settings.Write(changes); }),
              "Cannot create file \"" + (folder.path() / "Dorvan.ini").string() +
                  "\". No such file or directory");
    // Creating the folder removes the cause of the failure, so the close can now deliver both
    // values through the link.
    fs::create_directory(target.parent_path());
    EXPECT_EQ(settings.Close(), "");
    EXPECT_EQ(readBytes(target), "[MainFrm]\r\nShowCmd=2\r\nNormPos=1,2,3,4\r\n\r\n");
}

// The values of one Write land together, in their order, beside what the file held.
TEST(SettingsFileWrite, ManyValuesInOneReplacement) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    writeBytes(file, "[Other]\r\nA=1\r\n\r\n[MainFrm]\r\nShowCmd=1\r\n\r\n");
    SettingsFile settings(folder.path());
    SettingsChanges changes;
    changes.WriteInt("MainFrm\\FormVersion", 0);
    changes.WriteInt("MainFrm\\\\ShowCmd", 3);
    changes.WriteBool("Flag", true);
    changes.WriteText("MainFrm\\VatRateEdit_Text", " 15.00 ");
    settings.Write(changes);
    // ShowCmd keeps its place in the file although FormVersion was written before it; new keys
    // follow in the order of the changes. "Flag" has no section in its path and lands in a new
    // [VAT Rate] at the end. The blanks around 15.00 are kept.
    EXPECT_EQ(readBytes(file), "[Other]\r\nA=1\r\n\r\n[MainFrm]\r\nShowCmd=3\r\n"
                               "FormVersion=0\r\nVatRateEdit_Text= 15.00 \r\n\r\n"
                               "[VAT Rate]\r\nFlag=TRUE\r\n\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

// A Write whose values leave every byte of the file as it is does not replace it (the same file
// stays, untouched); one that changes any byte, if only a line end, replaces it.
struct SameValuesCase {
    const char* name;
    const char* before;
    const char* after; // nullptr: the file stays as it was
};

void PrintTo(const SameValuesCase& c, std::ostream* os) { *os << c.name; }

class WriteOfSameValues : public ::testing::TestWithParam<SameValuesCase> {};

TEST_P(WriteOfSameValues, ReplacesOnlyAChangedFile) {
    const auto& c = GetParam();
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    writeBytes(file, c.before);
    struct stat before {};
    // The inode number identifies the file itself. A save that puts a new file in the old one's
    // place changes it, even when the bytes are equal.
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    SettingsFile settings(folder.path());
    SettingsChanges changes;
    // Every row gets these same two values; only the bytes already in the file decide whether a
    // replacement is due.
    changes.WriteInt("MainFrm\\ShowCmd", 1);
    changes.WriteText("MainFrm\\NormPos", "1,2,3,4");
    settings.Write(changes);
    EXPECT_EQ(settings.Close(), "");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(readBytes(file), c.after ? c.after : c.before);
    // Holds in both directions: the inode must stay when the row expects no change and must differ
    // when it expects one.
    EXPECT_EQ(after.st_ino == before.st_ino, c.after == nullptr);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

const SameValuesCase sameValuesCases[] = {
    {"same_values", "[MainFrm]\r\nShowCmd=1\r\nNormPos=1,2,3,4\r\n\r\n", nullptr},
    {"one_value_differs", "[MainFrm]\r\nShowCmd=1\r\nNormPos=1,2,3,5\r\n\r\n",
     "[MainFrm]\r\nShowCmd=1\r\nNormPos=1,2,3,4\r\n\r\n"},
    {"same_values_other_line_ends", "[MainFrm]\nShowCmd=1\nNormPos=1,2,3,4\n",
     "[MainFrm]\r\nShowCmd=1\r\nNormPos=1,2,3,4\r\n\r\n"},
    {"same_values_blanks_around_equals", "[MainFrm]\r\nShowCmd = 1\r\nNormPos=1,2,3,4\r\n\r\n",
     "[MainFrm]\r\nShowCmd=1\r\nNormPos=1,2,3,4\r\n\r\n"},
    {"value_missing", "[MainFrm]\r\nShowCmd=1\r\n\r\n",
     "[MainFrm]\r\nShowCmd=1\r\nNormPos=1,2,3,4\r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(SettingsFile, WriteOfSameValues, ::testing::ValuesIn(sameValuesCases),
                         rowName<SameValuesCase>);

// Where nothing would change, the failures stay those of any Write: a file that cannot be read
// is reported.
TEST(SettingsFileWrite, SameValuesStillReportAFailedReading) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    SettingsFile settings(folder.path());
    // Made after construction, so the set-up finds no file and the Write is the first to meet the
    // FIFO.
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    // Even an empty set of changes makes Write read the file first, and that reading is what
    // fails.
    SettingsChanges none;
    EXPECT_EQ(errorOf([&] { settings.Write(none); }),
              "Cannot open file \"" + file.string() + "\". Invalid argument");
}

TEST(SettingsFileWrite, ReadOnlyFileTakesNoValues) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    const std::string bytes = "[MainFrm]\nShowCmd=1\n";
    writeBytes(file, bytes);
    fs::permissions(file, fs::perms::owner_read);
    SettingsFile settings(folder.path());
    SettingsChanges changes;
    changes.WriteInt("MainFrm\\ShowCmd", 3);
    settings.Write(changes);
    // An ordinary close would turn the LF ends into CR LF, so unchanged bytes show that the close
    // leaves a read-only file alone as well as the Write.
    EXPECT_EQ(settings.Close(), "");
    EXPECT_EQ(readBytes(file), bytes);
}

// One reading serves every read of it; a change made after it is seen by the next reading only,
// and reads fail where the single reads would.
TEST(SettingsFileRead, OneReadingForARunOfReads) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    writeBytes(file, "[MainFrm]\nShowCmd=abc\nFlags= 7 \nNormPos= 1,2 \n[MainFrm\\Rate]\nx\n");
    SettingsFile settings(folder.path());
    // The reading is kept across the rewrite of the file below, and the checks on it must still
    // give the old values: Flags is 7 there, and 8 only in the new reading at the end.
    const SettingsReading stored = settings.Read();
    writeBytes(file, "[MainFrm]\nFlags=8\n");
    EXPECT_EQ(stored.ReadInt("MainFrm\\\\Flags", 0), 7);
    EXPECT_EQ(stored.ReadInt("MainFrm\\Missing", -5), -5);
    EXPECT_EQ(stored.ReadText("MainFrm\\NormPos", "d"), "1,2");
    EXPECT_EQ(stored.ReadText("MainFrm\\Missing", "d"), "d");
    EXPECT_TRUE(stored.HasValue("MainFrm\\ShowCmd"));
    EXPECT_FALSE(stored.HasValue("MainFrm\\Missing"));
    // The section holds just the stray line "x" and no value, yet it exists. Only a header
    // followed directly by another header is no section.
    EXPECT_TRUE(stored.HasSection("MainFrm\\Rate"));
    EXPECT_FALSE(stored.HasSection("MainFrm\\Flags"));
    // An invalid integer does not spoil the reading as a whole; it fails only when that value is
    // asked for as an integer.
    EXPECT_EQ(errorOf([&] { stored.ReadInt("MainFrm\\ShowCmd", 0); }),
              "'abc' is not a valid integer value");
    EXPECT_EQ(settings.Read().ReadInt("MainFrm\\Flags", 0), 8);
}

TEST(SettingsFileRead, FileThatCannotBeOpenedFailsAtTheReading) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    SettingsFile settings(folder.path());
    // The exception comes from Read() itself, before any value is asked for.
    EXPECT_EQ(errorOf([&] { settings.Read(); }),
              "Cannot open file \"" + file.string() + "\". Invalid argument");
}

// Another program changes the file while this one runs, keeping its size and putting its times
// back, as a copy tool may, and on a file system whose change time follows the modification time
// (exFAT) nothing but the bytes tells. The next reading and the save both take the bytes as
// they are now: the save keeps the other program's value and the close writes nothing over it.
TEST(SettingsFileRead, ChangeOfTheSameSizeAndTimesIsSeenAndKept) {
    TempFolder folder;
    const auto file = folder.path() / "Dorvan.ini";
    writeBytes(file, "[MainFrm]\r\nShowCmd=1\r\nFlags=1\r\n\r\n");
    // Access and modification time, both set to the same fixed second after each rewrite, so the
    // times give no hint of a change.
    const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), longAgo, 0), 0);
    {
        SettingsFile settings(folder.path());
        EXPECT_EQ(settings.Read().ReadInt("MainFrm\\ShowCmd", 0), 1);

        writeBytes(file, "[MainFrm]\r\nShowCmd=2\r\nFlags=1\r\n\r\n");
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), longAgo, 0), 0);
        EXPECT_EQ(settings.Read().ReadInt("MainFrm\\ShowCmd", 0), 2);

        writeBytes(file, "[MainFrm]\r\nShowCmd=3\r\nFlags=1\r\n\r\n");
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), longAgo, 0), 0);
        // The change to 3 was never read by this object, whose copy still says 2. The Write must
        // therefore take in the file again before applying Flags, or ShowCmd would fall back to 2.
        writeInt(settings, "MainFrm\\Flags", 0);
        EXPECT_EQ(readBytes(file), "[MainFrm]\r\nShowCmd=3\r\nFlags=0\r\n\r\n");
        EXPECT_EQ(settings.Close(), "");
    }
    EXPECT_EQ(readBytes(file), "[MainFrm]\r\nShowCmd=3\r\nFlags=0\r\n\r\n");
}

// A process that has ended: its id is free until the system hands it out again.
pid_t endedProcess() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing inherited from the test program. The
    // waitpid that follows is needed as well, since an ended child keeps its process id until it
    // is waited for.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Temporary files of saves that were killed are removed at the next set-up; those of a save
// that may still be under way (a live process, or a lock held on the file) and anything else
// are left alone.
TEST(SettingsFileSetUp, RemovesLeftoversOfEndedSavesOnly) {
    TempFolder folder;
    const pid_t ended = endedProcess();
    // Builds the name of a save's temporary file from a process id and a counter: 4242 and 0 give
    // ".Dorvan.ini.4242.0.tmp".
    const auto temp = [&](pid_t pid, int n) {
        return ".Dorvan.ini." + std::to_string(pid) + "." + std::to_string(n) + ".tmp";
    };
    const std::string killedSave = temp(ended, 0);
    const std::string lockedSave = temp(ended, 1);
    const std::string liveSave = temp(::getppid(), 2);
    // The last four fail the name pattern: a process id with a letter in it, no counter, another
    // settings file's name, and no temporary name at all.
    const std::vector<std::string> others = {lockedSave,
                                             liveSave,
                                             ".Dorvan.ini.12x.0.tmp",
                                             ".Dorvan.ini." + std::to_string(ended) + ".tmp",
                                             ".Other.ini." + std::to_string(ended) + ".0.tmp",
                                             "Dorvan.ini.bak"};
    writeBytes(folder.path() / killedSave, "[MainFrm]\r\n");
    for (const std::string& name : others)
        writeBytes(folder.path() / name, "x");
    const int held = ::open((folder.path() / lockedSave).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, not to the process. It therefore also
    // stands against a second open of the file by the set-up in this same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Construction alone does the removal, with no Read or Write needed. The lock has to be held
    // until it is over, so the descriptor is closed only afterwards.
    SettingsFile settings(folder.path());
    ::close(held);
    EXPECT_FALSE(fs::exists(folder.path() / killedSave));
    for (const std::string& name : others)
        EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
}

} // namespace
} // namespace dorvane
