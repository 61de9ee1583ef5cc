#include "platform/fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <array>

namespace zv::platform {

namespace {

constexpr std::array<FontSubstitution, 5> kTable{{
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Calibri", "Carlito"},
}};

QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

std::span<const FontSubstitution> FontSubstitutions() { return kTable; }

void ApplyFontSubstitutions() {
    for (const FontSubstitution& s : kTable) {
        const QString family = ToQString(s.family);
        const QString replacement = ToQString(s.replacement);
        // insertSubstitution appends; keep exactly one entry per family.
        if (!QFont::substitutes(family).contains(replacement, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, replacement);
    }
}

}  // namespace zv::platform
