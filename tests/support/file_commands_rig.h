#pragma once
// The file commands' test fixture: a temporary program folder, texts that
// name their slot ("T<slot>"), scripted boxes and dialogs, recording hooks,
// and the commands built at first use. Each suite says what the library is
// and how the commands differ (`configure_`: its schema, file operations,
// named points, SongDb hooks).

#include "core/language.h"
#include "core/services.h"
#include "database/file_commands.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/fake_services.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {

class FileCommandsTestBase : public ::testing::Test {
protected:
    FileCommandsTestBase() {
        root_ = dir_.path().toStdString();
        lang_.UiText.resize(1000);
        for (int i = 0; i < 1000; ++i) lang_.UiText[i] = "T" + std::to_string(i);
        services_.messages = boxes_;
        services_.dialogs = dialogs_;
    }

    FileCommands& Commands() {
        if (!commands_) {
            FileCommandsEnv env;
            env.programFolder = root_;
            env.mainFile = main_;
            env.services = &services_;
            env.lang = &lang_;
            env.runner = runner_ ? runner_ : InlineDbJobRunner();
            FileCommandHooks hooks = hooks_.Make();
            if (configure_) configure_(env, hooks);
            commands_ = std::make_unique<FileCommands>(std::move(env), std::move(hooks));
        }
        return *commands_;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes_->shown) t.push_back(b.text);
        return t;
    }

    QTemporaryDir dir_;
    std::filesystem::path root_, main_;
    LanguageState lang_;
    Services services_;
    std::shared_ptr<ScriptedMessageBox> boxes_ = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<ScriptedDialogs> dialogs_ = std::make_shared<ScriptedDialogs>();
    RecordingFileCommandHooks hooks_;
    DbJobRunner runner_;
    std::function<void(FileCommandsEnv&, FileCommandHooks&)> configure_;
    std::unique_ptr<FileCommands> commands_;
};

}  // namespace zv::test
