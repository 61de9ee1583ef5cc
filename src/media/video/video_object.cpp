/*
 * Presents the audio player as a video object: sound calls go to the player's slots, and picture
 * calls for slot 0 go to the video engine. Load opens the sound first and then, when
 * VideoOnDirectX is off and an output is attached, the pictures. ownsPictures_ records that this
 * object opened them and guards its later calls into the engine. Outputs, aspect, scaling and
 * delay are stored even while nothing is open, and Load applies them. A small second class gives
 * the state and position of slot 0 as a clock.
 */
#include "media/video/video_object.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "media/media_state.h"
#include "media/video/video_engine.h"
#include "media/video/video_state.h"
#include "platform/atomic_file.h"
#include "platform/video/sound_extract.h"

#include <array>
#include <filesystem>

namespace zv {

namespace {

// Slots other than 0 have no pictures: the program only ever puts a video on 0.
constexpr int kVideoSlot = 0;

// p is a copy, so the caller's path keeps its backslashes.
std::string SlashPath(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// The player is looked up at each call and not kept, so this object can exist before the player
// and follows a replacement. Without a player the state is 0, which the engine does not count as
// playing.
class AudioSoundSlot final : public ISoundSlot {
public:
    explicit AudioSoundSlot(App& app) : app_(app) {}
    int GetState() override {
        platform::IAudioPlayer* amp = app_.media.Amp3dj.get();
        return amp ? amp->GetState(kVideoSlot) : 0;
    }
    std::int64_t GetPosition() override {
        platform::IAudioPlayer* amp = app_.media.Amp3dj.get();
        return amp ? amp->GetPosition(kVideoSlot) : 0;
    }

private:
    App& app_;
};

// Transport calls pass any slot number on to the player, but picture settings for slots other than
// 0 are ignored.
class AudioVideoObject final : public IVideoObject {
public:
    explicit AudioVideoObject(App& app) : app_(app) {}

    int Load(int slot, const std::string& path) override {
        platform::IAudioPlayer* amp = Amp();
        // Refused before anything is released, so a wrong slot number leaves the current video as
        // it is.
        if (!amp || slot != kVideoSlot) return platform::kLoadCannotOpen;
        // The old pictures go before the slot takes the new sound, because they read their time
        // from that slot.
        ReleasePictures();
        const std::string file = SlashPath(path);
        // Stays empty unless the player accepts the file. After a failed load HoldsVideo(0) is
        // then false, and Stop and Close leave the slot alone.
        path_.clear();
        const int rc = amp->Load(slot, file);
        if (rc != platform::kLoadOk) return rc;
        path_ = file;
        // With the graphs the pictures are theirs; here they follow the slot
        // on whatever outputs are attached.
        if (!app_.core.opt.VideoOnDirectX && (outputs_[0].box || outputs_[1].box)) {
            // A file without pictures does not fail the load: the sound stays loaded, rc is still
            // kLoadOk, and only ownsPictures_ remains false.
            ownsPictures_ = OpenVideoObjectViews(app_, file, outputs_[0].box, outputs_[1].box);
            if (ownsPictures_) {
                // Calls made before the pictures were open only stored these values, so they are
                // handed to the engine now.
                SetVideoKeepAspect(app_, keepAspect_);
                SetVideoSmoothScaling(app_, smooth_);
                // An empty rectangle is passed over, which leaves the whole box that
                // OpenVideoObjectViews has set.
                for (int o = 0; o < 2; ++o)
                    if (outputs_[o].box && !outputs_[o].rect.isEmpty()) SetVideoPictureRect(app_, o, outputs_[o].rect);
                // Must follow the opening, which puts the offset back to 0.
                SetVideoDelay(app_, delayMs_);
            }
        }
        return rc;
    }
    void Play(int slot) override {
        if (auto* amp = Amp()) amp->Play(slot);
    }
    // The arguments are the component's loop range; slot 0 loops the whole file.
    void PlayLoop(int slot, int, int, int) override {
        if (auto* amp = Amp()) amp->PlayLoop(slot);
    }
    void Pause(int slot) override {
        if (auto* amp = Amp()) amp->Pause(slot);
    }
    void Resume(int slot) override {
        if (auto* amp = Amp()) amp->Resume(slot);
    }
    // Slot 0 is also an audio deck: between videos it may hold the booked
    // next song, loaded ahead, which every stop of the song on stage would
    // otherwise close. Only the video this object loaded is stopped and closed.
    void Stop(int slot) override {
        if (!HoldsVideo(slot)) return;
        if (auto* amp = Amp()) amp->Stop(slot);
    }
    void Close(int slot) override {
        if (!HoldsVideo(slot)) return;
        if (auto* amp = Amp()) amp->Close(slot);
        // Pictures and path belong to slot 0, so closing another slot must not touch them.
        if (slot != kVideoSlot) return;
        ReleasePictures();
        path_.clear();
    }
    void Unload(int slot) override { Close(slot); }
    void SetPosition(int slot, std::int64_t ms) override {
        platform::IAudioPlayer* amp = Amp();
        if (!amp) return;
        amp->Seek(slot, ms);
        // The position is read back from the player instead of using ms, so the pictures go where
        // the sound really stands.
        if (slot == kVideoSlot && ownsPictures_) FollowSoundPosition(app_, amp->GetPosition(slot));
    }
    std::int64_t GetPosition(int slot) override {
        auto* amp = Amp();
        return amp ? amp->GetPosition(slot) : 0;
    }
    std::int64_t GetLength(int slot) override {
        auto* amp = Amp();
        return amp ? amp->GetLength(slot) : 0;
    }
    // The step size is the slot's (FastForwardMs, set at audio start-up).
    void StepForward(int slot) override { Step(slot, true); }
    void StepBack(int slot) override { Step(slot, false); }

    void AttachWindow(int slot, int output, IVideoOutput* box, int x, int y, int w, int h) override {
        if (slot != kVideoSlot || output < 0 || output > 1) return;
        // A box attached while pictures are open takes part from the next Load on; the call below
        // only moves the picture of an output the engine already has open.
        outputs_[output].box = box;
        outputs_[output].rect = QRect(x, y, w, h);
        if (ownsPictures_) SetVideoPictureRect(app_, output, outputs_[output].rect);
    }
    void SetWindowRect(int slot, int output, int x, int y, int w, int h) override {
        // A rectangle is taken only for an attached output, so AttachWindow has to come first.
        if (slot != kVideoSlot || output < 0 || output > 1 || !outputs_[output].box) return;
        outputs_[output].rect = QRect(x, y, w, h);
        if (ownsPictures_) SetVideoPictureRect(app_, output, outputs_[output].rect);
    }
    void SetRenderMode(int slot, int mode) override {
        if (slot != kVideoSlot) return;
        smooth_ = mode != 3;  // 3 fast scaling; 5 (and anything else) smooth
        if (ownsPictures_) SetVideoSmoothScaling(app_, smooth_);
    }
    void KeepAspect(int slot, bool keep) override {
        if (slot != kVideoSlot) return;
        keepAspect_ = keep;
        if (ownsPictures_) SetVideoKeepAspect(app_, keep);
    }
    // The sound is slot 0's, on the device the audio start-up gave slot 0.
    void SetAudioDevice(int, int) override {}
    void SetDelay(int slot, int ms) override {
        if (slot != kVideoSlot) return;
        delayMs_ = ms;
        if (ownsPictures_) SetVideoDelay(app_, ms);
    }
    // Gives 0 on success and 1 on any failure. The path is cleared first, so after a failure
    // ExtractedFile returns an empty string and not the former file.
    int ExtractSound(int slot, int) override {
        extracted_.clear();
        // The track is decoded from path_, so a Load must have succeeded and no Close followed it.
        if (slot != kVideoSlot || path_.empty()) return 1;
        platform::ExtractedSound sound;
        std::string error;
        if (!platform::DecodeSoundTrack(path_, sound, &error)) return 1;
        const std::filesystem::path folder = TempFolder(app_.core.paths);
        if (folder.empty()) return 1;  // no private folder: nowhere safe to write
        // The name is fixed, so each extraction replaces the file of the one before.
        const std::filesystem::path target = folder / "temp_exp.wav";
        if (!platform::WriteFileAtomic(target, platform::WavBytes(sound), &error)) return 1;
        extracted_ = target.string();
        return 0;
    }
    std::string ExtractedFile(int) override { return extracted_; }
    int GetState(int slot) override {
        auto* amp = Amp();
        return amp ? amp->GetState(slot) : 0;
    }
    // The container's length when pictures are open, else the sound's.
    std::int64_t GetVideoLength(int slot) override {
        // A container length of 0 or less is not used, and the sound's length is given instead.
        if (slot == kVideoSlot && ownsPictures_ && app_.video.info.lengthMs > 0) return app_.video.info.lengthMs;
        return GetLength(slot);
    }

private:
    struct Output {
        IVideoOutput* box = nullptr;
        QRect rect;
    };

    platform::IAudioPlayer* Amp() { return app_.media.Amp3dj.get(); }

    // The step size is not known here, so the new position is read from the player before the
    // pictures follow.
    void Step(int slot, bool forward) {
        platform::IAudioPlayer* amp = Amp();
        if (!amp) return;
        forward ? amp->StepForward(slot) : amp->StepBack(slot);
        if (slot == kVideoSlot && ownsPictures_) FollowSoundPosition(app_, amp->GetPosition(slot));
    }

    // Pictures that were opened through OpenVideo are not this object's, and the flag keeps them
    // from being released here.
    void ReleasePictures() {
        if (ownsPictures_) ReleaseVideo(app_);
        ownsPictures_ = false;
    }

    // True for each slot other than 0, so Stop and Close pass those on; slot 0 needs a path that
    // was loaded here.
    bool HoldsVideo(int slot) const { return slot != kVideoSlot || !path_.empty(); }

    App& app_;
    std::array<Output, 2> outputs_{};
    bool ownsPictures_ = false;
    bool keepAspect_ = false;
    bool smooth_ = true;
    int delayMs_ = 0;
    std::string path_;  // what slot 0 holds
    std::string extracted_;
};

}  // namespace

// The object keeps a reference to app, so app must outlive it.
std::unique_ptr<IVideoObject> MakeAudioVideoObject(App& app) { return std::make_unique<AudioVideoObject>(app); }

std::unique_ptr<ISoundSlot> MakeAudioSoundSlot(App& app) { return std::make_unique<AudioSoundSlot>(app); }

}  // namespace zv
