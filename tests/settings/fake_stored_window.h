/*
 * Keeps a window's placement, state, texts and screen measures in plain public fields that a test
 * may set before a call and read after it. The overrides work on those same fields, so a change
 * made through the StoredWindow interface shows in the fields and the other way round. Edges and
 * sizes are worked out from the placement rectangle, and three counters record how often a
 * placement, a minimise request or a text arrived.
 */
#pragma once

#include "stored_window.h"

#include <map>
#include <stdexcept>

namespace dorvane {

// A window that remembers what was done to it. Starts hidden at the designed place, on a
// 1024x768 screen of 96 pixels per inch with a 3-pixel dialog frame.
class FakeStoredWindow : public StoredWindow {
public:
    // Right becomes 506 and bottom 451, the numbers the expected settings files spell out.
    FakeStoredWindow() { placement.normalPosition = {329, 258, 329 + 177, 258 + 193}; }

    std::string FormName() const override { return "MainForm"; }
    bool IsMainWindow() const override { return true; }

    // The show code is worked out from `state`, so a `showCmd` left in `placement` by an earlier
    // SetWindowPlacement is not what the caller gets back.
    WindowPlacement GetWindowPlacement() const override {
        WindowPlacement current = placement;
        current.showCmd = state == State::Minimized   ? show_code::ShowMinimized
                          : state == State::Maximized ? show_code::ShowMaximized
                                                      : show_code::ShowNormal;
        return current;
    }
    // Applying Hide leaves `visible` as it was, while another show code makes it true. A test can
    // so tell whether a restore would have shown the window. `state` is not touched.
    void SetWindowPlacement(const WindowPlacement& applied) override {
        placement = applied;
        ++placementsApplied;
        if (applied.showCmd != show_code::Hide) {
            visible = true;
        }
    }
    bool IsWindowVisible() const override { return visible; }
    bool PlacementAvailable() const override { return placementAvailable; }

    bool IsApplicationMinimized() const override { return applicationMinimized; }
    // Counts the request without carrying it out: `state` and `applicationMinimized` stay as they
    // are.
    void PostMinimizeApplication() override { ++minimizeRequests; }

    std::int32_t ScreenWidth() const override { return screenWidth; }
    std::int32_t ScreenHeight() const override { return screenHeight; }
    std::int32_t ScreenPixelsPerInch() const override { return pixelsPerInch; }
    std::int32_t DialogFrameWidth() const override { return 3; }
    std::int32_t DialogFrameHeight() const override { return 3; }

    std::int32_t Left() const override { return placement.normalPosition.left; }
    std::int32_t Top() const override { return placement.normalPosition.top; }
    std::int32_t Width() const override {
        return placement.normalPosition.right - placement.normalPosition.left;
    }
    std::int32_t Height() const override {
        return placement.normalPosition.bottom - placement.normalPosition.top;
    }

    Position GetPosition() const override { return position; }
    void SetPosition(Position changed) override { position = changed; }
    State GetWindowState() const override { return state; }
    void SetWindowState(State changed) override { state = changed; }

    // Names come in map order: GrossEdit, Panel1, VatRateEdit.
    std::vector<std::string> ComponentNames() const override {
        std::vector<std::string> names;
        for (const auto& [name, properties] : texts) {
            names.push_back(name);
        }
        return names;
    }
    std::vector<std::string> TextPropertyNames(const std::string& component) const override {
        std::vector<std::string> names;
        for (const auto& [name, text] : texts.at(component)) {
            names.push_back(name);
        }
        return names;
    }
    // A missing component or property throws std::out_of_range, which a test uses to make a save
    // fail part way.
    std::string GetTextProperty(const std::string& component,
                                const std::string& property) const override {
        return texts.at(component).at(property);
    }
    void SetTextProperty(const std::string& component, const std::string& property,
                         const std::string& text) override {
        if (refuseTexts) {
            throw std::runtime_error("text refused");
        }
        // The lookup with at() refuses unknown names instead of creating them, and the count goes
        // up only once the text is stored, even if it equals the old one.
        texts.at(component).at(property) = text;
        ++textsSet;
    }

    // The rate field's text.
    std::string& rateText() { return texts.at("VatRateEdit").at("Text"); }

    WindowPlacement placement;
    bool visible = false;
    bool placementAvailable = true;
    bool applicationMinimized = false;
    std::int32_t screenWidth = 1024;
    std::int32_t screenHeight = 768;
    std::int32_t pixelsPerInch = 96;
    Position position = Position::ScreenCenter;
    State state = State::Normal;
    std::map<std::string, std::map<std::string, std::string>> texts{
        {"VatRateEdit", {{"Text", "0"}}}, {"GrossEdit", {{"Text", "0.00"}}}, {"Panel1", {}}};
    bool refuseTexts = false;
    int placementsApplied = 0;
    int minimizeRequests = 0;
    int textsSet = 0;
};

} // namespace dorvane
