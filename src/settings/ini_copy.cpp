#include "ini_copy.h"

#include <algorithm>
#include <utility>

namespace dorvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Editors that save UTF-8 may put this mark first; read as text it would hide the first header
// and the next save would drop that whole section.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The key part of a stored line, or nothing for a line without "=".
std::optional<std::string_view> keyOfLine(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, eq);
}

// The last line of `section` whose key matches `key`, or nullptr.
template<class Section> auto findLine(Section& section, std::string_view key) {
    const auto found = std::find_if(section.lines.rbegin(), section.lines.rend(), [&](auto& line) {
        const auto lineKey = keyOfLine(line);
        return lineKey && equalsIgnoringCase(*lineKey, key);
    });
    return found == section.lines.rend() ? nullptr : &*found;
}

// A stored line: "key=value" with both parts trimmed, or the line as it stands without "=".
std::string storedLine(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::string(line);
    std::string stored(trimControlAndBlank(line.substr(0, eq)));
    stored += '=';
    stored += trimControlAndBlank(line.substr(eq + 1));
    return stored;
}

} // namespace

IniCopy IniCopy::fromText(std::string_view text) {
    IniCopy copy;
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    while (!text.empty()) {
        const auto stop = text.find_first_of("\r\n");
        const auto line = trimControlAndBlank(text.substr(0, stop));
        if (stop == std::string_view::npos)
            text = {};
        else
            text.remove_prefix(stop + (text.substr(stop).starts_with(kLineEnd) ? 2 : 1));

        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            copy.m_sections.push_back(
                {std::string(trimBlanks(line.substr(1, line.size() - 2))), {}});
        else if (!copy.m_sections.empty())
            copy.m_sections.back().lines.push_back(storedLine(line));
    }
    return copy;
}

std::string IniCopy::toText() const {
    std::string text;
    for (const auto& section : m_sections) {
        text += '[';
        text += section.name;
        text += ']';
        text += kLineEnd;
        for (const auto& line : section.lines) {
            text += line;
            text += kLineEnd;
        }
        text += kLineEnd;
    }
    return text;
}

const IniSection* IniCopy::findSection(std::string_view section) const {
    const auto found = std::find_if(m_sections.rbegin(), m_sections.rend(), [&](const auto& s) {
        return equalsIgnoringCase(s.name, section);
    });
    return found == m_sections.rend() ? nullptr : &*found;
}

IniSection* IniCopy::findSection(std::string_view section) {
    return const_cast<IniSection*>(std::as_const(*this).findSection(section));
}

std::optional<std::string> IniCopy::find(std::string_view section, std::string_view key) const {
    const auto* found = findSection(section);
    const std::string* line = found ? findLine(*found, key) : nullptr;
    if (!line)
        return std::nullopt;
    return line->substr(line->find('=') + 1);
}

bool IniCopy::hasLines(std::string_view section) const {
    return std::any_of(m_sections.begin(), m_sections.end(), [&](const auto& s) {
        return !s.lines.empty() && equalsIgnoringCase(s.name, section);
    });
}

void IniCopy::put(std::string_view section, std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    auto* found = findSection(section);
    if (!found) {
        m_sections.push_back({std::string(section), {std::move(line)}});
        return;
    }
    if (std::string* existing = findLine(*found, key))
        *existing = std::move(line);
    else
        found->lines.push_back(std::move(line));
}

} // namespace dorvane
