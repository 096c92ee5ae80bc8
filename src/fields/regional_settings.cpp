// Placeholder: the locale reader replaces this file.
#include "regional_settings.h"

namespace dorvane {
RegionalSettings exampleRegionalSettings() { return {u"$", 0, 1, u',', u'.'}; }
RegionalSettings regionalSettingsFromLocale(const char*) { return exampleRegionalSettings(); }
} // namespace dorvane
