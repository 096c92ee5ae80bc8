#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

// A locale's text, given as bytes in the character set `codeset` that nl_langinfo names for its
// category ("UTF-8", "ISO-8859-1", "KOI8-R", ...), as UTF-16. Returns nullopt for bytes that are
// not valid in that set, and for a set the C library cannot convert from. Plain ASCII passes as
// it is, as it does in every character set a locale may use.
std::optional<std::u16string> textFromCodeset(std::string_view bytes, const char* codeset);

} // namespace dorvane
