#pragma once

namespace dorvane {

// Makes Qt describe the calculator window to assistive tools as one frame named by its title
// ("Dorvane"), and its panel as a plain panel inside it rather than a second, nameless frame.
// Safe to call more than once.
void installMainFormAccessibility();

} // namespace dorvane
