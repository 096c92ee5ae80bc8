#include "ini_copy.h"

#include <algorithm>
#include <memory>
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

// Index of the last line of `section` whose key matches `key`, or -1.
std::ptrdiff_t findLine(const IniSection& section, std::string_view key) {
    for (auto i = static_cast<std::ptrdiff_t>(section.lines.size()) - 1; i >= 0; --i) {
        const auto lineKey = keyOfLine(section.lines[static_cast<std::size_t>(i)]);
        if (lineKey && equalsIgnoringCase(*lineKey, key))
            return i;
    }
    return -1;
}

// Hands `visit` the file's text piece by piece, in order, while it returns true; true when every
// piece was handed. toText writes the pieces and hasText compares them, so that the file's
// format is written down here alone.
template<class Visit> bool visitPieces(const std::vector<IniSection>& sections, Visit visit) {
    for (const auto& section : sections) {
        if (!visit("[") || !visit(section.name) || !visit("]") || !visit(kLineEnd))
            return false;
        for (const auto line : section.lines)
            if (!visit(line) || !visit(kLineEnd))
                return false;
        if (!visit(kLineEnd))
            return false;
    }
    return true;
}

// Room for the sections of a text, or the lines of a section, when `have` of them came in the
// first `read` of the `size` bytes they may take, each taking `smallest` bytes at least. A file
// of a million lines would otherwise grow its list twenty times over, moving every entry each
// time and touching twice its memory. Once enough of the text shows how densely it holds them,
// the rest is taken to hold them alike, with a tenth more room; never more than the rest could
// hold, never less than half as many again.
std::size_t expectedCount(std::size_t have, std::size_t read, std::size_t size,
                          std::size_t smallest) {
    constexpr std::size_t kSample = 1024;
    if (have < kSample || read == 0 || read >= size)
        return std::max<std::size_t>(2 * have, 8);
    const double density = static_cast<double>(have) / static_cast<double>(read);
    const auto expected = static_cast<std::size_t>(density * static_cast<double>(size) * 1.1);
    const std::size_t atMost = have + (size - read) / smallest + 1;
    const std::size_t atLeast = std::min(have + have / 2 + 1, atMost);
    return std::clamp(expected, atLeast, atMost);
}

// Adds `entry` to `list`, which takes the bytes of `text` from `from` on and has come to `read`.
template<class T>
void addSized(std::vector<T>& list, T entry, std::size_t from, std::size_t read, std::size_t size,
              std::size_t smallest) {
    if (list.size() == list.capacity())
        list.reserve(expectedCount(list.size(), read - from, size - from, smallest));
    list.push_back(std::move(entry));
}

// The fewest bytes a section ("[]" and a line end) and a line (one character and a line end) take.
constexpr std::size_t kSmallestSection = 3;
constexpr std::size_t kSmallestLine = 2;

} // namespace

IniCopy IniCopy::fromText(std::string_view text) {
    return fromText(std::make_shared<const std::string>(text));
}

IniCopy IniCopy::fromText(std::shared_ptr<const std::string> source) {
    IniCopy copy;
    std::string_view text = *source;
    copy.m_texts.push_back(std::move(source));
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    // Lines written "key = value" are kept as "key=value" in one text of their own, made at the
    // first such line with room for all that can follow (none is longer than the line it comes
    // from), so that it never moves under the views of the lines before.
    std::string* normalised = nullptr;
    std::size_t pos = 0;
    std::size_t sectionStart = 0; // where the lines of the last section began
    while (pos < text.size()) {
        // Not find_first_of: it looks each byte up in the set of two, slow on megabytes.
        const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(),
                                      [](char c) { return c == '\r' || c == '\n'; });
        const auto stop = end == text.end() ? std::string_view::npos
                                            : static_cast<std::size_t>(end - text.begin());
        const auto rawLine = text.substr(pos, stop == std::string_view::npos ? stop : stop - pos);
        const std::size_t rest = text.size() - pos;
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
            addSized(copy.m_sections, IniSection{trimBlanks(line.substr(1, line.size() - 2)), {}},
                     0, pos, text.size(), kSmallestSection);
            sectionStart = pos;
            continue;
        }
        if (copy.m_sections.empty())
            continue;
        auto& lines = copy.m_sections.back().lines;
        const auto addLine = [&](std::string_view added) {
            addSized(lines, added, sectionStart, pos, text.size(), kSmallestLine);
        };
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            addLine(line);
            continue;
        }
        const auto key = trimControlAndBlank(line.substr(0, eq));
        const auto value = trimControlAndBlank(line.substr(eq + 1));
        if (key.size() == eq && value.size() == line.size() - eq - 1) {
            addLine(line);
            continue;
        }
        if (!normalised) {
            auto buffer = std::make_shared<std::string>();
            buffer->reserve(rest);
            normalised = buffer.get();
            copy.m_texts.push_back(std::move(buffer));
        }
        const std::size_t start = normalised->size();
        *normalised += key;
        *normalised += '=';
        *normalised += value;
        addLine(std::string_view(*normalised).substr(start));
    }
    return copy;
}

std::string IniCopy::toText() const {
    std::size_t size = 0;
    visitPieces(m_sections, [&size](std::string_view piece) {
        size += piece.size();
        return true;
    });
    std::string text;
    text.reserve(size);
    visitPieces(m_sections, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

bool IniCopy::hasText(std::string_view text) const {
    const bool whole = visitPieces(m_sections, [&text](std::string_view piece) {
        if (!text.starts_with(piece))
            return false;
        text.remove_prefix(piece.size());
        return true;
    });
    return whole && text.empty();
}

std::string_view IniCopy::keep(std::string text) {
    auto kept = std::make_shared<const std::string>(std::move(text));
    const std::string_view view = *kept;
    m_texts.push_back(std::move(kept));
    return view;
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
    const auto line = found->lines[static_cast<std::size_t>(index)];
    return std::string(line.substr(line.find('=') + 1));
}

bool IniCopy::hasLines(std::string_view section) const {
    return std::any_of(m_sections.begin(), m_sections.end(), [&](const auto& s) {
        return !s.lines.empty() && equalsIgnoringCase(s.name, section);
    });
}

void IniCopy::put(std::string_view section, std::string_view key, std::string_view value) {
    std::string text(key);
    text += '=';
    text += value;
    const auto line = keep(std::move(text));

    auto* found = findSection(section);
    if (!found) {
        m_sections.push_back({keep(std::string(section)), {line}});
        return;
    }
    const auto index = findLine(*found, key);
    if (index < 0)
        found->lines.push_back(line);
    else
        found->lines[static_cast<std::size_t>(index)] = line;
}

} // namespace dorvane
