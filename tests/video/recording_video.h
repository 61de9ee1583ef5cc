#pragma once
// Recorders of the video songs' neighbours: the video object, the main
// window and monitor sides and the peers, all writing into one log so a test
// can compare the order of a whole load with the documented one.

#include "media/video/video_object.h"
#include "media/video/video_outputs.h"
#include "tests/support/recording_video_sides.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zv::videotest {

using Log = std::vector<std::string>;

// Records every call into a log shared with the wait and the peers.
class RecordingVideoObject : public IVideoObject {
public:
    explicit RecordingVideoObject(Log& log) : log_(log) {}
    int state = 0;
    std::int64_t position = 0;
    std::int64_t stepMs = 5000;

    int loadResult = 0;
    std::function<void()> onLoad;  // runs inside Load (to look at state mid-load)
    int Load(int s, const std::string& p) override {
        Add("Load " + std::to_string(s) + " " + p);
        if (onLoad) onLoad();
        return loadResult;
    }
    void Play(int s) override { Add("Play " + std::to_string(s)); }
    void PlayLoop(int s, int a, int b, int c) override {
        Add("PlayLoop " + std::to_string(s) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
            std::to_string(c));
    }
    void Pause(int s) override { Add("Pause " + std::to_string(s)); }
    void Resume(int s) override { Add("Resume " + std::to_string(s)); }
    void Stop(int s) override { Add("Stop " + std::to_string(s)); }
    void Close(int s) override { Add("Close " + std::to_string(s)); }
    void Unload(int s) override { Add("Unload " + std::to_string(s)); }
    void SetPosition(int s, std::int64_t ms) override {
        position = ms;
        Add("SetPosition " + std::to_string(s) + " " + std::to_string(ms));
    }
    std::int64_t GetPosition(int) override { return position; }
    std::int64_t GetLength(int) override { return 180000; }
    void StepForward(int s) override {
        position += stepMs;
        Add("StepForward " + std::to_string(s));
    }
    void StepBack(int s) override {
        position = std::max<std::int64_t>(0, position - stepMs);
        Add("StepBack " + std::to_string(s));
    }
    void AttachWindow(int, int o, IVideoOutput*, int, int, int, int) override { Add("AttachWindow " + std::to_string(o)); }
    void SetWindowRect(int, int o, int, int, int, int) override { Add("SetWindowRect " + std::to_string(o)); }
    void SetRenderMode(int, int m) override { Add("SetRenderMode " + std::to_string(m)); }
    void KeepAspect(int, bool k) override { Add(std::string("KeepAspect ") + (k ? "1" : "0")); }
    void SetAudioDevice(int, int d) override { Add("SetAudioDevice " + std::to_string(d)); }
    void SetDelay(int, int ms) override { Add("SetDelay " + std::to_string(ms)); }
    int ExtractSound(int s, int) override { return Add("ExtractSound " + std::to_string(s)), 1; }
    std::string ExtractedFile(int) override { return {}; }
    int GetState(int) override { return state; }
    std::int64_t GetVideoLength(int) override { return 180000; }

private:
    void Add(std::string s) { log_.push_back(std::move(s)); }
    Log& log_;
};

using RecordingMainSide = test::RecordingVideoMainSide;
using RecordingMonitorSide = test::RecordingVideoMonitorSide;

}  // namespace zv::videotest
