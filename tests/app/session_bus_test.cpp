// When the program keeps libdbus from autolaunching a session bus: only where libdbus itself
// would find none without autolaunching.
#include "session_bus.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using dorvane::keepSessionBusFromAutolaunching;
using dorvane::sessionBusFoundWithoutAutolaunch;

// A runtime folder of its own for each test, removed afterwards.
class SessionBusTest : public testing::Test {
protected:
    // A listening-capable Unix socket bound at runtime/bus.
    void makeBusSocket() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = busPath();
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
        ASSERT_EQ(bound, 0);
    }
    std::string busPath() const { return (m_runtime.path() / "bus").string(); }
    const char* runtime() const { return m_runtime.path().c_str(); }

    dorvane::testing::TempFolder m_runtime;
};

TEST_F(SessionBusTest, AnAddressIsABus) {
    EXPECT_TRUE(sessionBusFoundWithoutAutolaunch("unix:path=/run/user/1000/bus", nullptr));
    // Even one that does not work: libdbus reports the failure, it does not autolaunch.
    EXPECT_TRUE(sessionBusFoundWithoutAutolaunch("unix:path=/nonexistent", runtime()));
}

TEST_F(SessionBusTest, NoAddressAndNoUserBusIsNone) {
    EXPECT_FALSE(sessionBusFoundWithoutAutolaunch(nullptr, nullptr));
    EXPECT_FALSE(sessionBusFoundWithoutAutolaunch(nullptr, ""));
    EXPECT_FALSE(sessionBusFoundWithoutAutolaunch(nullptr, runtime()));
    // libdbus autolaunches for an empty address too.
    EXPECT_FALSE(sessionBusFoundWithoutAutolaunch("", runtime()));
}

TEST_F(SessionBusTest, UserBusSocketIsABus) {
    makeBusSocket();
    EXPECT_TRUE(sessionBusFoundWithoutAutolaunch(nullptr, runtime()));
    EXPECT_TRUE(sessionBusFoundWithoutAutolaunch("", runtime()));
}

TEST_F(SessionBusTest, UserBusThatLibdbusWouldNotTakeIsNone) {
    // A plain file by that name.
    std::ofstream(busPath()).put('x');
    EXPECT_FALSE(sessionBusFoundWithoutAutolaunch(nullptr, runtime()));
    fs::remove(busPath());
    // A folder.
    fs::create_directory(busPath());
    EXPECT_FALSE(sessionBusFoundWithoutAutolaunch(nullptr, runtime()));
}

TEST_F(SessionBusTest, AnotherUsersSocketIsNone) {
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can give a socket to another user";
    makeBusSocket();
    ASSERT_EQ(::chown(busPath().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(sessionBusFoundWithoutAutolaunch(nullptr, runtime()));
}

TEST_F(SessionBusTest, ALinkToTheSocketCounts) {
    makeBusSocket();
    const fs::path other = m_runtime.path() / "elsewhere";
    fs::create_directory(other);
    fs::create_symlink(busPath(), other / "bus");
    EXPECT_TRUE(sessionBusFoundWithoutAutolaunch(nullptr, other.c_str()));
}

// The environment as the program sets it before the application object exists.
TEST_F(SessionBusTest, SetsARefusedAddressOnlyWhereNoBusIsFound) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime(), 1);
    keepSessionBusFromAutolaunching();
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");

    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    makeBusSocket();
    keepSessionBusFromAutolaunching();
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);

    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=/tmp/dbus-test", 1);
    keepSessionBusFromAutolaunching();
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:abstract=/tmp/dbus-test");
}

} // namespace
