#pragma once

namespace dorvane {

// Whether libdbus finds a session bus without autolaunching one: a non-empty bus address, or a
// socket owned by this user at $XDG_RUNTIME_DIR/bus (libdbus's own test). `address` and
// `runtimeDir` are the values of DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR, null when unset.
// Never fails; a path that cannot be examined counts as no bus.
bool sessionBusFoundWithoutAutolaunch(const char* address, const char* runtimeDir);

// Call before the application object exists. Where no session bus is found without
// autolaunching, sets DBUS_SESSION_BUS_ADDRESS to an address that libdbus refuses at once, so that
// no start spawns dbus-launch or leaves a dbus-daemon running until the display closes (all for
// Qt's accessibility bridge, which finds no accessibility bus there). A session with a bus is left
// exactly as it is.
void keepSessionBusFromAutolaunching();

} // namespace dorvane
