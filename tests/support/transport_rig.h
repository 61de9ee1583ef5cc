#pragma once
// The tempo, key, slider and locator controls with the real engines under
// them: the sequencer on recording outputs (the song model's seek reaching
// it), the recording audio component with the video object over it, and
// the recording main window (labels, slider, locator rows; focus and logo).
// Seeks() says where each engine's position went.

#include "core/core_state.h"
#include "media/media_state.h"
#include "media/video/video_object.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/song_bridge.h"
#include "tests/media/fake_audio_player.h"
#include "tests/sequencer/seq_fixture.h"
#include "tests/support/recording_playback_window.h"
#include "tests/support/recording_transport_window.h"

#include <memory>
#include <string>
#include <vector>

namespace zv::test {

class TransportRig : public SeqTest {
protected:
    // The audio deck that plays; the video is on slot 0.
    static constexpr int kDeck = 1;

    void SetUp() override {
        SeqTest::SetUp();
        InstallSequencerSongHooks(app);
        app.controls.window = w;
        app.play.window = pw;
        pw->logoVisible = false;  // a song is loaded
        app.media.Amp3dj = amp;
        app.media.CurrentDeck = kDeck;
        app.core.opt.VideoOnDirectX = false;
        video = MakeAudioVideoObject(app);
        app.video.videoObject = video.get();
        ClearSeeks();
    }
    void TearDown() override {
        app.video.videoObject = nullptr;
        SeqTest::TearDown();
    }

    // The song position goes where no seek goes (-1), so a seek shows by
    // moving it.
    void ClearSeeks() {
        s.SongPos = kNoSeek;
        amp->Clear();
    }
    // "MIDI <ms>" for a sequencer seek, "audio <ms>" and "video <ms>" for
    // the deck's and the video's, in that order; since ClearSeeks.
    std::vector<std::string> Seeks() const {
        std::vector<std::string> out;
        if (s.SongPos.load() != kNoSeek)
            out.push_back("MIDI " + std::to_string(static_cast<long long>(s.SongPos.load())));
        for (const auto& c : amp->Texts("Seek(")) {
            const bool deck = c.rfind("Seek(" + std::to_string(kDeck) + ",", 0) == 0;
            out.push_back((deck ? "audio " : "video ") + c.substr(c.find(", ") + 2, c.size() - c.find(", ") - 3));
        }
        return out;
    }

    std::shared_ptr<RecordingTransportWindow> w = std::make_shared<RecordingTransportWindow>(app);
    std::shared_ptr<RecordingPlaybackWindow> pw = std::make_shared<RecordingPlaybackWindow>();
    std::shared_ptr<FakeAudioPlayer> amp = std::make_shared<FakeAudioPlayer>();
    std::unique_ptr<IVideoObject> video;

private:
    static constexpr double kNoSeek = -1.0;
};

}  // namespace zv::test
