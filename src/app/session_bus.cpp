#include "session_bus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane {

namespace {
// Not a transport libdbus knows: connecting fails at once, without a process or a socket.
constexpr const char* kRefusedBusAddress = "disabled:";
} // namespace

bool sessionBusFoundWithoutAutolaunch(const char* address, const char* runtimeDir) {
    // libdbus autolaunches for an empty address as for a missing one.
    if (address != nullptr && *address != '\0')
        return true;
    if (runtimeDir == nullptr || *runtimeDir == '\0')
        return false;
    const std::string userBus = std::string(runtimeDir) + "/bus";
    struct stat status {};
    // stat, not lstat, and the owner test: libdbus takes the path the same way.
    return ::stat(userBus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::getuid();
}

void keepSessionBusFromAutolaunching() {
    if (!sessionBusFoundWithoutAutolaunch(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                          std::getenv("XDG_RUNTIME_DIR")))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", kRefusedBusAddress, 1);
}

} // namespace dorvane
