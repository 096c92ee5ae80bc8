#include "settings_file.h"

#include "file_io.h"
#include "private_folder.h"
#include "trusted_path.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace dorvane {

namespace {

constexpr char kPathSeparator = '\\';
constexpr std::string_view kDefaultExtension = ".ini";
// The first word is the one written; reading accepts each word of the list.
constexpr std::string_view kTrueWords = "TRUE, YES, Y";
constexpr std::string_view kFalseWords = "FALSE, NO, N";

// The name part of a configured file name: what follows its last folder separator or drive colon.
std::string namePart(std::string_view fileName) {
    // The dot is looked for after the cut, so one in a folder name does not count: "conf.d\app"
    // gives "app.ini".
    const auto cut = fileName.find_last_of("\\:/");
    std::string name(cut == std::string_view::npos ? fileName : fileName.substr(cut + 1));
    if (name.find('.') == std::string::npos)
        name += kDefaultExtension;
    return name;
}

// The system's text for `error` without its trailing blanks, control characters and full stops,
// so that it ends a sentence of ours cleanly.
std::string systemText(int error) {
    std::string text = std::strerror(error);
    // Without the cast, bytes above 127 of a translated message would be negative where char is
    // signed and be stripped as if they were blanks.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
        text.pop_back();
    return text;
}

std::runtime_error fileError(std::string_view what, const std::filesystem::path& file,
                             std::string_view reason) {
    return std::runtime_error(std::string(what) + " \"" + file.string() + "\". " +
                              std::string(reason));
}

std::runtime_error fileError(std::string_view what, const std::filesystem::path& file, int error) {
    return fileError(what, file, systemText(error));
}

// The words of a list such as "TRUE, YES, Y": separated by commas, blanks or both.
bool isWordOf(std::string_view text, std::string_view words) {
    // Whole words are compared, letter case ignored: "yes" matches "TRUE, YES, Y" but "YE" does
    // not.
    std::size_t pos = 0;
    while (pos < words.size()) {
        const auto start = words.find_first_not_of(", ", pos);
        if (start == std::string_view::npos)
            break;
        const auto stop = words.find_first_of(", ", start);
        const auto word = words.substr(start, stop == std::string_view::npos ? stop : stop - start);
        if (equalsIgnoringCase(text, word))
            return true;
        pos = stop == std::string_view::npos ? words.size() : stop;
    }
    return false;
}

// The word written for a list: the text before its first comma, without blanks around it.
std::string_view firstWord(std::string_view words) {
    const auto word = words.substr(0, words.find(','));
    const auto first = word.find_first_not_of(' ');
    return first == std::string_view::npos
               ? std::string_view()
               : word.substr(first, word.find_last_not_of(' ') + 1 - first);
}

// Gives -1 for a character that is no digit of `base`: 'a' is worth 10, which is a digit in base
// 16 but not in base 10.
int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// A value that is present but blank counts as 0; callers use their default only when the key is
// absent.
std::int32_t integerOrThrow(std::string_view stored) {
    const auto text = trimControlAndBlank(stored);
    if (text.empty())
        return 0;
    if (const auto value = integerFromText(text))
        return *value;
    throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
}

// The non-empty segments of a storage path.
std::vector<std::string_view> segmentsOf(std::string_view path) {
    // Empty segments vanish, so "\A\\B\" gives "A" and "B". The results view `path`, which must
    // outlive them.
    std::vector<std::string_view> segments;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        auto stop = path.find(kPathSeparator, pos);
        if (stop == std::string_view::npos)
            stop = path.size();
        if (stop > pos)
            segments.push_back(path.substr(pos, stop - pos));
        pos = stop + 1;
    }
    return segments;
}

std::string joined(const std::vector<std::string_view>& segments) {
    std::string text;
    for (const auto segment : segments) {
        if (!text.empty())
            text += kPathSeparator;
        text += segment;
    }
    return text;
}

struct Location {
    std::string section;
    std::string key;
};

// "MainFrm\Sub\Left" is key "Left" in section "MainFrm\Sub"; "Left" alone is looked for in the
// default section.
Location locate(std::string_view path, const std::string& defaultSection) {
    auto segments = segmentsOf(path);
    Location location;
    if (!segments.empty()) {
        location.key = segments.back();
        segments.pop_back();
    }
    location.section = segments.empty() ? defaultSection : joined(segments);
    return location;
}

} // namespace

