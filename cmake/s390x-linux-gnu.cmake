# IBM Z, big-endian, whose long double has 113 bits: run under qemu.
set(DORVANE_CROSS_PROCESSOR s390x)
set(DORVANE_CROSS_EMULATOR qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
