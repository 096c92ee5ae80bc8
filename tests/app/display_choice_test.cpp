/*
 * Checks chooseDisplay, which turns three environment values into a platform list and two
 * messages, and displayEnvironment, which reads those values from the process. Each row of the
 * case table goes through one parameterised test that compares all three fields of the result. A
 * separate test sets the real variables and hands what displayEnvironment returns on to
 * chooseDisplay, so the two are also checked together.
 */
#include "display_choice.h"

#include <gtest/gtest.h>

namespace dorvane {
namespace {

struct DisplayCase {
    const char* name;
    DisplayEnvironment environment;
    std::string platform;
    std::string noDisplayLine;
    std::string failureLine;
};

// GoogleTest finds this overload when it prints a parameter, so a failing case is reported by its
// name instead of as raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

const std::string NoDisplay =
    "dorvane: no display to open: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set";

// The inner braces give QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY in that order, with {} for an
// unset one.
const DisplayCase displayCases[] = {
    {"XOnly", {{}, ":1", {}}, "xcb", "", "dorvane: cannot open the X display \":1\" (DISPLAY)"},
    // A Wayland session with XWayland: X first, so that the window can place itself.
    {"WaylandSessionWithXWayland",
     {{}, ":0", "wayland-0"},
     "xcb;wayland",
     "",
     "dorvane: cannot open the X display \":0\" (DISPLAY) nor the Wayland display \"wayland-0\" "
     "(WAYLAND_DISPLAY)"},
    {"WaylandOnly",
     {{}, {}, "wayland-1"},
     "wayland",
     "",
     "dorvane: cannot open the Wayland display \"wayland-1\" (WAYLAND_DISPLAY)"},
    {"NeitherSet", {{}, {}, {}}, "", NoDisplay, ""},
    {"UsersPlatformHonoured",
     {"wayland", ":0", "wayland-0"},
     "",
     "",
     "dorvane: cannot start on the platform \"wayland\" set in QT_QPA_PLATFORM"},
    // offscreen needs no display: the user's choice goes before the missing display.
    {"UsersPlatformWithoutDisplay",
     {"offscreen", {}, {}},
     "",
     "",
     "dorvane: cannot start on the platform \"offscreen\" set in QT_QPA_PLATFORM"},
};

class DisplayChoiceTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayChoiceTest, ChoosesThePlatformAndTheLines) {
    const DisplayCase& c = GetParam();
    const DisplayChoice choice = chooseDisplay(c.environment);
    EXPECT_EQ(choice.platform, c.platform);
    EXPECT_EQ(choice.noDisplayLine, c.noDisplayLine);
    EXPECT_EQ(choice.failureLine, c.failureLine);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayChoiceTest, ::testing::ValuesIn(displayCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Set but empty is what a shell's "DISPLAY= dorvane" gives: no X server to try.
TEST(DisplayEnvironmentTest, EmptyValuesCountAsUnset) {
    setenv("QT_QPA_PLATFORM", "", 1);
    setenv("DISPLAY", "", 1);
    setenv("WAYLAND_DISPLAY", "wayland-2", 1);
    const DisplayEnvironment environment = displayEnvironment();
    EXPECT_FALSE(environment.qpaPlatform);
    EXPECT_FALSE(environment.display);
    EXPECT_EQ(environment.waylandDisplay, "wayland-2");
    EXPECT_EQ(chooseDisplay(environment).platform, "wayland");
}

} // namespace
} // namespace dorvane