// The sign comes before the base prefix: "-$10" is -16, while "$-10" is refused because '-' is no
// digit. A sign or prefix without digits gives nothing.
std::optional<std::int32_t> integerFromText(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    // The magnitude may reach 2^31 for the most negative value; stop as soon as it passes that.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // The magnitude is at most 2^31 before this step, so times 16 plus a digit still fits in
        // 64 bits.
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    // "-2147483648" is accepted, but "2147483648" is one more than the largest positive value.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

SettingsFile::SettingsFile(std::filesystem::path programFolder, std::string_view fileName,
                           std::string defaultSection)
    : m_fileName(std::move(programFolder) / namePart(fileName))
    , m_defaultSection(std::move(defaultSection)) {
    try {
        Read();
    } catch (...) {
        // No caller to tell yet; the next operation reads again and reports what it meets.
    }
    fileio::removeLeftoverTemps(m_fileName);
}

// The failure text that Close returns is lost here; a caller who wants to show it must call Close
// first, after which this call does nothing.
SettingsFile::~SettingsFile() { Close(); }

std::optional<std::string> SettingsReading::find(std::string_view path) const {
    const auto [section, key] = locate(path, m_defaultSection);
    return m_copy.find(section, key);
}

std::string SettingsReading::ReadText(std::string_view path, std::string_view defaultText) const {
    const auto value = find(path);
    return value ? std::string(trimControlAndBlank(*value)) : std::string(defaultText);
}

std::int32_t SettingsReading::ReadInt(std::string_view path, std::int32_t defaultValue) const {
    const auto value = find(path);
    return value ? integerOrThrow(*value) : defaultValue;
}

bool SettingsReading::ReadBool(std::string_view path, bool defaultValue) const {
    const auto value = find(path);
    if (!value)
        return defaultValue;
    const auto text = trimControlAndBlank(*value);
    if (isWordOf(text, kTrueWords))
        return true;
    if (isWordOf(text, kFalseWords))
        return false;
    return integerOrThrow(text) != 0;
}

bool SettingsReading::HasValue(std::string_view path) const { return find(path).has_value(); }

bool SettingsReading::HasSection(std::string_view path) const {
    // The whole path names the section here: no segment is taken as a key.
    return m_copy.hasLines(joined(segmentsOf(path)));
}

// Only queues the value; the file is untouched until SettingsFile::Write takes the whole batch.
void SettingsChanges::WriteText(std::string_view path, std::string_view text) {
    m_values.emplace_back(path, text);
}

void SettingsChanges::WriteInt(std::string_view path, std::int32_t value) {
    m_values.emplace_back(path, std::to_string(value));
}

void SettingsChanges::WriteBool(std::string_view path, bool value) {
    m_values.emplace_back(path, firstWord(value ? kTrueWords : kFalseWords));
}

std::string SettingsFile::readFile() {
    fileio::FileContents contents;
    if (const int error = fileio::readWholeFile(m_fileName, contents)) {
        m_copyIsFromFile = false;
        throw fileError("Cannot open file", m_fileName, error);
    }
    m_readOnly = contents.readOnly;
    m_copy = {}; // the old copy goes first: a copy of a huge file takes several times its size
    m_copy = IniCopy::fromText(contents.bytes);
    m_copyIsFromFile = true;
    return std::move(contents.bytes);
}

void SettingsFile::writeFile(const std::string& text) {
    if (m_createsFolder) {
        if (const int error = fileio::createPrivateFolder(m_fileName.parent_path()))
            throw fileError("Cannot create file", m_fileName, error);
    }
    // Checked once the folder exists, so that one made by someone else is seen.
    std::string untrusted;
    if (const int error = fileio::findUntrustedStep(m_fileName, untrusted))
        throw fileError("Cannot create file", m_fileName, error);
    if (!untrusted.empty())
        throw fileError("Cannot create file", m_fileName, untrusted);
    if (const int error = fileio::replaceFileContents(m_fileName, text))
        throw fileError("Cannot create file", m_fileName, error);
    m_copyIsFileText = true;
}

SettingsReading SettingsFile::Read() {
    const std::string bytes = readFile();
    m_copyIsFileText = m_copy.toText() == bytes;
    return SettingsReading(m_copy, m_defaultSection);
}

void SettingsFile::Write(const SettingsChanges& changes) {
    if (m_readOnly)
        return;
    const std::string bytes = readFile();
    for (const auto& [path, text] : changes.values()) {
        const auto [section, key] = locate(path, m_defaultSection);
        m_copy.put(section, key, text);
    }
    const std::string text = m_copy.toText();
    // Values that change none of the file's bytes leave it alone, which spares the two syncs of
    // a replacement on most exits.
    m_copyIsFileText = text == bytes;
    if (!m_copyIsFileText && !m_readOnly)
        writeFile(text);
}

std::string SettingsFile::Close() {
    if (m_closed)
        return {};
    m_closed = true;
    // A copy that failed to come from the file would overwrite it with nothing.
    if (m_readOnly || !m_copyIsFromFile || m_copyIsFileText)
        return {};
    try {
        writeFile(m_copy.toText());
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Cannot create file \"" + m_fileName.string() + "\".";
    }
    return {};
}

} // namespace dorvane
