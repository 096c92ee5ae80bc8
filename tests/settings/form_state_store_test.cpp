/*
 * Runs FormStateStore over a settings file in a temporary folder and a fake window, and checks
 * what reaches the window and what reaches the file. Most tests are tables: a row gives the file's
 * bytes or a series of events, and the body builds a StoreRun, restores with formShow and saves
 * with formCloseQuery or formDestroy. The saved flag links these events, since it decides whether
 * destruction writes again. Tests that read the file after a run mostly end that run in an inner
 * scope first. The last tests check how property names, the storage path and position texts are
 * resolved.
 */
#include "fake_stored_window.h"
#include "form_state_store.h"
#include "settings_file.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using State = StoredWindow::State;
using Position = StoredWindow::Position;

using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// The designed place of the fake window.
constexpr std::int32_t kDesignedLeft = 329;
// Both numbers must agree with the rectangle set in the FakeStoredWindow constructor, because
// restore rows without a stored position expect them.
constexpr std::int32_t kDesignedTop = 258;

// Must name the file that SettingsFile uses for the same folder; otherwise the store would not see
// the bytes a test puts there.
fs::path ini(const TempFolder& folder) { return folder.path() / "Dorvan.ini"; }

// Puts a settings file holding `bytes` into `folder`, or none when there are no bytes.
void putFile(const TempFolder& folder, const std::optional<std::string>& bytes) {
    // An empty string still creates a file of zero bytes; only nullopt leaves the folder without
    // one. The rows EmptyFile and NoFile depend on the difference.
    if (bytes) {
        writeBytes(ini(folder), *bytes);
    }
}

// Lines of section "MainFrm", each ended with CR LF as the program writes them.
std::string mainFrm(std::initializer_list<std::string> lines) {
    // A blank line closes the section, so {"ShowCmd=1"} gives "[MainFrm]\r\nShowCmd=1\r\n\r\n".
    // Comparisons of whole files count on that last blank line.
    std::string text = "[MainFrm]\r\n";
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text + "\r\n";
}

// The store as the main window sets it up, over a settings file in `folder`.
struct StoreRun {
    // Members are built in the order they are declared, so `window` and `storage` exist before the
    // store that works on them, while `reports` comes after it: the callback must not be called
    // while the store is being constructed. The callback also holds `this`, so a StoreRun has to
    // stay where it was built.
    explicit StoreRun(const TempFolder& folder)
        : storage(folder.path())
        , store(storage, window, "MainFrm\\", {"VatRateEdit.Text"},
                [this](const std::string& message) { reports.push_back(message); }) {}

    FakeStoredWindow window;
    SettingsFile storage;
    FormStateStore store;
    std::vector<std::string> reports;
};

// The defaults describe a run that ends at the designed place with nothing else changed, so a row
// names just what differs. Rows in which no position is restored must say ScreenCenter themselves.
struct RestoreCase {
    const char* name;
    std::optional<std::string> file; // nothing: no settings file
    std::int32_t left = kDesignedLeft;
    std::int32_t top = kDesignedTop;
    Position position = Position::Designed; // ScreenCenter when no position was restored
    State state = State::Normal;
    std::string rate = "0";
    std::string report{};           // the one failure reported, if any
    bool reachedMaxPosition = true; // whether the last step ran
    // Stays at -1,-1 unless the file gives MinMaxPos. A missing second word counts as 0 here, so
    // "5" gives {5, 0}, whereas a missing word of NormPos keeps the designed coordinate.
    WindowPoint minPosition{-1, -1};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

class RestoreTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreTest, PutsBackWhatTheFileHolds) {
    const RestoreCase& c = GetParam();
    TempFolder folder;
    putFile(folder, c.file);
    StoreRun run(folder);
    run.store.formShow();

