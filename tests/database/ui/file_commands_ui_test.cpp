// The file-command buttons, offscreen: their names and tool tips, the open
// menu's captions set as it opens, and each Click reaching its command.

#include "core/language.h"
#include "core/services.h"
#include "database/file_commands.h"
#include "database/ui/file_commands_ui.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/fake_services.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

namespace zv::test {
namespace fcmd_ui_test {

namespace fs = std::filesystem;

TEST(FileCommandButtons, EachButtonRunsItsCommandAndTheMenuTakesItsCaptionsWhenOpening) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "Database");
    MakeStandInLibrary(root / "Database" / "ZV6.zv6pro", 3);
    LanguageState lang;
    lang.UiText.resize(1000);
    // Each text names its own slot, so an expected "T68" proves that slot 68 was read and not
    // merely that some caption is present.
    for (int i = 0; i < 1000; ++i) lang.UiText[i] = "T" + std::to_string(i);
    Services services;
    auto boxes = std::make_shared<ScriptedMessageBox>();
    auto dialogs = std::make_shared<ScriptedDialogs>();
    services.messages = boxes;
    services.dialogs = dialogs;
    RecordingFileCommandHooks recording;
    FileCommandsEnv env;
    env.programFolder = root;
    env.mainFile = root / "Database" / "ZV6.zv6pro";
    env.services = &services;
    env.lang = &lang;
    env.schema = StandInLibrarySchema();
    // env holds plain pointers to services and lang, so both are declared before commands and
    // outlive it. After the move env must not be used again.
    FileCommands commands(std::move(env), recording.Make());

    QWidget window;
    const FileCommandButtons b = BuildFileCommandButtons(&window, commands, lang);
    struct Tip {
        QPushButton* button;
        const char* name;
        const char* tip;
    } tips[] = {{b.CmdApriDatabase, "CmdApriDatabase", "T68"}, {b.CommandSAVECOPY, "CommandSAVECOPY", "T70"},
                {b.CMD_SVUOTA, "CMD_SVUOTA", "T71"},           {b.CmdBackUp, "CmdBackUp", "T324"},
                {b.CmdRestore, "CmdRestore", "T325"}};
    for (const Tip& t : tips) {
        ASSERT_NE(t.button, nullptr) << t.name;
        EXPECT_EQ(t.button->objectName(), t.name);
        EXPECT_EQ(t.button->toolTip(), t.tip);
    }

    // Each Click asks its command's first question (answered No) or opens its dialog.
    b.CmdBackUp->click();
    b.CmdRestore->click();
    b.CMD_SVUOTA->click();
    b.CommandSAVECOPY->click();
    std::vector<std::string> texts;
    for (const auto& s : boxes->shown) texts.push_back(s.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"T318", "T323", "T172\r\nT173", "T174"}));
    EXPECT_EQ(dialogs->asked, std::vector<std::string>{"save"});
    EXPECT_TRUE(recording.Logged("ClearGridSelection"));

    // The menu's items take their captions each time it opens.
    ASSERT_NE(b.PopOpenDB, nullptr);
    const QList<QAction*> items = b.PopOpenDB->actions();
    ASSERT_EQ(items.size(), 2);
    // The caption changes after the menu was built. If the items had copied their texts at that
    // point, the second one would still read "T69".
    lang.UiText[69] = "Add (changed)";
    // Raising the signal by hand runs the caption update without putting a real menu on the
    // screen, which would wait for a user.
    Q_EMIT b.PopOpenDB->aboutToShow();
    EXPECT_EQ(items[0]->objectName(), "PopDBopen");
    EXPECT_EQ(items[0]->text(), "T68");
    EXPECT_EQ(items[1]->objectName(), "PopDBadd");
    EXPECT_EQ(items[1]->text(), "Add (changed)");
    // Emptied so that the count of 1 below is the merge's message alone. The open command must
    // then leave that count as it is.
    boxes->shown.clear();
    items[1]->trigger();  // the merge's dialog, cancelled
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, kMergeCancelledText);
    items[0]->trigger();  // the open dialog, cancelled: nothing more
    EXPECT_EQ(boxes->shown.size(), 1u);
    // This list was not emptied, so it still starts with "save" from the buttons. The two "open"
    // entries are the merge and the open command, in the order they were triggered.
    EXPECT_EQ(dialogs->asked, (std::vector<std::string>{"save", "open", "open"}));
}

}  // namespace fcmd_ui_test
}  // namespace zv::test
