// Random sequences of (key, modifier state, view flags) through the shortcut
// dispatcher of a Shell on recording fakes. Invariants: no crash; while a
// recording runs nothing but Esc has an effect; the key map lets at most one
// of a key's rows act, plus the search filter.

#include "core/core_state.h"
#include "mixer/mixer_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/key_map.h"
#include "shell/shortcuts.h"
#include "tests/shell/shell_fakes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kStates[] = {0, 1, 2, 3, 4, 6, 5, 7};

void SetFlags(zv::test::ShellRig& r, std::uint8_t f, std::uint8_t g) {
    zv::ShellViewFlags& v = r.app.shell.view;
    v.RecordingActive = f & 1;
    v.MediaExplorerVisible = f & 2;
    v.CatalogueVisible = f & 4;
    v.PreListenActive = f & 8;
    v.SearchActive = f & 16;
    v.SongListLocked = f & 32;
    r.c("FrameList").visible = f & 64;
    r.c("SearchCtl").visible = f & 128;
    r.app.mixer.SoundEditorOpen = g & 1;
    v.SamplePadsVisible = g & 2;
    r.app.seq.peers.DrummerVisible = g & 4;
    r.app.shell.shortcuts.MixerKeysMode = g & 8;
    r.app.core.derived.KeysLocked = g & 16;
    r.app.core.opt.DoubleEscape = g & 32;
    r.app.core.opt.SpaceFN = (g >> 6) & 3;
    r.app.core.opt.DigitKeysMode = (g >> 6) & 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zv::test::ShellRig r;
    int runs = 0;
    r.app.shell.commands.SetObserver([&runs](const std::string&, const zv::CommandArgs&) { ++runs; });
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const int key = data[i];
        const int shift = kStates[data[i + 1] & 7];
        SetFlags(r, data[i + 2], data[i + 3]);
        const bool recording = r.app.shell.view.RecordingActive;
        const std::size_t logBefore = r.log.size();
        runs = 0;
        r.s().Form_KeyDown(key, shift);
        if (recording && key != zv::vk::Escape && (runs != 0 || r.log.size() != logBefore)) std::abort();

        // The map alone: one row of the key, plus the search filter.
        zv::ShellShortcutHost host(r.s(), r.view, r.menus, r.pointer);
        zv::KeyContext k{r.app, host, key, shift};
        const int acted = zv::RunKeyMap(k);
        if (acted > 2) std::abort();
        if (acted == 2 && !(shift == 2 && r.c("SearchCtl").visible)) std::abort();
        if (r.app.shell.shortcuts.Dispatching) std::abort();  // the guard always ends
    }
    return 0;
}
