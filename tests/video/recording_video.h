#pragma once
// Recorders of the video songs' neighbours: the video object, the main
// window and monitor sides and the peers, all writing into one log so a test
// can compare the order of a whole load with the documented one.

#include "media/video/video_object.h"
#include "media/video/video_outputs.h"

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

inline const char* ControlName(VideoControl c) {
    switch (c) {
    case VideoControl::antvideo: return "antvideo";
    case VideoControl::CommandTablet: return "CommandTablet";
    case VideoControl::ImageCDG: return "ImageCDG";
    case VideoControl::LabelSave: return "LabelSave";
    case VideoControl::Slider2ndTrk: return "Slider2ndTrk";
    case VideoControl::FrameList: return "FrameList";
    case VideoControl::ImageLogo: return "ImageLogo";
    case VideoControl::Logo2: return "Logo2";
    case VideoControl::PictureLogVid: return "PictureLogVid";
    }
    return "?";
}

inline const char* LabelName(VideoLabel l) {
    switch (l) {
    case VideoLabel::TotMillsc: return "TotMillsc";
    case VideoLabel::LblTempo: return "LblTempo";
    case VideoLabel::LbLtempo2: return "LbLtempo2";
    case VideoLabel::LabelTitle: return "LabelTitle";
    case VideoLabel::LabelAuthor: return "LabelAuthor";
    case VideoLabel::LabelInterpreter: return "LabelInterpreter";
    case VideoLabel::LabelCurrent: return "LabelCurrent";
    case VideoLabel::LabelSave: return "LabelSave";
    }
    return "?";
}

// The main window: controls shown or hidden, label texts, the wait pointer.
class RecordingMainSide : public IVideoMainSide {
public:
    explicit RecordingMainSide(Log& log) : log_(log) {}
    QSize inner{1024, 600};
    bool listLocked = false;
    std::map<VideoControl, bool> visible;
    std::map<VideoLabel, std::string> labels;
    bool waitPointer = false;

    QSize InnerSize() const override { return inner; }
    void SetVisible(VideoControl c, bool shown) override {
        visible[c] = shown;
        log_.push_back(std::string(shown ? "show " : "hide ") + ControlName(c));
    }
    bool IsVisible(VideoControl c) const override {
        auto it = visible.find(c);
        return it != visible.end() && it->second;
    }
    void SetLabel(VideoLabel l, const std::string& text) override {
        labels[l] = text;
        log_.push_back(std::string(LabelName(l)) + "=" + text);
    }
    std::string Label(VideoLabel l) const override {
        auto it = labels.find(l);
        return it == labels.end() ? std::string() : it->second;
    }
    void SetVocalRemoverSlider(int v) override { log_.push_back("SliderVocalRemover=" + std::to_string(v)); }
    void SetSaveVirtuallyEnabled(bool on) override { log_.push_back(std::string("CmdSaveVirtually ") + (on ? "on" : "off")); }
    void SetLyricStripWidth(int w) override { log_.push_back("PictureLogVid width " + std::to_string(w)); }
    bool ListLocked() const override { return listLocked; }
    void LayoutChordBar() override { log_.push_back("LayoutChordBar"); }
    void RedrawMixer() override { log_.push_back("RedrawMixer"); }
    void ClearExtendedStyles() override { log_.push_back("ClearExtendedStyles"); }
    void SetWaitPointer(bool on) override {
        waitPointer = on;
        log_.push_back(std::string("wait ") + (on ? "on" : "off"));
    }
    void RefreshStatus() override { log_.push_back("refresh"); }

private:
    Log& log_;
};

class RecordingMonitorSide : public IVideoMonitorSide {
public:
    explicit RecordingMonitorSide(Log& log) : log_(log) {}
    bool shown = true;
    int strip = -1;  // -1 never set, else the last visibility
    bool KarMonVisible() const override { return shown; }
    void ShowPictureVideo() override { log_.push_back("monitor PictureVideo"); }
    void SetLyricStripVisible(bool on) override {
        strip = on ? 1 : 0;
        log_.push_back(std::string("monitor strip ") + (on ? "on" : "off"));
    }
    void FormResize() override { log_.push_back("monitor FormResize"); }

private:
    Log& log_;
};

}  // namespace zv::videotest
