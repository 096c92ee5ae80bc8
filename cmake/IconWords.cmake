# Writes the window icon's pictures as C++ arrays of 32-bit ARGB words, the form the X window
# system's icon property takes, so that the program hands them over without converting them.
#
#   cmake -DICON_DIR=<folder of dorvane-N.rgba> -DSIZES="16;24;32;48" -DOUTPUT=<file> -P IconWords.cmake
#
# Each dorvane-N.rgba holds N x N pixels as R, G, B, A bytes (data/icon-pixels.py writes them
# from the PNGs); each becomes the word 0xAARRGGBB, whatever the byte order of the machine.
set(text "// Written by cmake/IconWords.cmake from data/icons/dorvane-N.rgba; do not edit.\n")
foreach(size IN LISTS SIZES)
    set(file "${ICON_DIR}/dorvane-${size}.rgba")
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR expected "${size} * ${size} * 8")
    if(NOT digits EQUAL expected)
        message(FATAL_ERROR "${file}: ${digits} hex digits, expected ${expected} (${size}x${size} RGBA)")
    endif()
    # One line per row of pixels.
    math(EXPR row_digits "${size} * 8")
    set(rows "")
    math(EXPR last_row "${size} - 1")
    foreach(row RANGE ${last_row})
        math(EXPR start "${row} * ${row_digits}")
        string(SUBSTRING "${hex}" ${start} ${row_digits} row_hex)
        string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\1\\2\\3u, " words "${row_hex}")
        string(APPEND rows "    ${words}\n")
    endforeach()
    string(APPEND text "constexpr std::uint32_t kIconPixels${size}[] = {\n${rows}};\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
