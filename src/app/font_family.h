#pragma once

#include <QString>

namespace dorvane {

// The family that fontconfig puts in place of `family`: the first of `family`, its configured
// substitutes and the generic family after them that is installed, the face fontconfig's own
// match would pick for it. Qt takes an installed family at once; any other name costs it a
// fallback search of its own on first use. Needs the application object (the font database);
// returns `family` unchanged when no family in the list is installed.
QString installedFontFamily(const QString& family);

} // namespace dorvane
