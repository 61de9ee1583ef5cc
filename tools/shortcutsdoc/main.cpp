// Writes shortcuts_en.pdf and shortcuts_it.pdf into the folder given.

#include "tools/shortcutsdoc/shortcuts_doc.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: shortcutsdoc <folder>\n");
        return 2;
    }
    return zv::shortcutsdoc::WriteShortcutDocuments(argv[1]) ? 0 : 1;
}
