#include "font_family.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace dorvane {

QString installedFontFamily(const QString& family) {
    // The font database first: it loads fontconfig's configuration that the substitution uses.
    const QStringList installed = QFontDatabase::families();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return family;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    QString found = family;
    // Appends the configured aliases and, for a family fontconfig does not class, the
    // sans-serif list, in order of preference.
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern) == FcTrue) {
        FcChar8* candidate = nullptr;
        for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &candidate) == FcResultMatch;
             ++i) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(candidate));
            // Case-sensitive: installed faces carry fontconfig's spelling, and so the generic
            // names in the list ("serif", "monospace") do not meet Qt's own names for its
            // fallback ("Serif", "Monospace"), which are no installed faces.
            if (installed.contains(text)) {
                found = text;
                break;
            }
        }
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace dorvane
