#include "form_state_store.h"

#include "ascii_text.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace dorvane {
namespace {

constexpr std::string_view kFormNamePlaceholder = "%FORM_NAME%";

bool isBlank(char c) { return c == ' '; }

// A stored edge so far out that the far edge would not fit in 32 bits is pulled in just enough
// for the window to keep its size.
std::int32_t nearEdgeFitting(std::int32_t nearEdge, std::int32_t extent) {
    const std::int32_t last = std::numeric_limits<std::int32_t>::max() - std::max(extent, 0);
    return std::min(nearEdge, last);
}

std::int32_t wordOr(std::string_view text, int index, std::int32_t fallback) {
    return integerFromText(positionWord(text, index)).value_or(fallback);
}

} // namespace

std::string positionWord(std::string_view text, int index) {
    const auto isSeparator = [](char c) { return c == ',' || isBlank(c); };
    std::size_t pos = 0;
    for (int n = 1;; ++n) {
        while (pos < text.size() && isSeparator(text[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < text.size() && !isSeparator(text[pos])) {
            ++pos;
        }
        if (start == pos) {
            return {};
        }
        if (n == index) {
            return std::string(text.substr(start, pos - start));
        }
    }
}

std::string positionText(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
           std::to_string(d);
}

StoredWindow::State stateFromShowCode(std::int32_t code) {
    switch (code) {
    case show_code::ShowMinimized:
    case show_code::Minimize:
    case show_code::ShowMinNoActive:
        return StoredWindow::State::Minimized;
    case show_code::ShowMaximized:
        return StoredWindow::State::Maximized;
    default: // 1, 5 and 9 are normal; every other code gives the main window's default, normal
        return StoredWindow::State::Normal;
    }
}

FormStateStore::FormStateStore(SettingsFile& storage, StoredWindow& window, std::string storagePath,
                               const std::vector<std::string>& storedProps, ErrorReport report)
    : m_storage(storage)
    , m_window(window)
    , m_storagePath(std::move(storagePath))
    , m_report(std::move(report)) {
    if (!m_storagePath.empty() && m_storagePath.back() != '\\') {
        m_storagePath += '\\';
    }
    const std::size_t placeholder = upperAscii(m_storagePath).find(kFormNamePlaceholder);
    if (placeholder != std::string::npos) {
        m_storagePath.replace(placeholder, kFormNamePlaceholder.size(), m_window.FormName());
    }
    for (const std::string& entry : storedProps) {
        if (auto resolved = resolve(entry)) {
            m_storedProps.push_back(std::move(*resolved));
        }
    }
}

std::optional<FormStateStore::StoredProperty>
FormStateStore::resolve(std::string_view entry) const {
    const std::size_t dot = entry.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view componentName = trimBlanks(entry.substr(0, dot));
    const std::string_view propertyName = trimBlanks(entry.substr(dot + 1));
    if (componentName.empty() || propertyName.empty()) {
        return std::nullopt;
    }
    for (const std::string& component : m_window.ComponentNames()) {
        if (!equalsIgnoringCase(component, componentName)) {
            continue;
        }
        for (const std::string& property : m_window.TextPropertyNames(component)) {
            if (equalsIgnoringCase(property, propertyName)) {
                return StoredProperty{component, property};
            }
        }
        // A component without that property could never be read or written: drop it too.
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> FormStateStore::storedPropertyKeys() const {
    std::vector<std::string> keys;
    for (const StoredProperty& prop : m_storedProps) {
        keys.push_back(prop.key());
    }
    return keys;
}

// The placement keys are joined with one more separator, which the storage reads as one.
std::string FormStateStore::placementPath(std::string_view key) const {
    return m_storagePath + "\\" + std::string(key);
}

std::string FormStateStore::propertyPath(std::string_view key) const {
    if (m_storagePath.empty() || m_storagePath.back() == '\\') {
        return m_storagePath + std::string(key);
    }
    return m_storagePath + "\\" + std::string(key);
}

std::string FormStateStore::screenTag() const {
    return "(" + std::to_string(m_window.ScreenWidth()) + "x" +
           std::to_string(m_window.ScreenHeight()) + ")";
}

// The tagged key for the current screen size wins whenever it exists, even empty.
std::string FormStateStore::lookUpPositionText(const SettingsReading& stored,
                                               std::string_view key) const {
    const std::string tagged = placementPath(std::string(key) + screenTag());
    if (stored.HasValue(tagged)) {
        return stored.ReadText(tagged, "");
    }
    return stored.ReadText(placementPath(key), "");
}

void FormStateStore::storePositionText(SettingsChanges& changes, std::string_view key,
                                       const std::string& text) const {
    changes.WriteText(placementPath(std::string(key) + screenTag()), text);
    changes.WriteText(placementPath(key), text);
}

void FormStateStore::SaveState() {
    writeState();
    m_saved = true;
}

void FormStateStore::SaveStateKeepingFlag() { writeState(); }

// All values go to the file in one replacement: a save that fails writes none of them, and two
// copies of the program saving at once leave the whole state of one of them.
void FormStateStore::writeState() {
    SettingsChanges changes;
    changes.WriteInt(propertyPath("FormVersion"), Version);
    if (m_window.PlacementAvailable()) {
        savePlacement(changes);
    }
    for (const StoredProperty& prop : m_storedProps) {
        changes.WriteText(propertyPath(prop.key()),
                          m_window.GetTextProperty(prop.component, prop.property));
    }
    m_storage.Write(changes);
}

void FormStateStore::savePlacement(SettingsChanges& changes) const {
    WindowPlacement placement = m_window.GetWindowPlacement();
    if (m_window.IsMainWindow() && m_window.IsApplicationMinimized()) {
        placement.showCmd = show_code::ShowMinimized;
    }
    changes.WriteInt(placementPath("ShowCmd"), placement.showCmd);
    changes.WriteInt(placementPath("Flags"), placement.flags);
    changes.WriteInt(placementPath("PixelsPerInch"), m_window.ScreenPixelsPerInch());
    storePositionText(changes, "MinMaxPos",
                      positionText(placement.minPosition.x, placement.minPosition.y,
                                   placement.maxPosition.x, placement.maxPosition.y));
    const WindowRect& normal = placement.normalPosition;
    storePositionText(changes, "NormPos",
                      positionText(normal.left, normal.top, normal.right, normal.bottom));
}

// The placement as read for applying it again: a hidden window must stay hidden.
WindowPlacement FormStateStore::placementToApply() const {
    WindowPlacement placement = m_window.GetWindowPlacement();
    if (!m_window.IsWindowVisible()) {
        placement.showCmd = show_code::Hide;
    }
    return placement;
}

void FormStateStore::restorePosition(const SettingsReading& stored) {
    WindowPlacement placement = placementToApply();
    bool found = false;
    placement.flags = stored.ReadInt(placementPath("Flags"), placement.flags);
    const std::string minMax = lookUpPositionText(stored, "MinMaxPos");
    if (!minMax.empty()) {
        found = true;
        // Words 3 and 4, the maximised position, would only come back with the size, which is
        // not kept.
        placement.minPosition = {wordOr(minMax, 1, 0), wordOr(minMax, 2, 0)};
    }
    const std::string norm = lookUpPositionText(stored, "NormPos");
    if (!norm.empty()) {
        found = true;
        WindowRect& rect = placement.normalPosition;
        const std::int32_t width = m_window.Width();
        const std::int32_t height = m_window.Height();
        rect.left = nearEdgeFitting(wordOr(norm, 1, m_window.Left()), width);
        rect.top = nearEdgeFitting(wordOr(norm, 2, m_window.Top()), height);
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    if (found) {
        const std::int32_t ppi = m_window.ScreenPixelsPerInch();
        found = stored.ReadInt(placementPath("PixelsPerInch"), ppi) == ppi;
    }
    if (!found || placement.normalPosition.right <= placement.normalPosition.left) {
        return;
    }
    // Keep the window's own show logic from centring it over the restored place.
    const StoredWindow::Position position = m_window.GetPosition();
    if (position == StoredWindow::Position::Default) {
        m_window.SetPosition(StoredWindow::Position::DefaultSizeOnly);
    } else if (position != StoredWindow::Position::Designed) {
        m_window.SetPosition(StoredWindow::Position::Designed);
    }
    m_window.SetWindowPlacement(placement);
}

void FormStateStore::restoreShowState(const SettingsReading& stored) {
    const StoredWindow::State state =
        stateFromShowCode(stored.ReadInt(placementPath("ShowCmd"), 0));
    if (state == StoredWindow::State::Minimized && m_window.IsMainWindow()) {
        // The main window goes to the taskbar with the whole application, once it has come up.
        m_window.SetWindowState(StoredWindow::State::Normal);
        m_window.PostMinimizeApplication();
    } else {
        m_window.SetWindowState(state);
    }
}

// A value that cannot be read or taken is passed over quietly; the field keeps its text.
void FormStateStore::restoreStoredProperties(const SettingsReading& stored) {
    for (const StoredProperty& prop : m_storedProps) {
        try {
            const std::string path = propertyPath(prop.key());
            if (stored.HasValue(path) || stored.HasSection(path)) {
                const std::string current = m_window.GetTextProperty(prop.component, prop.property);
                m_window.SetTextProperty(prop.component, prop.property,
                                         stored.ReadText(path, current));
            }
        } catch (const std::exception&) {
        }
    }
}

// Every value comes from one reading of the file, made where the first value is read, so that a
// file that cannot be opened fails there; the reads keep their order and failure points.
void FormStateStore::RestoreState() {
    m_saved = false;
    const SettingsReading stored = m_storage.Read();
    // Without a placement to read or set, the window goes where the window system puts it,
    // normal, and the stored placement waits for a start where it can be used.
    const bool placementAvailable = m_window.PlacementAvailable();
    if (stored.ReadInt(propertyPath("FormVersion"), 0) >= Version) {
        if (placementAvailable) {
            restorePosition(stored);
            restoreShowState(stored);
        }
        restoreStoredProperties(stored);
    }
    if (!placementAvailable) {
        return;
    }
    // A maximised window's frame lies just outside the screen.
    WindowPlacement placement = placementToApply();
    placement.maxPosition = {-m_window.DialogFrameWidth(), -m_window.DialogFrameHeight()};
    m_window.SetWindowPlacement(placement);
}

void FormStateStore::runReporting(void (FormStateStore::*operation)()) {
    try {
        (this->*operation)();
    } catch (const std::exception& error) {
        if (m_report) {
            m_report(error.what());
        }
    }
}

void FormStateStore::formShow() { runReporting(&FormStateStore::RestoreState); }

void FormStateStore::formCloseQuery() { runReporting(&FormStateStore::SaveState); }

void FormStateStore::formDestroy() {
    if (!m_saved) {
        runReporting(&FormStateStore::SaveState);
    }
}

} // namespace dorvane
