#pragma once

#include "settings_file.h"
#include "stored_window.h"
#include "window_event_handler.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// Remembers a window's show state, its position and chosen text properties in a SettingsFile,
// restoring them when the window is about to be shown and saving them when it is closed or
// destroyed: it takes over the window's show, close-query and destroy events. Holds references
// to the storage and the window; both must outlive it.
class FormStateStore : public WindowEventHandler {
public:
    using ErrorReport = std::function<void(const std::string& message)>;

    static constexpr std::int32_t Version = 0;

    // `storagePath` is the base path of every value ("MainFrm\"); its first "%FORM_NAME%", in
    // any letter case, becomes the window's name. Each entry of `storedProps` reads
    // "Component.Property"; entries that name nothing of the window are dropped here.
    // `report` shows a failure of the event work to the user.
    FormStateStore(SettingsFile& storage, StoredWindow& window, std::string storagePath,
                   const std::vector<std::string>& storedProps, ErrorReport report);

    // Reads the file and puts the remembered values back. Throws std::runtime_error from the
    // storage when the file cannot be opened or a stored integer cannot be read; what was done
    // before stays done.
    void RestoreState();
    // Reads the file and writes the remembered values, all in one change of it. Throws
    // std::runtime_error from the storage when the file cannot be read or replaced; then none of
    // them is written and the saved flag stays clear.
    // Where the window's placement is not available (StoredWindow::PlacementAvailable), both
    // leave the window's place and state and every placement value in the file alone.
    void SaveState();

    // SaveState for a save that is no close (a session manager's checkpoint): the saved flag
    // stays as it was, so that a later destruction still saves. Throws as SaveState does.
    void SaveStateKeepingFlag();

    // Whether a save has completed since the last restore.
    bool saved() const { return m_saved; }
    const std::string& storagePath() const { return m_storagePath; }
    // The settings keys of the stored properties that survived resolving, in order.
    std::vector<std::string> storedPropertyKeys() const;

    // The window's events. Each reports a failure through the report callback and returns
    // normally, so the window is still shown, closed or destroyed.
    void formShow() override;
    void formCloseQuery() override;
    void formDestroy() override;

private:
    struct StoredProperty {
        std::string component;
        std::string property;
        std::string key() const { return component + "_" + property; }
    };

    std::optional<StoredProperty> resolve(std::string_view entry) const;
    WindowPlacement placementToApply() const;
    void restorePosition(const SettingsReading& stored);
    void restoreShowState(const SettingsReading& stored);
    void restoreStoredProperties(const SettingsReading& stored);
    void savePlacement(SettingsChanges& changes) const;
    void writeState();
    std::string placementPath(std::string_view key) const;
    std::string propertyPath(std::string_view key) const;
    std::string screenTag() const;
    std::string lookUpPositionText(const SettingsReading& stored, std::string_view key) const;
    void storePositionText(SettingsChanges& changes, std::string_view key,
                           const std::string& text) const;
    void runReporting(void (FormStateStore::*operation)());

    SettingsFile& m_storage;
    StoredWindow& m_window;
    std::string m_storagePath;
    std::vector<StoredProperty> m_storedProps;
    ErrorReport m_report;
    bool m_saved = false;
};

// Word `index` (from 1) of a position text: words are runs of characters other than commas and
// blanks. Empty when there are fewer words.
std::string positionWord(std::string_view text, int index);
// "%d,%d,%d,%d".
std::string positionText(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
// The state that a restore takes from a stored show code.
StoredWindow::State stateFromShowCode(std::int32_t code);

} // namespace dorvane
