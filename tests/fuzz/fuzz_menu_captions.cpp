// Random song-list names, group names and song titles and paths through the
// composed captions: no crash, and no caption can make a mnemonic or a
// shortcut column (every "&" doubled, no tab or line break), while the text
// read back is the data's.

#include "core/app.h"
#include "core/core_state.h"
#include "shell/menu_form.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void CheckCaption(const std::string& c) {
    if (c.find_first_of("\t\r\n") != std::string::npos) std::abort();
    // "&" only ever comes in pairs.
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] != '&') continue;
        if (i + 1 >= c.size() || c[i + 1] != '&') std::abort();
        ++i;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Fields separated by NUL bytes: 40 list names, a group name, a title, a path.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) fields.emplace_back();
        else fields.back() += static_cast<char>(data[i]);
    }
    auto field = [&fields](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
    static zv::App* app = [] {
        auto* a = new zv::App;
        a->core.lang.UiText.assign(1000, "Import & go");
        return a;
    }();
    std::vector<std::string> names(41);
    for (int i = 1; i <= 40; ++i) names[static_cast<std::size_t>(i)] = field(static_cast<std::size_t>(i - 1));
    app->core.opt.GroupNameShiftF = field(40);
    zv::CompletaSongListName(*app, names);
    zv::LoadedSong song{field(42), 0, "YTB", field(41)};
    zv::PopMen_Click(*app, song);
    song.id = static_cast<long long>(size);
    zv::PopMen_Click(*app, song);
    zv::PopFile_Click(*app, song);
    for (const auto& [name, st] : app->shell.menuItems)
        if (st.caption) CheckCaption(*st.caption);
    // The song-list text reads back as the data with blanks for breaks.
    std::string expect = names[1];
    for (char& c : expect)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    if (zv::UnescapeMenuCaption(*app->shell.menuItems["PopOpSonglist(1)"].caption) != expect + " - F1") std::abort();
    return 0;
}
