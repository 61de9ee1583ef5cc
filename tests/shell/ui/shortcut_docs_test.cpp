// The keyboard-shortcut documents: made by the build from the key map, one
// line per row in English and in Italian, every command described.

#include "shell/key_map.h"
#include "tools/shortcutsdoc/shortcuts_doc.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <string>

namespace zv::test {
namespace shortcut_docs {

using shortcutsdoc::DocLanguage;

TEST(ShortcutDocuments, BothExistAfterTheBuild) {
    for (const char* name : {"shortcuts_en.pdf", "shortcuts_it.pdf"}) {
        QFile f(QString(ZV_SHORTCUT_DOCS_DIR) + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray head = f.read(5);
        EXPECT_EQ(head, QByteArray("%PDF-")) << name;
        EXPECT_GT(f.size(), 2000) << name;
    }
}

TEST(ShortcutDocuments, ListEveryKeyMapRowWithItsCommandDescribed) {
    const size_t rows = KeyMap().size() + CtrlAltKeyMap().size();
    std::set<std::string> stepNames;
    for (const auto* table : {&KeyMap(), &CtrlAltKeyMap()})
        for (const KeyMapRow& row : *table)
            for (const KeyStep& s : row.steps) stepNames.insert(s.name);
    for (DocLanguage lang : {DocLanguage::English, DocLanguage::Italian}) {
        const auto lines = shortcutsdoc::ShortcutLines(lang);
        ASSERT_EQ(lines.size(), rows);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].keys.empty()) << i;
            EXPECT_FALSE(lines[i].action.empty()) << i;
            // A command's own name in the text means it has no description.
            EXPECT_EQ(stepNames.count(lines[i].action), 0u) << "row " << i << ": " << lines[i].action;
            EXPECT_EQ(lines[i].keys.find('#'), std::string::npos) << "row " << i << " has an unnamed key";
        }
    }
    // The two languages say different things for the same row.
    EXPECT_NE(shortcutsdoc::ShortcutLines(DocLanguage::English)[0].when,
              shortcutsdoc::ShortcutLines(DocLanguage::Italian)[0].when);
}

TEST(ShortcutDocuments, AWrittenDocumentGrowsWithItsPages) {
    QTemporaryDir dir;
    ASSERT_TRUE(shortcutsdoc::WriteShortcutDocuments(dir.path().toStdString()));
    for (const char* name : {"shortcuts_en.pdf", "shortcuts_it.pdf"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // One line per row at 16 px: the rows need more than one A4 page.
        EXPECT_GE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2) << name;
    }
}

}  // namespace shortcut_docs
}  // namespace zv::test
