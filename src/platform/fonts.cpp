/*
 * Maps a requested font family to one that can be drawn, and converts sizes between points and
 * pixels. One constant table feeds both routes: ResolveFontFamily answers a single request from
 * it, and ApplyFontSubstitutions hands the same pairs to Qt. Only the search through the installed
 * families depends on a running GUI application.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

constexpr FontSubstitution kFallback{"", "DejaVu Sans"};

std::span<const FontSubstitution> FontSubstitutions() { return kTable; }

const FontSubstitution& FontFallback() { return kFallback; }

// The table is asked before the installed fonts, so "arial" gives Liberation Sans even where Arial
// is installed. An installed match comes back in the database's own spelling.
std::string ResolveFontFamily(std::string_view family) {
    const QString requested = ToQString(family).trimmed();
    if (requested.isEmpty()) return std::string(kFallback.replacement);
    for (const FontSubstitution& s : kTable)
        if (requested.compare(ToQString(s.family), Qt::CaseInsensitive) == 0) return std::string(s.replacement);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return requested.toStdString();
    const QStringList installed = QFontDatabase::families();
    for (const QString& f : installed)
        if (f.compare(requested, Qt::CaseInsensitive) == 0) return f.toStdString();
    return std::string(kFallback.replacement);
}

int PointsToPixels(double points) {
    if (!std::isfinite(points) || points <= 0) return 1;
    const double px = points * 4.0 / 3.0;
    // Capped before the cast, because converting a double outside the range of int is undefined.
    if (px >= std::numeric_limits<int>::max() / 2) return std::numeric_limits<int>::max() / 2;
    double r = std::round(px);
    // std::round takes halves away from zero, so an exact half is redone: 3.375 points are 4.5
    // pixels, and 2 * round(2.25) gives 4, not 5.
    if (std::fabs(px - std::trunc(px)) == 0.5) r = 2.0 * std::round(px / 2.0);
    return std::max(1, static_cast<int>(r));
}

double PixelsToPoints(int pixels) { return pixels * 0.75; }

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
