# Cross-build of the plain C++ logic with Debian's cross compiler for DORVANE_CROSS_PROCESSOR,
# linked statically so that it runs without the target's libraries: natively where the processor
# runs it (i686 on x86-64), otherwise under the emulator given in DORVANE_CROSS_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${DORVANE_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${DORVANE_CROSS_PROCESSOR}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${DORVANE_CROSS_PROCESSOR}-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${DORVANE_CROSS_PROCESSOR}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
if(DORVANE_CROSS_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DORVANE_CROSS_EMULATOR})
endif()
