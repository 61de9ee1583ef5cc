#pragma once
// The audio player's video object: a video file on a player slot. Its sound,
// position, length, state and steps are the audio engine's slot; its pictures,
// window placement, aspect, render mode and delay go to the picture engine.

#include "media/video/video_outputs.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zv {

struct App;
namespace platform {
class IAudioPlayer;
}

class IVideoObject {
public:
    virtual ~IVideoObject() = default;
    virtual int Load(int slot, const std::string& path) = 0;  // 0 loaded
    virtual void Play(int slot) = 0;
    virtual void PlayLoop(int slot, int a, int b, int c) = 0;
    virtual void Pause(int slot) = 0;
    virtual void Resume(int slot) = 0;
    virtual void Stop(int slot) = 0;
    virtual void Close(int slot) = 0;
    virtual void Unload(int slot) = 0;
    virtual void SetPosition(int slot, std::int64_t ms) = 0;
    virtual std::int64_t GetPosition(int slot) = 0;
    virtual std::int64_t GetLength(int slot) = 0;
    virtual void StepForward(int slot) = 0;
    virtual void StepBack(int slot) = 0;
    // Output 0 is the main window's box, 1 the karaoke monitor's; an output
    // with no video takes the call and does nothing.
    virtual void AttachWindow(int slot, int output, IVideoOutput* box, int x, int y, int w, int h) = 0;
    virtual void SetWindowRect(int slot, int output, int x, int y, int w, int h) = 0;
    virtual void SetRenderMode(int slot, int mode) = 0;  // 3 fast scaling, 5 smooth
    virtual void KeepAspect(int slot, bool keep) = 0;
    virtual void SetAudioDevice(int slot, int device) = 0;
    virtual void SetDelay(int slot, int ms) = 0;
    // The sound track decoded to a WAV file in the private temporary folder;
    // 0 on success, and ExtractedFile gives its path (empty otherwise).
    virtual int ExtractSound(int slot, int mode) = 0;
    virtual std::string ExtractedFile(int slot) = 0;
    // Amp3dj.GetState(slot): 1 playing, 2 paused.
    virtual int GetState(int slot) = 0;
    // Amp3dj.GetVideoLength(slot).
    virtual std::int64_t GetVideoLength(int slot) = 0;
};

// The video object of the program: sound, position, length, state and steps
// on the audio engine's slot 0 (app.media.Amp3dj, looked up at every call);
// pictures through the picture engine on the outputs attached to it, only
// while VideoOnDirectX is off (on, the graphs show the pictures).
std::unique_ptr<IVideoObject> MakeAudioVideoObject(App& app);

// The audio engine's slot 0 as the pictures' clock, looked up at every call.
std::unique_ptr<ISoundSlot> MakeAudioSoundSlot(App& app);

}  // namespace zv
