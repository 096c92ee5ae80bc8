#pragma once

#include "ascii_text.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// One section as the file holds it: its name and its lines in file order. A line normally reads
// key "=" value; a line without "=" is kept as it stands but is never found as a key. The name
// and the lines view texts that the IniCopy holding the section keeps alive.
struct IniSection {
    std::string_view name;
    std::vector<std::string_view> lines;

    bool operator==(const IniSection&) const = default;
};

// The in-memory copy of the settings file: an ordered list of sections, duplicates kept apart.
// Plain text handling only; it never touches the file system and never throws except bad_alloc.
//
// A settings file may hold megabytes in millions of lines: the sections and lines view the
// file's bytes, read once and shared, and only lines that differ from the file (put, or written
// "key = value" there) have text of their own. A copy of an IniCopy shares those texts and stays
// valid whatever happens to the original.
class IniCopy {
public:
    // Reads INI text: lines end at CR LF, CR or LF; codes 0 to 32 are trimmed off both ends; empty
    // lines, ";" comments and lines before the first "[...]" header are dropped; "key = value"
    // becomes "key=value". A UTF-8 byte-order mark at the very start is skipped. The first form
    // copies the text, the second keeps it.
    static IniCopy fromText(std::string_view text);
    static IniCopy fromText(std::shared_ptr<const std::string> text);

    // The file's bytes: "[name]", the lines, one empty line, per section; CR LF after every line.
    // An empty copy gives an empty text.
    std::string toText() const;
    // Whether toText() would give exactly `text`, found without building it.
    bool hasText(std::string_view text) const;

    // The value after the first "=" of the last line whose key matches `key` (letter case
    // ignored) in the last section named `section` (likewise), or nothing when either is absent.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // True when some section named `section` (letter case ignored) holds at least one line.
    bool hasLines(std::string_view section) const;

    // Replaces the found line in place, or appends "key=value" to the found section, or appends a
    // new section holding that line. An existing section keeps the spelling the file gave it.
    void put(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<IniSection>& sections() const { return m_sections; }
    // Two copies are equal when they hold the same sections and lines, wherever their text lies.
    bool operator==(const IniCopy& other) const { return m_sections == other.m_sections; }

private:
    IniSection* findSection(std::string_view section);
    const IniSection* findSection(std::string_view section) const;
    // Keeps `text` alive with this copy (and its copies) and returns a view of it.
    std::string_view keep(std::string text);

    // Every text a name or line views: the file's bytes, its normalised lines, the lines put.
    std::vector<std::shared_ptr<const std::string>> m_texts;
    std::vector<IniSection> m_sections;
};

} // namespace dorvane
