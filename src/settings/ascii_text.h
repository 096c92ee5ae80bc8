#pragma once

#include <string>
#include <string_view>

// Trimming and letter-case rules for the 8-bit texts of the settings file and the stored names.
// The texts are in no known character set, so only ASCII letters change case, whatever the locale.
namespace dorvane {

// Removes blanks (code 32 only) from both ends of `text`.
std::string_view trimBlanks(std::string_view text);

// Removes the characters of codes 0 to 32 from both ends of `text`.
std::string_view trimControlAndBlank(std::string_view text);

// `c` with an ASCII lower-case letter made upper-case; any other byte as it is.
char upperAscii(char c);

// `text` with its ASCII letters upper-cased.
std::string upperAscii(std::string_view text);

// Compares two texts with ASCII letters upper-cased; bytes above 127 compare as they are.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace dorvane
