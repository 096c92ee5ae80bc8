#pragma once

#include "ascii_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// One section as the file holds it: its name and its lines in file order. A line normally reads
// key "=" value; a line without "=" is kept as it stands but is never found as a key.
struct IniSection {
    std::string name;
    std::vector<std::string> lines;

    bool operator==(const IniSection&) const = default;
};

// The in-memory copy of the settings file: an ordered list of sections, duplicates kept apart.
// Plain text handling only; it never touches the file system and never throws except bad_alloc.
class IniCopy {
public:
    // Reads INI text: lines end at CR LF, CR or LF; codes 0 to 32 are trimmed off both ends; empty
    // lines, ";" comments and lines before the first "[...]" header are dropped; "key = value"
    // becomes "key=value". A UTF-8 byte-order mark at the very start is skipped.
    static IniCopy fromText(std::string_view text);

    // The file's bytes: "[name]", the lines, one empty line, per section; CR LF after every line.
    // An empty copy gives an empty text.
    std::string toText() const;

    // The value after the first "=" of the last line whose key matches `key` (letter case
    // ignored) in the last section named `section` (likewise), or nothing when either is absent.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // True when some section named `section` (letter case ignored) holds at least one line.
    bool hasLines(std::string_view section) const;

    // Replaces the found line in place, or appends "key=value" to the found section, or appends a
    // new section holding that line. An existing section keeps the spelling the file gave it.
    void put(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<IniSection>& sections() const { return m_sections; }
    bool operator==(const IniCopy&) const = default;

private:
    IniSection* findSection(std::string_view section);
    const IniSection* findSection(std::string_view section) const;

    std::vector<IniSection> m_sections;
};

} // namespace dorvane
