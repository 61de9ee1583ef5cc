#pragma once
// The channel panel's engine tests: the sequencer's recording fixture with
// the panel's own members beside it.

#include "mixer/channel_panel_state.h"
#include "shell/shell_state.h"
#include "songsettings/channel_defaults.h"
#include "songsettings/songsettings_state.h"
#include "tests/sequencer/seq_fixture.h"

#include <string>
#include <vector>

namespace zv::test {

class MixerPanelTest : public SeqTest {
protected:
    ChannelPanelState panel;

    void SetUp() override {
        SeqTest::SetUp();
        SetChannelDefaults(s, false);
        songset::BuildDrumNoteNames(app.songset);
        songset::ResetDrumMapsLocked(s);
        songset::SetDefaultDrumEdit(app.songset.DrumEdits);
    }

    // A note sounding on a channel as the tick leaves it.
    void Sounding(int channel, int note) {
        SendNoteMarked(s, 0x90 + channel - 1, note, 100, channel - 1, note + 32, true);
        rec.clear();
    }
};

}  // namespace zv::test
