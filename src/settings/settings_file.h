#pragma once

#include "file_io.h"
#include "ini_copy.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane {

// One reading of the settings file, for a run of reads that must all see the same state of it.
// The reads behave as SettingsFile's own (defaults, "'<text>' is not a valid integer value"),
// but never touch the file.
class SettingsSnapshot {
public:
    SettingsSnapshot(std::shared_ptr<const IniCopy> copy, std::string defaultSection)
        : m_copy(std::move(copy))
        , m_defaultSection(std::move(defaultSection)) {}

    std::string ReadText(std::string_view path, std::string_view defaultText) const;
    std::int32_t ReadInt(std::string_view path, std::int32_t defaultValue) const;
    bool HasValue(std::string_view path) const;
    bool HasSection(std::string_view path) const;

private:
    std::optional<std::string> find(std::string_view path) const;

    std::shared_ptr<const IniCopy> m_copy;
    std::string m_defaultSection;
};

// Values gathered to be written together by SettingsFile::Write, in the order they were given.
class SettingsChanges {
public:
    void WriteText(std::string_view path, std::string_view text);
    void WriteInt(std::string_view path, std::int32_t value);
    void WriteBool(std::string_view path, bool value);

    const std::vector<std::pair<std::string, std::string>>& values() const { return m_values; }

private:
    std::vector<std::pair<std::string, std::string>> m_values;
};

// The INI settings file beside the program. Re-reads the file before every operation and rewrites
// it after every change; keeps nothing of its own between operations. Every failure is thrown as
// std::runtime_error carrying the message the user sees; the storage shows nothing itself.
class SettingsFile {
public:
    // Fixes the full file name inside `programFolder` and reads the file once. A failed first read
    // is kept quiet (there is no caller to report to); later operations meet it again.
    explicit SettingsFile(std::filesystem::path programFolder,
                          std::string_view fileName = "Dorvan.ini",
                          std::string defaultSection = "VAT Rate");
    // Closes (writes once more) unless Close() already ran. Never throws.
    ~SettingsFile();

    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // A path is segments separated by "\" (empty ones ignored): the last is the key, the others
    // joined by "\" the section; one segment belongs to the default section. Keys hold no "=" and
    // no text holds a line break.
    //
    // Reads re-read the file first and give the default when the value is absent. They throw
    // "Cannot open file ..." when an existing file cannot be read; ReadInt and ReadBool also
    // throw "'<text>' is not a valid integer value" for a stored text that is no 32-bit integer
    // (decimal, "$hex" or "0xhex", empty reads 0; for ReadBool the words TRUE, YES, Y, FALSE,
    // NO, N come first). Writes do nothing for a read-only file; otherwise they re-read
    // ("Cannot open file ...") and save ("Cannot create file ..."); a failed save leaves the old
    // file as it was. A save that another user could redirect (a link or a folder on the way
    // that is theirs, see fileio::findUntrustedStep) fails with "Cannot create file ..." too, and
    // writes nothing.
    std::string ReadText(std::string_view path, std::string_view defaultText);
    void WriteText(std::string_view path, std::string_view text);
    std::int32_t ReadInt(std::string_view path, std::int32_t defaultValue);
    void WriteInt(std::string_view path, std::int32_t value);
    bool ReadBool(std::string_view path, bool defaultValue);
    void WriteBool(std::string_view path, bool value);
    bool HasValue(std::string_view path);
    bool HasSection(std::string_view path);

    // Reads the file once for a run of reads; throws "Cannot open file ..." as any read does.
    // A file that still holds what the last reading found is not taken again: that reading
    // serves, the set-up's for the first restore. Where the file's times lay well before that
    // reading, the same file, size, modification and change times tell it; otherwise the file's
    // bytes are compared with it.
    SettingsSnapshot ReadSnapshot();
    // Writes all of `changes` as one change: re-reads the file (reusing the copy while the file
    // still holds what it was read from, as ReadSnapshot does), puts every value in order and
    // replaces the file once, so that the file holds either all of them or, on a failure, none
    // of them; a file whose bytes the values would not change is left as it is. Does nothing
    // for a read-only file; throws as the single writes do.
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
    std::optional<std::string> readValue(std::string_view path);
    void writeValue(std::string_view path, std::string_view text);
    // Reads the file into the copy; with `reuseUnchanged`, a file that still holds the bytes the
    // copy was read from is not taken again (for a settled reading, same file, size,
    // modification and change times suffice; otherwise its bytes are compared).
    void readFile(bool reuseUnchanged = false);
    void writeFile();
    void putValue(std::string_view path, std::string_view text);

    std::filesystem::path m_fileName;
    std::string m_defaultSection;
    // Shared with snapshots; a change to a shared copy is made on a copy of it.
    std::shared_ptr<IniCopy> m_copy = std::make_shared<IniCopy>();
    // The bytes last read from the file or written to it; a reading shares them with the copy.
    std::shared_ptr<const std::string> m_fileText = std::make_shared<const std::string>();
    // Whether the copy's text is m_fileText, once known (known after a write; a reading leaves
    // it to the close to find out, which a normal run never needs).
    std::optional<bool> m_copyIsFileText;
    // The file the copy was read from (m_fileText its bytes), while the copy is that reading
    // unchanged.
    std::optional<fileio::FileIdentity> m_readIdentity;
    bool m_readSettled = false; // that reading's file times lay well before it
    bool m_readOnly = false;
    bool m_copyIsFromFile = false; // false while the most recent reading has failed
    bool m_closed = false;
    bool m_createsFolder = false;
};

// A 32-bit signed integer read from the whole of `text` as the settings file stores them: an
// optional sign, then decimal digits, or "$" or "0x" and hexadecimal digits. Nothing when the text
// is anything else, the empty text included.
std::optional<std::int32_t> integerFromText(std::string_view text);

} // namespace dorvane
