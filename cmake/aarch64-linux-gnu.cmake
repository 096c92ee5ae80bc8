# 64-bit ARM, little-endian, whose long double has 113 bits: run under qemu.
set(DORVANE_CROSS_PROCESSOR aarch64)
set(DORVANE_CROSS_EMULATOR qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
