/*
 * Checks that commands are found and run by name, that key commands without a handler are
 * reported, and that text from data is shown literally in menus. An item name such as DeviceNo(17)
 * reaches the handler registered under DeviceNo, with 17 as its index. The start-up check compares
 * the key commands with the registry inside App and leaves out those listed as waiting for an
 * owner. Each test builds its own registry or App, so no registration carries over.
 */
#include "shell/command_registry.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/shortcuts.h"
#include "core/app.h"

#include <algorithm>

#include "tests/support/recording_commands.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CommandRegistry, RunsByNameAndArrayItemsByIndex) {
    CommandRegistry r;
    test::RecordingCommands rec;
    rec.Record(r, {"PopSolo", "DeviceNo"});
    EXPECT_TRUE(r.RunItem("PopSolo"));
    EXPECT_TRUE(r.RunItem("DeviceNo(17)"));
    // Run takes the bare name and explicit arguments; the recorder logs the index, then the text
    // after a semicolon.
    EXPECT_TRUE(r.Run("DeviceNo", CommandArgs{{2}, "x"}));
    EXPECT_FALSE(r.RunItem("Missing"));
    EXPECT_FALSE(r.RunItem("Missing(3)"));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"PopSolo", "DeviceNo(17)", "DeviceNo(2;x)"}));
}

// A name splits only if a non-empty base is followed by digits in parentheses at the very end.
// Otherwise the whole name comes back with index -1, which also marks a plain name.
TEST(CommandRegistry, SplitsOnlyWellFormedArrayNames) {
    struct Case { const char* in; const char* base; int index; } cases[] = {
        {"DeviceNo(3)", "DeviceNo", 3}, {"basekmn(0)", "basekmn", 0}, {"Plain", "Plain", -1},
        {"Bad(", "Bad(", -1},           {"Bad()", "Bad()", -1},       {"Bad(x)", "Bad(x)", -1},
        {"Bad(-1)", "Bad(-1)", -1},     {"(3)", "(3)", -1},           {"Bad(3)x", "Bad(3)x", -1},
    };
    for (const auto& c : cases) {
        auto [base, index] = SplitArrayName(c.in);
        EXPECT_EQ(base, c.base) << c.in;
        EXPECT_EQ(index, c.index) << c.in;
    }
}

// Run has to keep the handler alive until it returns, because Unregister removes its entry while
// the lambda is still executing.
TEST(CommandRegistry, ACommandMayReplaceItselfWhileRunning) {
    CommandRegistry r;
    int runs = 0;
    r.RegisterPlain("Once", [&] {
        ++runs;
        r.Unregister("Once");
    });
    EXPECT_TRUE(r.Run("Once"));
    EXPECT_FALSE(r.Run("Once"));
    EXPECT_EQ(runs, 1);
}

// A key command that nobody registered and that waits for no owner is a
// connection forgotten; one of an owner not built yet is not.
TEST(CommandRegistry, TheStartUpCheckTellsForgottenKeyCommandsFromWaitingOnes) {
    App app;
    auto has = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
    std::vector<std::string> missing = UnregisteredShortcutCommands(app);
    EXPECT_TRUE(has(missing, "vbkPlay"));
    EXPECT_FALSE(has(missing, "Edit.DEL_KAR"));
    app.shell.commands.RegisterPlain("vbkPlay", [] {});
    EXPECT_FALSE(has(UnregisteredShortcutCommands(app), "vbkPlay"));
    // The reverse check: a waiting entry that no key uses, or that names no owner, is stale and
    // fails here.
    for (const auto& [name, owner] : ShortcutWaitingCommands()) {
        EXPECT_TRUE(has(ShortcutCommandNames(), name.c_str())) << name << " is no key's command";
        EXPECT_FALSE(owner.empty());
    }
}

// Each tab, carriage return and line feed becomes one space, so "\r\n" leaves two. Bytes that are
// not valid UTF-8 pass through unchanged.
TEST(MenuCaptions, DataNeverBecomesAMnemonicOrAShortcutColumn) {
    struct Case { std::string in, shown; } cases[] = {
        {"Rock & Roll", "Rock && Roll"}, {"a\tb\r\nc", "a b  c"}, {"&&", "&&&&"}, {"", ""},
        {std::string("\xff\xfe&"), std::string("\xff\xfe&&")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeMenuCaption(c.in), c.shown);
        // Only captions without those control characters can be restored, since a replaced one
        // looks like any other space.
        if (c.in.find_first_of("\t\r\n") == std::string::npos) {
            EXPECT_EQ(UnescapeMenuCaption(c.shown), c.in);
        }
    }
}

}  // namespace
}  // namespace zv
