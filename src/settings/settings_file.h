#pragma once

#include "ini_copy.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane {

class SettingsFile;

// The values of the settings file as the latest reading of it found them, looked up by storage
// path. A path is segments separated by "\" (empty ones ignored): the last is the key, the
// others joined by "\" the section; one segment belongs to the default section. It views the
// file object's copy, so it gives what the latest operation of that object left there, and may
// not outlive that object.
//
// Reads give the default when the value is absent. ReadInt and ReadBool throw
// std::runtime_error "'<text>' is not a valid integer value" for a stored text that is no 32-bit
// integer (decimal, "$hex" or "0xhex", empty reads 0; for ReadBool the words TRUE, YES, Y, FALSE,
// NO, N come first, letter case ignored).
class SettingsReading {
public:
    std::string ReadText(std::string_view path, std::string_view defaultText) const;
    std::int32_t ReadInt(std::string_view path, std::int32_t defaultValue) const;
    bool ReadBool(std::string_view path, bool defaultValue) const;
    bool HasValue(std::string_view path) const;
    // Whether a section named by the whole path, with at least one line, exists.
    bool HasSection(std::string_view path) const;

private:
    friend class SettingsFile;
    SettingsReading(const IniCopy& copy, const std::string& defaultSection)
        : m_copy(copy)
        , m_defaultSection(defaultSection) {}

    std::optional<std::string> find(std::string_view path) const;

    const IniCopy& m_copy;
    const std::string& m_defaultSection;
};

// Values gathered to be written together by SettingsFile::Write, in the order they were given.
// A text is written as it stands; keys hold no "=" and no text holds a line break.
class SettingsChanges {
public:
    void WriteText(std::string_view path, std::string_view text);
    void WriteInt(std::string_view path, std::int32_t value);
    void WriteBool(std::string_view path, bool value);

    const std::vector<std::pair<std::string, std::string>>& values() const { return m_values; }

private:
    std::vector<std::pair<std::string, std::string>> m_values;
};

// The INI settings file beside the program. Reads the file before every operation and rewrites
// it after every change; keeps nothing of its own between operations but the copy the close
// writes. Every failure is thrown as std::runtime_error carrying the message the user sees; the
// storage shows nothing itself.
class SettingsFile {
public:
    // Fixes the full file name inside `programFolder`, reads the file once and removes what
    // killed saves left. A failed first read is kept quiet (there is no caller to report to);
    // later operations meet it again.
    explicit SettingsFile(std::filesystem::path programFolder,
                          std::string_view fileName = "Dorvan.ini",
                          std::string defaultSection = "VAT Rate");
    // Closes (writes once more) unless Close() already ran. Never throws.
    ~SettingsFile();

    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Reads the file into the copy and gives its values; a missing file reads as holding none.
    // Throws "Cannot open file ..." when an existing file cannot be read.
    SettingsReading Read();
    // Reads the file, puts every value of `changes` in order and replaces the file once, so that
    // it holds either all of them or, on a failure, none of them; values that change no byte of
    // the file leave it as it is. Does nothing for a read-only file. Throws "Cannot open file ..."
    // when the file cannot be read (nothing is written) and "Cannot create file ..." when it
    // cannot be replaced (the old file stays as it was; the values stay in the copy until the next
    // reading replaces it or the close writes them), or when another user could redirect the save
    // (a link or a folder on the way that is theirs, see fileio::findUntrustedStep; nothing is
    // written).
    void Write(const SettingsChanges& changes);

    // The write at close, from the in-memory copy and without reading first; skipped for a
    // read-only file, when the last reading failed (the copy would then wipe a file that could
    // not be read), and when the copy's text is what this object last read from the file or
    // wrote to it (a save followed by the close then syncs the file once, and the close cannot
    // put back an older state over a newer save by another copy of the program). Never throws;
    // returns the error message, empty on success.
    std::string Close();

    const std::filesystem::path& fileName() const { return m_fileName; }

    // Makes every save first create the file's folder and the folders above it that are missing
    // (mode 0700), for a folder of the user's that need not exist before the first save. A
    // failure there is reported as "Cannot create file ...".
    void createFolderOnSave() { m_createsFolder = true; }

private:
    // Reads the file into the copy; returns the bytes it held.
    std::string readFile();
    void writeFile(const std::string& text);

    std::filesystem::path m_fileName;
    std::string m_defaultSection;
    IniCopy m_copy;
    bool m_readOnly = false;
    bool m_copyIsFromFile = false; // false while the most recent reading has failed
    bool m_copyIsFileText = true;  // the copy's text is what the file held or got last
    bool m_closed = false;
    bool m_createsFolder = false;
};

// A 32-bit signed integer read from the whole of `text` as the settings file stores them: an
// optional sign, then decimal digits, or "$" or "0x" and hexadecimal digits. Nothing when the text
// is anything else, the empty text included.
std::optional<std::int32_t> integerFromText(std::string_view text);

} // namespace dorvane
