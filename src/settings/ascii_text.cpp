/*
 * Trims byte texts to views into the caller's storage, which must outlive them, and folds ASCII
 * case byte by byte.
 */
#include "ascii_text.h"

#include <algorithm>

namespace dorvane {

namespace {

// Uncast, bytes above 127 would be negative where char is signed and pass as blanks.
bool isControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

} // namespace

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view trimControlAndBlank(std::string_view text) {
    const auto begin = std::find_if_not(text.begin(), text.end(), isControlOrBlank);
    // Stopping at `begin` makes a text of nothing but blanks an empty view, not a reversed range.
    const auto end =
        std::find_if_not(text.rbegin(), std::string_view::reverse_iterator(begin), isControlOrBlank)
            .base();
    return std::string_view(begin, end);
}

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return upperAscii(c); });
    return result;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Passing both ends makes texts of different lengths unequal, with no read past the end of
    // `b`.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upperAscii(x) == upperAscii(y); });
}

} // namespace dorvane