    const WindowPlacement& p = run.window.placement;
    EXPECT_EQ(p.normalPosition.left, c.left);
    EXPECT_EQ(p.normalPosition.top, c.top);
    // 177 by 193 is the designed size. NormPos rows may hold fewer than four words or odd ones
    // such as "100,200,9,9", and these must not reach the size.
    EXPECT_EQ(run.window.Width(), 177) << "the window keeps its own size";
    EXPECT_EQ(run.window.Height(), 193);
    EXPECT_EQ(run.window.position, c.position);
    EXPECT_EQ(run.window.state, c.state);
    EXPECT_EQ(run.window.minimizeRequests, 0);
    EXPECT_EQ(run.window.rateText(), c.rate);
    // The fake turns visible as soon as a placement with a show code other than Hide is applied,
    // so this fails if the store restores with a showing code.
    EXPECT_FALSE(run.window.visible) << "restoring must not show the window";
    EXPECT_EQ(p.minPosition, c.minPosition);
    // -3,-3 is the fake's 3-pixel dialog frame negated. It is expected even when the file holds
    // MinMaxPos=5,6,7,8, so the stored 7,8 does not survive. A restore cut short by a bad number
    // leaves the initial -1,-1.
    EXPECT_EQ(p.maxPosition, c.reachedMaxPosition ? (WindowPoint{-3, -3}) : (WindowPoint{-1, -1}));
    if (c.report.empty()) {
        // The streamed front() is evaluated only when the expectation fails, that is when there is
        // a report to show.
        EXPECT_TRUE(run.reports.empty()) << run.reports.front();
    } else {
        // ASSERT rather than EXPECT, because front() on an empty vector in the next step would be
        // undefined.
        ASSERT_EQ(run.reports.size(), 1u);
        EXPECT_EQ(run.reports.front(), c.report);
    }
    // A restore does not count as a save, so a destruction that follows it still writes.
    EXPECT_FALSE(run.store.saved());
}

