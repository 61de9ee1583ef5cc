#pragma once
// The program's common dialogs as a service, so engine code asks for a file,
// a text, a colour, a font or a folder without widgets. The Qt back end lives
// in core/ui/dialogs.h; tests install ScriptedDialogs (tests/support).

#include <optional>
#include <string>
#include <vector>

namespace zv {

struct FileFilter {
    std::string caption;   // "Excel (*.xls)"
    std::string patterns;  // "*.xls", several joined by ";"
};

struct FileDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string folder;       // where it starts; "" the dialog's own choice
    std::string fileName;     // the name it proposes
    bool overwritePrompt = false;  // save: the dialog itself asks before replacing
};

struct FontChoice {
    std::string name;
    double size = 10;  // points
    bool bold = false, italic = false, underline = false, strikeout = false;
    int colour = 0;    // 32-bit colour, red in the low byte
    int charset = -1;  // the character set the dialog reports; -1 none
    bool operator==(const FontChoice&) const = default;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // The chosen path; "" when cancelled.
    virtual std::string OpenFile(const FileDialogRequest& request) = 0;
    virtual std::string SaveFile(const FileDialogRequest& request) = 0;
    // Several existing files of one folder; their full paths, none when cancelled.
    virtual std::vector<std::string> OpenFiles(const FileDialogRequest& request) = 0;
    // The text typed; nothing when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& start) = 0;
    virtual std::optional<int> ChooseColor(int start) = 0;
    virtual std::optional<FontChoice> ChooseFont(const FontChoice& start) = 0;
    // The chosen folder; "" when cancelled.
    virtual std::string BrowseForFolder(const std::string& title) = 0;
};

}  // namespace zv
