#include "ini_copy.h"

#include <algorithm>
#include <utility>

namespace dorvane {

namespace {

constexpr std::string_view lineEnd = "\r\n";
// Editors that save UTF-8 may put this mark first; read as text it would hide the first header
// and the next save would drop that whole section.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The key part of a stored line, or nothing for a line without "=".
std::optional<std::string_view> keyOfLine(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, eq);
}

// Index of the last line of `section` whose key matches `key`, or -1.
std::ptrdiff_t findLine(const IniSection& section, std::string_view key) {
    for (auto i = static_cast<std::ptrdiff_t>(section.lines.size()) - 1; i >= 0; --i) {
        const auto lineKey = keyOfLine(section.lines[static_cast<std::size_t>(i)]);
        if (lineKey && equalsIgnoringCase(*lineKey, key))
            return i;
    }
    return -1;
}

} // namespace

IniCopy IniCopy::fromText(std::string_view text) {
    IniCopy copy;
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Not find_first_of: it looks each byte up in the set of two, slow on megabytes.
        const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(),
                                      [](char c) { return c == '\r' || c == '\n'; });
        const auto stop = end == text.end() ? std::string_view::npos
                                            : static_cast<std::size_t>(end - text.begin());
        const auto rawLine = text.substr(pos, stop == std::string_view::npos ? stop : stop - pos);
        if (stop == std::string_view::npos)
            pos = text.size();
        else
            pos =
                stop +
                ((text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n') ? 2 : 1);

        const auto line = trimControlAndBlank(rawLine);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            copy.m_sections.push_back(
                {std::string(trimBlanks(line.substr(1, line.size() - 2))), {}});
            continue;
        }
        if (copy.m_sections.empty())
            continue;
        auto& lines = copy.m_sections.back().lines;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            lines.emplace_back(line);
        } else {
            const auto key = trimControlAndBlank(line.substr(0, eq));
            const auto value = trimControlAndBlank(line.substr(eq + 1));
            std::string stored;
            stored.reserve(key.size() + 1 + value.size());
            stored += key;
            stored += '=';
            stored += value;
            lines.push_back(std::move(stored));
        }
    }
    return copy;
}

std::string IniCopy::toText() const {
    std::size_t size = 0;
    for (const auto& section : m_sections) {
        size += section.name.size() + 2 * lineEnd.size() + 2;
        for (const auto& line : section.lines)
            size += line.size() + lineEnd.size();
    }
    std::string text;
    text.reserve(size);
    for (const auto& section : m_sections) {
        text += '[';
        text += section.name;
        text += ']';
        text += lineEnd;
        for (const auto& line : section.lines) {
            text += line;
            text += lineEnd;
        }
        text += lineEnd;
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
    if (!found)
        return std::nullopt;
    const auto index = findLine(*found, key);
    if (index < 0)
        return std::nullopt;
    const auto& line = found->lines[static_cast<std::size_t>(index)];
    return line.substr(line.find('=') + 1);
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
    const auto index = findLine(*found, key);
    if (index < 0)
        found->lines.push_back(std::move(line));
    else
        found->lines[static_cast<std::size_t>(index)] = std::move(line);
}

} // namespace dorvane
