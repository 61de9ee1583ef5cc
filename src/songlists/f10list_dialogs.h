#pragma once
// The quick list's files in the running program: the reader and writer on
// the quick list, and the open and save questions the list menus ask. The
// backtrack window asks the same two questions for its own lists.

#include <string>

namespace zv {

struct App;

// Replaces the quick list by the file's records, all or nothing: on any
// failure the box "*  - Invalid file" (critical, "Error!") and the quick
// list stays as it was. An empty file gives an empty list, silently.
bool ReadF10ListFile(App& app, const std::string& path);
// Writes the quick list through the atomic writer; on failure the file
// access box, once, and the old file stays whole.
bool WriteF10ListFile(App& app, const std::string& path);

// The open question for a list file: the chosen path, "" when cancelled.
std::string AskF10ListToOpen(App& app);
// The save question: starts at <program folder>/USER/My_F10; a name without
// an extension gets ".f10list"; an existing file is replaced only after
// "Existing file, overwrite?" answered Yes. "" when cancelled or refused.
std::string AskF10ListToSave(App& app);

// The list menus' Load and Save of the quick list. Load reads the chosen file
// and shows list 10 afresh (also after an invalid file); Cancel changes
// nothing.
void OpenF10ListDialog(App& app);
void SaveF10ListDialog(App& app);

}  // namespace zv
