#pragma once
// The running order against its real loaders, sequencer and a recording
// audio player, with a recording main window and status line. A loader that
// is handed a missing file says so in the status line and changes nothing,
// so the status line shows which files were loaded, in order.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_playback_window.h"

#include <memory>
#include <string>
#include <vector>

namespace zv::playback_test {

struct PlaybackRig {
    PlaybackRig() {
        auto& text = app.core.lang.UiText;
        if (text.size() < 730) text.resize(730);
        text[149] = "File Not Found.";
        app.play.window = win;
        app.core.services.status = status;
        app.media.Amp3dj = amp;
    }

    // The paths the loaders were handed (each one missing), in order.
    std::vector<std::string> Loaded() const {
        static const std::string kMissing = "File Not Found. -";
        std::vector<std::string> out;
        for (const auto& m : status->messages)
            if (m.rfind(kMissing, 0) == 0) out.push_back(m.substr(kMissing.size()));
        return out;
    }

    App app;
    std::shared_ptr<test::RecordingPlaybackWindow> win = std::make_shared<test::RecordingPlaybackWindow>();
    std::shared_ptr<test::RecordingStatus> status = std::make_shared<test::RecordingStatus>();
    std::shared_ptr<test::FakeAudioPlayer> amp = std::make_shared<test::FakeAudioPlayer>();
};

}  // namespace zv::playback_test
