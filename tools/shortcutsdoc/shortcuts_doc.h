#pragma once
// The keyboard-shortcut documents (shortcuts_en.pdf, shortcuts_it.pdf), made
// from the key map at build time: one line per row of the key map and of the
// Ctrl+Alt table, with the key and its modifiers, the list frame and the
// conditions the row needs, and what it does, in English or Italian.

#include <string>
#include <vector>

namespace zv::shortcutsdoc {

enum class DocLanguage { English, Italian };

struct DocLine {
    std::string keys;    // "Shift+Page Up"
    std::string when;    // the list frame and the conditions ("" always)
    std::string action;  // what the row does
};

// One line per key-map row, in the table's order, then the Ctrl+Alt keys.
std::vector<DocLine> ShortcutLines(DocLanguage lang);

// Writes the document; false when the file cannot be written.
bool WriteShortcutsPdf(const std::string& path, DocLanguage lang);

// The two documents into a folder: shortcuts_en.pdf and shortcuts_it.pdf.
bool WriteShortcutDocuments(const std::string& folder);

}  // namespace zv::shortcutsdoc
