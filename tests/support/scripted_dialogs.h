/*
 * Answers dialogs without showing any. Each method adds its kind to asked, keeps its request,
 * prompt or starting font where there is a list for it, and then lets Take() pull the next answer
 * from that dialog's own queue. Queues are independent, so a test fills each one in the order that
 * kind of dialog will be opened.
 */
#pragma once
// Dialogs that answer from a script and record what they were asked.

#include "core/dialog_service.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

class ScriptedDialogs : public IDialogs {
public:
    // Answers, taken in order; an empty queue answers "cancelled".
    std::deque<std::string> openAnswers, saveAnswers, folderAnswers;
    std::deque<std::vector<std::string>> openFilesAnswers;
    // An empty optional scripts a cancel in the middle: with "A", nullopt, "B" the first call gets
    // "A", the second is cancelled, the third gets "B", and later ones are cancelled.
    std::deque<std::optional<std::string>> inputAnswers;
    std::deque<std::optional<int>> colorAnswers;
    std::deque<std::optional<FontChoice>> fontAnswers;

    // What was asked, in order: "open", "open files", "save", "input", "color", "font", "folder".
    std::vector<std::string> asked;
    // Shared by open, open files and save, so its indexes follow only those entries of asked:
    // after "open", "color", "save" the save request is at index 1.
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::string> prompts;
    std::vector<FontChoice> fontStarts;

    std::string OpenFile(const FileDialogRequest& r) override {
        asked.push_back("open");
        fileRequests.push_back(r);
        return Take(openAnswers, std::string());
    }
    std::string SaveFile(const FileDialogRequest& r) override {
        asked.push_back("save");
        fileRequests.push_back(r);
        return Take(saveAnswers, std::string());
    }
    std::vector<std::string> OpenFiles(const FileDialogRequest& r) override {
        asked.push_back("open files");
        fileRequests.push_back(r);
        return Take(openFilesAnswers, std::vector<std::string>());
    }
    std::optional<std::string> InputBox(const std::string& prompt, const std::string&,
                                        const std::string&) override {
        asked.push_back("input");
        prompts.push_back(prompt);
        return Take(inputAnswers, std::optional<std::string>());
    }
    std::optional<int> ChooseColor(int) override {
        asked.push_back("color");
        return Take(colorAnswers, std::optional<int>());
    }
    std::optional<FontChoice> ChooseFont(const FontChoice& start) override {
        asked.push_back("font");
        fontStarts.push_back(start);
        return Take(fontAnswers, std::optional<FontChoice>());
    }
    std::string BrowseForFolder(const std::string&) override {
        asked.push_back("folder");
        return Take(folderAnswers, std::string());
    }

private:
    template <class Q, class T>
    static T Take(Q& q, T none) {
        // front() on an empty deque is undefined, so the caller's cancelled value is returned
        // first.
        if (q.empty()) return none;
        T v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace zv::test
