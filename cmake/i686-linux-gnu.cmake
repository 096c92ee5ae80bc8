# 32-bit x86, whose compiler has no 128-bit integer and whose long double is the x87's: runs
# natively on x86-64.
set(DORVANE_CROSS_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