// Each coordinate is judged by itself: in "2147483648,7" the first word does not fit 32 bits and
// the left edge stays 329, while the top becomes 7. FarRightKeepsTheSize stores 2147483600; adding
// the width of 177 would pass 2147483647, so the left edge is drawn back to 2147483470. A tagged
// key that is present but empty still hides the untagged one. A number that cannot be read ends
// the restore at that point: a bad Flags leaves the position alone, a bad ShowCmd comes after the
// position has been applied.
const RestoreCase restoreCases[] = {
    {.name = "NoFile", .file = std::nullopt, .position = Position::ScreenCenter},
    {.name = "EmptyFile", .file = "", .position = Position::ScreenCenter},
    {.name = "LeftAndTop", .file = mainFrm({"NormPos=100,200"}), .left = 100, .top = 200},
    {.name = "LeftOnly", .file = mainFrm({"NormPos=100"}), .left = 100},
    {.name = "WordsUnreadable", .file = mainFrm({"NormPos=a,b"})},
    {.name = "WordsRunOfSeparators",
     .file = mainFrm({"NormPos=, ,100 ,, 200,9,9"}),
     .left = 100,
     .top = 200},
    {.name = "WordsHexAndSign", .file = mainFrm({"NormPos=$10,-0x20"}), .left = 16, .top = -32},
    {.name = "WordBeyond32Bits", .file = mainFrm({"NormPos=2147483648,7"}), .top = 7},
    {.name = "FarRightKeepsTheSize",
     .file = mainFrm({"NormPos=2147483600,0"}),
     .left = 2147483647 - 177,
     .top = 0},
    {.name = "OnlyMinMaxPos", .file = mainFrm({"MinMaxPos=5,6,7,8"}), .minPosition = {5, 6}},
    {.name = "MinMaxPosOneWord", .file = mainFrm({"MinMaxPos=5"}), .minPosition = {5, 0}},
    {.name = "TaggedWins",
     .file = mainFrm({"NormPos(1024x768)=10,20", "NormPos=100,200"}),
     .left = 10,
     .top = 20},
    {.name = "OtherSizeUsesUntagged",
     .file = mainFrm({"NormPos(800x600)=10,20", "NormPos=100,200"}),
     .left = 100,
     .top = 200},
    {.name = "EmptyTaggedHidesUntagged",
     .file = mainFrm({"NormPos(1024x768)=", "NormPos=100,200"}),
     .position = Position::ScreenCenter},
    {.name = "SamePixelsPerInch",
     .file = mainFrm({"PixelsPerInch=96", "NormPos=100,200"}),
     .left = 100,
     .top = 200},
    {.name = "OtherPixelsPerInchStillStateAndRate",
     .file =
         mainFrm({"ShowCmd=3", "PixelsPerInch=120", "NormPos=100,200", "VatRateEdit_Text=15.00"}),
     .position = Position::ScreenCenter,
     .state = State::Maximized,
     .rate = "15.00"},
    {.name = "EmptyPixelsPerInch",
     .file = mainFrm({"PixelsPerInch=", "NormPos=100,200"}),
     .position = Position::ScreenCenter},
    {.name = "VersionBelowZero",
     .file = mainFrm({"FormVersion=-1", "ShowCmd=3", "NormPos=100,200", "VatRateEdit_Text=15"}),
     .position = Position::ScreenCenter},
    {.name = "VersionAboveZero",
     .file = mainFrm({"FormVersion=4", "NormPos=100,200"}),
     .left = 100,
     .top = 200},
    {.name = "VersionNotANumber",
     .file = mainFrm({"FormVersion=x", "NormPos=100,200", "VatRateEdit_Text=15"}),
     .position = Position::ScreenCenter,
     .report = "'x' is not a valid integer value",
     .reachedMaxPosition = false},
    {.name = "FlagsNotANumber",
     .file = mainFrm({"Flags=x", "NormPos=100,200"}),
     .position = Position::ScreenCenter,
     .report = "'x' is not a valid integer value",
     .reachedMaxPosition = false},
    {.name = "PixelsPerInchNotANumber",
     .file = mainFrm({"PixelsPerInch=x", "NormPos=100,200"}),
     .position = Position::ScreenCenter,
     .report = "'x' is not a valid integer value",
     .reachedMaxPosition = false},
    {.name = "ShowCmdNotANumberKeepsPosition",
     .file = mainFrm({"ShowCmd=x", "NormPos=100,200", "VatRateEdit_Text=15"}),
     .left = 100,
     .top = 200,
     .report = "'x' is not a valid integer value",
     .reachedMaxPosition = false},
    {.name = "RateText",
     .file = mainFrm({"VatRateEdit_Text=17.5"}),
     .position = Position::ScreenCenter,
     .rate = "17.5"},
    {.name = "EmptyRateText",
     .file = mainFrm({"VatRateEdit_Text="}),
     .position = Position::ScreenCenter,
     .rate = ""},
};

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, RestoreTest, ::testing::ValuesIn(restoreCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct ShowCodeCase {
    const char* name;
    std::string stored;
    State state;
    int minimizeRequests;
};

void PrintTo(const ShowCodeCase& c, std::ostream* out) { *out << c.name; }

class ShowCodeTest : public ::testing::TestWithParam<ShowCodeCase> {};

// The file holds ShowCmd and nothing else, so neither a position nor a rate takes part in the
// result.
TEST_P(ShowCodeTest, GivesTheStateOfTheTable) {
    const ShowCodeCase& c = GetParam();
    TempFolder folder;
    writeBytes(ini(folder), mainFrm({"ShowCmd=" + c.stored}));
    StoreRun run(folder);
    run.store.formShow();
    EXPECT_EQ(run.window.state, c.state);
    EXPECT_EQ(run.window.minimizeRequests, c.minimizeRequests);
    // An empty value is taken as absent, without a report, while the text "x" is reported as an
    // invalid integer in the restore table.
    EXPECT_TRUE(run.reports.empty());
}

// Codes 2, 6 and 7 lead to one minimise request and leave the window's own state Normal. Code 3
// maximises, also when written as "$3". The remaining values, among them the unknown 10 and -1,
// give Normal.
const ShowCodeCase showCodeCases[] = {
    {"Hide0", "0", State::Normal, 0},       {"Normal1", "1", State::Normal, 0},
    {"Minimized2", "2", State::Normal, 1},  {"Maximized3", "3", State::Maximized, 0},
    {"NoActivate4", "4", State::Normal, 0}, {"Show5", "5", State::Normal, 0},
    {"Minimize6", "6", State::Normal, 1},   {"MinNoActive7", "7", State::Normal, 1},
    {"ShowNA8", "8", State::Normal, 0},     {"Restore9", "9", State::Normal, 0},
    {"Unknown10", "10", State::Normal, 0},  {"Negative", "-1", State::Normal, 0},
    {"Empty", "", State::Normal, 0},        {"Hex", "$3", State::Maximized, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShowCodeTest, ::testing::ValuesIn(showCodeCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RestoreTest, StoredFlagsReplaceThePlacementFlags) {
    TempFolder folder;
    writeBytes(ini(folder), mainFrm({"Flags=5", "NormPos=100,200"}));
    StoreRun run(folder);
    // Starting from 2 tells replacing from merging: 5 combined with 2 would give 7.
    run.window.placement.flags = 2;
    run.store.formShow();
    EXPECT_EQ(run.window.placement.flags, 5);
}

TEST(RestoreTest, DefaultPositionKeepsDefaultSize) {
    TempFolder folder;
    writeBytes(ini(folder), mainFrm({"NormPos=100,200"}));
    StoreRun run(folder);
    // The restore rows begin with ScreenCenter and end with Designed; a window that begins with
    // Default must end with DefaultSizeOnly instead.
    run.window.position = Position::Default;
    run.store.formShow();
    EXPECT_EQ(run.window.position, Position::DefaultSizeOnly);
}

TEST(RestoreTest, RateTextThatCannotBeTakenIsPassedOverQuietly) {
    TempFolder folder;
    writeBytes(ini(folder), mainFrm({"VatRateEdit_Text=15", "NormPos=100,200"}));
    StoreRun run(folder);
    // Makes the fake throw from SetTextProperty. The store has to swallow that and go on, unlike a
    // malformed number, which is reported and ends the restore.
    run.window.refuseTexts = true;
    run.store.formShow();
    EXPECT_TRUE(run.reports.empty());
    EXPECT_EQ(run.window.rateText(), "0");
    EXPECT_EQ(run.window.placement.maxPosition, (WindowPoint{-3, -3})) << "the last step still ran";
}

TEST(RestoreTest, RateTextEqualToTheFieldIsStillGiven) {
    TempFolder folder;
    writeBytes(ini(folder), mainFrm({"VatRateEdit_Text=0"}));
    StoreRun run(folder);
    run.store.formShow();
    // The text is "0" before and after, so the counter is the one sign that the store passed it
    // on.
    EXPECT_EQ(run.window.textsSet, 1);
}

// The bytes of the file after a first run left with "Exit" on a 1024x768 screen.
const std::string kFirstRunFile = mainFrm({
    "FormVersion=0",
    "ShowCmd=1",
    "Flags=0",
    "PixelsPerInch=96",
    "MinMaxPos(1024x768)=-1,-1,-3,-3",
    "MinMaxPos=-1,-1,-3,-3",
    "NormPos(1024x768)=329,258,506,451",
    "NormPos=329,258,506,451",
    "VatRateEdit_Text=0",
});

// One run of the store over a file: the events and changes of `run` in order, then what the file
// holds. The saved flag decides whether destruction saves again: only after a restore, or when
// the save at the close request failed.
struct SaveCase {
    const char* name;
    std::optional<std::string> before; // nothing: no settings file
    std::function<void(StoreRun&)> run;
    std::string expected; // the whole file, or a part of it
    // When false, `expected` needs to occur somewhere in the file, which lets a row check one line
    // without spelling out the others.
    bool whole = false;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SaveTable : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveTable, LeavesTheFileHoldingTheSavedValues) {
    const SaveCase& c = GetParam();
    TempFolder folder;
    putFile(folder, c.before);
    {
        // The inner scope destroys the store and its settings file before the bytes are read back.
        StoreRun run(folder);
        c.run(run);
        // Checked after the last event of the row: whichever event did the saving, the flag must
        // be set at the end.
        EXPECT_TRUE(run.store.saved());
        EXPECT_TRUE(run.reports.empty()) << run.reports.front();
    }
    const std::string after = readBytes(ini(folder));
    if (c.whole) {
        EXPECT_EQ(after, c.expected);
    } else {
        EXPECT_NE(after.find(c.expected), std::string::npos) << after;
    }
}

// The rate typed between two events shows which of them wrote. After a close request has saved
// 15.00 the flag is set, and destruction leaves the later 20.00 out. A checkpoint writes too but
// leaves the flag as it found it: when it was clear, destruction saves 20.00; when a close request
// had set it, 15.00 stays. A close request itself pays no heed to the flag, so a second one writes
// 20.00.
const SaveCase saveCases[] = {
    {"FirstRunLeftWithExitWritesNineKeysInOrder", std::nullopt,
     [](StoreRun& r) {
         r.store.formShow();
         r.window.visible = true;
         r.store.formDestroy();
     },
     kFirstRunFile, true},
    {"MinimizedApplicationIsSavedAsShowCode2", std::nullopt,
     [](StoreRun& r) {
         // The window's own state stays Normal here, so the saved 2 can come only from the
         // application being minimised.
         r.store.formShow();
         r.window.applicationMinimized = true;
         r.store.formCloseQuery();
     },
     "ShowCmd=2\r\n"},
    {"VersionBelowZeroIsReplacedByTheNextSave", mainFrm({"FormVersion=-1"}),
     [](StoreRun& r) {
         // The version below zero makes the restore put nothing back, yet saving still works and
         // overwrites the version in its old place at the head of the section.
         r.store.formShow();
         r.store.formDestroy();
     },
     "[MainFrm]\r\nFormVersion=0\r\n"},
    {"CloseRequestThenExitSavesOnce", std::nullopt,
     [](StoreRun& r) {
         r.store.formShow();
         r.window.rateText() = "15.00";
         r.store.formCloseQuery(); // a log-off query that another program then cancels
         r.window.rateText() = "20.00";
         r.store.formDestroy();
     },
     "VatRateEdit_Text=15.00\r\n"},
    {"CheckpointThenExitSavesAgain", std::nullopt,
     [](StoreRun& r) {
         r.store.formShow();
         r.window.rateText() = "15.00";
         r.store.SaveStateKeepingFlag(); // a session manager's checkpoint
         r.window.rateText() = "20.00";
         r.store.formDestroy();
     },
     "VatRateEdit_Text=20.00\r\n"},
    {"CheckpointAfterACloseRequestKeepsItCounting", std::nullopt,
     [](StoreRun& r) {
         r.store.formShow();
         r.window.rateText() = "15.00";
         r.store.formCloseQuery();
         r.store.SaveStateKeepingFlag();
         r.window.rateText() = "20.00";
         r.store.formDestroy();
     },
     "VatRateEdit_Text=15.00\r\n"},
    {"EveryCloseRequestSaves", std::nullopt,
     [](StoreRun& r) {
         r.store.formShow();
         r.window.rateText() = "15.00";
         r.store.formCloseQuery();
         r.window.rateText() = "20.00";
         r.store.formCloseQuery();
     },
     "VatRateEdit_Text=20.00\r\n"},
    {"RestoreBetweenClearsTheSavedFlag", std::nullopt,
     [](StoreRun& r) {
         r.store.formShow();
         r.store.formCloseQuery();
         // This restore also puts the saved rate back into the field, so the new rate has to be
         // typed after it.
         r.store.formShow();
         r.window.rateText() = "20.00";
         r.store.formDestroy();
     },
     "VatRateEdit_Text=20.00\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaveTable, ::testing::ValuesIn(saveCases),
                         [](const auto& row) { return std::string(row.param.name); });

// One run: shown at `left`,`top` with `rate` typed, then left one way or the other.
std::string fileAfterRun(bool byCloseBox, std::int32_t left, std::int32_t top,
                         const std::string& rate) {
    TempFolder folder;
    {
        StoreRun run(folder);
        run.store.formShow();
        run.window.visible = true;
        // The size stays 177 by 193, so a window at 40,50 is saved as "40,50,217,243".
        run.window.placement.normalPosition = {left, top, left + 177, top + 193};
        run.window.rateText() = rate;
        if (byCloseBox) {
            // Saves while the window is still visible and sets the flag, so the destruction below
            // adds nothing. Without this call the save happens in formDestroy, with the window
            // already hidden.
            run.store.formCloseQuery();
        }
        run.window.visible = false;
        run.store.formDestroy();
    }
    return readBytes(ini(folder));
}

TEST(SaveTest, CloseBoxAndExitWriteTheSameValues) {
    const std::string byExit = fileAfterRun(false, 40, 50, "17.50");
    // The two files come from separate folders and must match byte for byte, so neither the event
    // that saves nor the window's visibility may affect the values.
    EXPECT_EQ(byExit, fileAfterRun(true, 40, 50, "17.50"));
    EXPECT_NE(byExit.find("NormPos=40,50,217,243\r\n"), std::string::npos) << byExit;
    EXPECT_NE(byExit.find("VatRateEdit_Text=17.50\r\n"), std::string::npos) << byExit;
}

TEST(SaveTest, MovedAndRestartedComesBackAtTheSamePlace) {
    TempFolder folder;
    {
        StoreRun first(folder);
        first.store.formShow();
        first.window.placement.normalPosition = {40, 50, 217, 243};
        first.window.rateText() = "17.50";
        first.store.formDestroy();
    }
    // A new StoreRun brings a new fake window at the designed place, so what is found after
    // formShow can come only from the file.
    StoreRun second(folder);
    second.store.formShow();
    EXPECT_EQ(second.window.placement.normalPosition, (WindowRect{40, 50, 217, 243}));
    EXPECT_EQ(second.window.position, Position::Designed);
    EXPECT_EQ(second.window.rateText(), "17.50");
}

TEST(SaveTest, EachScreenSizeKeepsItsOwnTaggedPosition) {
    TempFolder folder;
    // Restores on a screen of the given size, notes where the window came up, then moves it to
    // `left` and saves. The left edge has to be read before the move overwrites it.
    const auto runAt = [&](std::int32_t width, std::int32_t height, std::int32_t left) {
        StoreRun run(folder);
        run.window.screenWidth = width;
        run.window.screenHeight = height;
        run.store.formShow();
        const std::int32_t restoredLeft = run.window.Left();
        run.window.placement.normalPosition = {left, 10, left + 177, 10 + 193};
        run.store.formDestroy();
        return restoredLeft;
    };
    // The result is dropped: with no file yet, the window comes up at the designed place.
    runAt(1024, 768, 100);
    EXPECT_EQ(runAt(1920, 1080, 700), 100) << "no tag for 1920x1080: the last save at any size";
    // The untagged position is 700 by now, left there by the 1920x1080 run, so 100 proves that the
    // tagged text was used.
    EXPECT_EQ(runAt(1024, 768, 100), 100) << "back at 1024x768: its own tagged text";
    // Keys that exist are rewritten where they stand and new ones go to the end of the section.
    // The 1920x1080 keys therefore follow VatRateEdit_Text, although a first run writes the tagged
    // keys before it.
    EXPECT_EQ(readBytes(ini(folder)), mainFrm({
                                          "FormVersion=0",
                                          "ShowCmd=1",
                                          "Flags=0",
                                          "PixelsPerInch=96",
                                          "MinMaxPos(1024x768)=-1,-1,-3,-3",
                                          "MinMaxPos=-1,-1,-3,-3",
                                          "NormPos(1024x768)=100,10,277,203",
                                          "NormPos=100,10,277,203",
                                          "VatRateEdit_Text=0",
                                          "MinMaxPos(1920x1080)=-1,-1,-3,-3",
                                          "NormPos(1920x1080)=700,10,877,203",
                                      }));
}

TEST(SaveTest, ReadOnlyFileIsLeftByteForByte) {
    TempFolder folder;
    const std::string before = mainFrm({"ShowCmd=1", "NormPos=100,200", "VatRateEdit_Text=15"});
    writeBytes(ini(folder), before);
    // Taking away write permission after the file is filled lets the restore read it while the
    // saves cannot change it.
    fs::permissions(ini(folder),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    {
        StoreRun run(folder);
        run.store.formShow();
        run.window.rateText() = "20";
        run.store.formCloseQuery();
        run.store.formDestroy();
        // A file that cannot be written is passed over without a report, unlike one that cannot be
        // created, which FailedSaveIsReportedAndTriedAgainAtDestruction covers.
        EXPECT_TRUE(run.reports.empty());
        // Closes the settings file before the comparison, so that anything written on closing
        // would show up in it.
        run.storage.Close();
    }
    EXPECT_EQ(readBytes(ini(folder)), before);
}

// The nine values go to the file together: a save that fails part way writes none of them.
TEST(SaveTest, SaveThatFailsWritesNothing) {
    TempFolder folder;
    writeBytes(ini(folder), kFirstRunFile);
    StoreRun run(folder);
    run.store.formShow();
    run.window.visible = true;
    // Gives NormPos a value that differs from the stored one, so a save that wrote its first keys
    // before failing would change the file.
    run.window.placement.normalPosition = {40, 50, 217, 243};
    // The fake's GetTextProperty now throws std::out_of_range. The rate is the ninth value, so the
    // other eight have been dealt with when the failure comes.
    run.window.texts.at("VatRateEdit").erase("Text"); // the last value cannot be read
    run.store.formCloseQuery();
    EXPECT_EQ(run.reports.size(), 1u);
    EXPECT_FALSE(run.store.saved());
    EXPECT_EQ(readBytes(ini(folder)), kFirstRunFile);
}

TEST(SaveTest, FailedSaveIsReportedAndTriedAgainAtDestruction) {
    TempFolder folder;
    StoreRun run(folder);
    run.store.formShow();
    // Removes the folder itself, not just the file, after the restore has gone through.
    fs::remove_all(folder.path()); // the file can no longer be created
    run.store.formCloseQuery();
    EXPECT_FALSE(run.store.saved());
    run.store.formDestroy();
    // One report comes from the close request and one from destruction, which tries again because
    // the failed save left the flag clear.
    ASSERT_EQ(run.reports.size(), 2u);
    for (const std::string& report : run.reports) {
        // rfind with position 0 matches only at the start of the text. What follows the prefix is
        // left unchecked.
        EXPECT_EQ(report.rfind("Cannot create file \"" + ini(folder).string() + "\". ", 0), 0u)
            << report;
    }
    EXPECT_FALSE(fs::exists(ini(folder)));
}

// A window system that places windows itself (native Wayland): the window is neither moved nor
// given a state, and a run leaves every placement value as the file held it, however strange the
// place the toolkit reports meanwhile; FormVersion and the rate are saved as always.
struct UnplacedCase {
    const char* name;
    std::optional<std::string> before; // nothing: no settings file
    std::string after;                 // after a run with the rate changed to 7.50
};

void PrintTo(const UnplacedCase& c, std::ostream* out) { *out << c.name; }

// Saved by an X11 run on another screen; minimised and maximised values both present.
const std::string kPlacedOnX11 = mainFrm({
    "FormVersion=0",
    "ShowCmd=2",
    "Flags=0",
    "PixelsPerInch=96",
    "MinMaxPos(1920x1080)=-1,-1,-3,-3",
    "MinMaxPos=-1,-1,-3,-3",
    "NormPos(1920x1080)=100,200,277,393",
    "NormPos=100,200,277,393",
    "VatRateEdit_Text=5",
});

// Placement lines have to come back exactly as they were, even the tagged ones of another screen
// size. The rate changes in place, and FormVersion is added at the end when the file lacks it.
// With no file at all, just those two keys are written, FormVersion first.
const UnplacedCase unplacedCases[] = {
    {"PlacementKeptAsStored", kPlacedOnX11,
     mainFrm({"FormVersion=0", "ShowCmd=2", "Flags=0", "PixelsPerInch=96",
              "MinMaxPos(1920x1080)=-1,-1,-3,-3", "MinMaxPos=-1,-1,-3,-3",
              "NormPos(1920x1080)=100,200,277,393", "NormPos=100,200,277,393",
              "VatRateEdit_Text=7.50"})},
    {"MaximisedKeptAsStored", mainFrm({"ShowCmd=3", "NormPos=100,200", "VatRateEdit_Text=5"}),
     mainFrm({"ShowCmd=3", "NormPos=100,200", "VatRateEdit_Text=7.50", "FormVersion=0"})},
    {"NoPlacementStoredNoneWritten", mainFrm({"VatRateEdit_Text=5"}),
     mainFrm({"VatRateEdit_Text=7.50", "FormVersion=0"})},
    {"NoFile", std::nullopt, mainFrm({"FormVersion=0", "VatRateEdit_Text=7.50"})},
};

class UnplacedTest : public ::testing::TestWithParam<UnplacedCase> {
protected:
    // Shown, the rate changed, and left by `leave` while the toolkit reports the place a
    // Wayland client sees of itself.
    std::string run(bool placementAvailable, void (FormStateStore::*leave)()) {
        // Each call starts from a new folder filled with the row's bytes, so the three runs of a
        // test do not see each other's files.
        TempFolder folder;
        putFile(folder, GetParam().before);
        {
            StoreRun run(folder);
            run.window.placementAvailable = placementAvailable;
            run.store.formShow();
            // These checks hold for the unplaced case alone: nothing about the window may change
            // during the restore, but the rate still comes back, "5" where the row has a file and
            // "0" where it has none.
            if (!placementAvailable) {
                EXPECT_EQ(run.window.placementsApplied, 0);
                EXPECT_EQ(run.window.position, Position::ScreenCenter);
                EXPECT_EQ(run.window.state, State::Normal);
                EXPECT_EQ(run.window.minimizeRequests, 0);
                EXPECT_EQ(run.window.rateText(), GetParam().before ? "5" : "0");
            }
            run.window.visible = true;
            // Set after the restore, so it is what the store would save if it asked the window for
            // its place. It is unlike every position stored in the rows.
            run.window.placement.normalPosition = {-3, -30, 174, 167};
            run.window.rateText() = "7.50";
            (run.store.*leave)();
            EXPECT_TRUE(run.reports.empty());
        }
        return readBytes(ini(folder));
    }
};

TEST_P(UnplacedTest, LeavesThePlacementAsStored) {
    // Both ways of leaving must give the same file, since each of them can be the one that saves.
    EXPECT_EQ(run(false, &FormStateStore::formCloseQuery), GetParam().after);
    EXPECT_EQ(run(false, &FormStateStore::formDestroy), GetParam().after);
    // The same run where placement is available writes the reported place: the file above
    // would show it.
    EXPECT_NE(run(true, &FormStateStore::formDestroy).find("NormPos=-3,-30,174,167\r\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnplacedTest, ::testing::ValuesIn(unplacedCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct StoredPropCase {
    const char* name;
    std::vector<std::string> entries;
    // The keys expected for the entries that resolve, in entry order. An entry that does not
    // resolve leaves no gap: "GrossEdit.Text", "x", "VatRateEdit.Text" gives two keys.
    std::vector<std::string> keys;
};

void PrintTo(const StoredPropCase& c, std::ostream* out) { *out << c.name; }

class StoredPropTest : public ::testing::TestWithParam<StoredPropCase> {};

TEST_P(StoredPropTest, ResolvesByNameWithoutRegardToCase) {
    FakeStoredWindow window;
    TempFolder folder;
    SettingsFile storage(folder.path());
    // Names are resolved by the constructor, so no window event is needed before the keys are
    // asked for. With no event there is nothing to report, hence the null callback.
    FormStateStore store(storage, window, "MainFrm\\", GetParam().entries, nullptr);
    EXPECT_EQ(store.storedPropertyKeys(), GetParam().keys);
}

// Blanks around both parts are dropped, and the key takes the window's own spelling, with an
// underscore for the dot: "  vatrateedit .  TEXT " becomes VatRateEdit_Text. Only the first dot
// splits, so "VatRateEdit.Text.x" looks for a property "Text.x" and finds none.
const StoredPropCase storedPropCases[] = {
    {"Designed", {"VatRateEdit.Text"}, {"VatRateEdit_Text"}},
    {"BlanksAndCase", {"  vatrateedit .  TEXT "}, {"VatRateEdit_Text"}},
    {"SplitAtFirstDot", {"VatRateEdit.Text.x"}, {}},
    {"NoDot", {"VatRateEdit"}, {}},
    {"EmptyComponent", {" .Text"}, {}},
    {"EmptyProperty", {"VatRateEdit. "}, {}},
    {"NoSuchComponent", {"RateEdit.Text"}, {}},
    {"NoSuchProperty", {"Panel1.Text"}, {}},
    {"OrderKept",
     {"GrossEdit.Text", "x", "VatRateEdit.Text"},
     {"GrossEdit_Text", "VatRateEdit_Text"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoredPropTest, ::testing::ValuesIn(storedPropCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StoragePathTest, GetsItsSeparatorAndTheFormName) {
    // A backslash is added unless the path already ends in one or is empty. The form name goes in
    // for the first placeholder only, whatever its case, so a second %FORM_NAME% stays in the path
    // as plain text.
    const std::pair<std::string, std::string> rows[] = {
        {"MainFrm\\", "MainFrm\\"},
        {"MainFrm", "MainFrm\\"},
        {"", ""},
        {"%form_name%\\State", "MainForm\\State\\"},
        {"A%FORM_NAME%%FORM_NAME%", "AMainForm%FORM_NAME%\\"},
    };
    for (const auto& [configured, expected] : rows) {
        FakeStoredWindow window;
        TempFolder folder;
        SettingsFile storage(folder.path());
        FormStateStore store(storage, window, configured, {}, nullptr);
        EXPECT_EQ(store.storagePath(), expected) << configured;
    }
}

TEST(PositionTextTest, WordsAndIntegers) {
    EXPECT_EQ(positionText(-1, -1, -3, -3), "-1,-1,-3,-3");
    // The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int,
    // so the plain literal would take a wider type.
    EXPECT_EQ(positionText(0, 2147483647, -2147483647 - 1, 10), "0,2147483647,-2147483648,10");

    struct Row {
        const char* text;
        int index;
        const char* word;
    };
    // Words are counted from 1, and both blanks and commas separate them. A run of separators
    // counts as one, also at the start, so the second word of " ,1 ,, 2" is "2". An index past the
    // last word gives an empty text.
    const Row words[] = {
        {"1,2,3,4", 4, "4"}, {" ,1 ,, 2", 2, "2"}, {"1,2", 3, ""}, {"", 1, ""}, {"a b", 2, "b"},
    };
    for (const Row& row : words) {
        EXPECT_EQ(positionWord(row.text, row.index), row.word) << row.text << " #" << row.index;
    }

    // The sign stands before the hex prefix, so "-$10" is -16. The whole text must be a number:
    // "12x", "1.5" and a bare prefix give nothing. Values outside 32 bits are refused rather than
    // wrapped, so "$80000000" does not turn into the smallest negative number.
    const std::pair<const char*, std::optional<std::int32_t>> ints[] = {
        {"12", 12},
        {"-12", -12},
        {"+7", 7},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"$80000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"12x", std::nullopt},
        {"1.5", std::nullopt},
        {"0x", std::nullopt},
    };
    for (const auto& [text, value] : ints) {
        EXPECT_EQ(integerFromText(text), value) << text;
    }
}

} // namespace
} // namespace dorvane
