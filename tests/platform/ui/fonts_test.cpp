#include "platform/fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zv::platform;

// The stand-ins are real installed fonts: text measured for a layout that
// names a Windows family gets the metric-compatible face.
TEST(FontSubstitution, WindowsFamiliesResolveToTheInstalledStandIns) {
    ApplyFontSubstitutions();
    ApplyFontSubstitutions();  // start-up may run twice in tests: one entry each
    for (const FontSubstitution& s : FontSubstitutions()) {
        const QString family = QString::fromUtf8(s.family.data(), static_cast<qsizetype>(s.family.size()));
        const QString replacement = QString::fromUtf8(s.replacement.data(), static_cast<qsizetype>(s.replacement.size()));
        const QStringList subs = QFont::substitutes(family);
        EXPECT_EQ(std::count_if(subs.begin(), subs.end(),
                                [&](const QString& f) { return f.compare(replacement, Qt::CaseInsensitive) == 0; }),
                  1)
            << family.toStdString();
        EXPECT_EQ(QFontInfo(QFont(family, 12)).family(), replacement) << family.toStdString();
        // Stored options may spell the family in any case.
        EXPECT_EQ(QFontInfo(QFont(family.toLower(), 12)).family(), replacement) << family.toStdString();
    }
}
