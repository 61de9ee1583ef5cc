// The keyboard-shortcut documents in the running program: a start puts the
// build's documents into the program folder (missing, or left by an older
// build), and the Shortcuts item opens the copy there in the interface
// language.

#include "tests/e2e/harness.h"

#include "app/commands_menus.h"
#include "core/core_state.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QAction>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wdocs {

namespace fs = std::filesystem;

std::string DocsBytes(const fs::path& path) { return platform::ReadFileBytes(path).value_or(std::string()); }

TEST(ShortcutDocuments, AStartLeavesTheBuildsDocumentsInTheProgramFolder) {
    const fs::path built = platform::GeneratedResFolder();
    const std::vector<std::string> names = {kShortcutDocumentEn, kShortcutDocumentIt};
    for (const std::string& name : names)
        ASSERT_FALSE(DocsBytes(built / name).empty()) << "the build made no " << name << " in " << built;

    struct Case {
        const char* what;
        std::string before;  // the program folder's copy before the start; empty: none
    };
    const Case cases[] = {
        {"no copy yet", ""},
        {"a copy from an older key map", "%PDF-1.4 older key map"},
        {"the same copy", DocsBytes(built / kShortcutDocumentEn)},
    };
    for (const Case& c : cases) {
        HarnessOptions options;
        if (!c.before.empty())
            options.prepareFolder = [&c, &names](const std::string& folder) {
                for (const std::string& name : names) std::ofstream(fs::path(folder) / name, std::ios::binary) << c.before;
            };
        Harness h(options);
        for (const std::string& name : names) {
            // Compared whole but not printed: a document is tens of kilobytes.
            const std::string copy = DocsBytes(fs::path(h.folder()) / name);
            EXPECT_TRUE(copy == DocsBytes(built / name))
                << c.what << ": " << name << " holds " << copy.size() << " bytes, not the build's";
        }
        // No half-written copy or temporary file is left beside them.
        int pdfs = 0;
        for (const auto& entry : fs::directory_iterator(h.folder()))
            if (entry.path().filename().string().find("shortcuts_") != std::string::npos) ++pdfs;
        EXPECT_EQ(pdfs, 2) << c.what;
    }
}

TEST(ShortcutDocuments, TheShortcutsItemOpensTheProgramFoldersDocumentOfTheLanguage) {
    const struct {
        const char* language;
        const char* document;
    } cases[] = {{"IT", kShortcutDocumentIt}, {"EN", kShortcutDocumentEn}, {"DE", kShortcutDocumentEn}};
    for (const auto& c : cases) {
        HarnessOptions options;
        options.language = c.language;
        Harness h(options);
        std::vector<std::string> opened;
        RegisterMenuCommands(h.app(), h.mainw(), [&opened](const std::string& target) {
            opened.push_back(target);
            // As the desktop opener does: a missing file cannot be opened.
            return fs::is_regular_file(target) ? 0 : 2;
        });
        h.boxes().shown.clear();
        h.ChooseMenuItem("popShortCuts");
        ASSERT_EQ(opened.size(), 1u) << c.language;
        EXPECT_EQ(fs::path(opened[0]), fs::path(h.folder()) / c.document) << c.language;
        EXPECT_TRUE(h.boxes().shown.empty()) << c.language << ": the document was not there to open";
    }
}

}  // namespace wdocs
}  // namespace zv::e2e
