#pragma once
// Recording stand-ins for the main window and the karaoke monitor window as
// the display tick and the lyric renderers see them. Every call is noted in
// one ordered log; tests add their own hook calls to the same log with Note.

#include "karaoke/main_display_view.h"
#include "karaoke/monitor_view.h"

#include <map>
#include <string>
#include <vector>

namespace zv::main_view_test {

class RecordingMainView : public MainDisplayView {
public:
    // The ordered log: "labelTime=1:02", "slider=40", "midiMeter=100", ...
    std::vector<std::string> log;
    void Note(const std::string& s) { log.push_back(s); }

    MainViewFlags flags;
    bool imageLogo = false;
    bool logo2 = true;
    std::string mediaPath;

    // Last values written.
    std::map<MainLabel, std::string> labels;
    std::vector<uint32_t> countdownColors;
    int slider = -1;
    int midiMeter = -1;
    int audioMeter = -1;
    int cdgPictures = 0;
    std::vector<std::string> messages;

    bool Wrote(const std::string& prefix) const {
        for (const auto& s : log)
            if (s.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Index of the first log entry starting with prefix, or -1.
    int IndexOf(const std::string& prefix) const {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }

    MainViewFlags Flags() const override { return flags; }
    void SetLabel(MainLabel l, const std::string& text) override {
        labels[l] = text;
        Note(std::string(MainLabelControl(l)) + "=" + text);
    }
    void SetCountdownColor(uint32_t color) override {
        countdownColors.push_back(color);
        Note("countdownColor=" + std::to_string(color));
    }
    void SetSliderTime(int value) override {
        slider = value;
        Note("slider=" + std::to_string(value));
    }
    void SetMidiMeter(int value) override {
        midiMeter = value;
        Note("midiMeter=" + std::to_string(value));
    }
    void SetAudioMeter(int value) override {
        audioMeter = value;
        Note("audioMeter=" + std::to_string(value));
    }
    bool ImageLogoVisible() const override { return imageLogo; }
    bool Logo2Visible() const override { return logo2; }
    std::string SongMediaPath() const override { return mediaPath; }
    void ShowCdgPicture(const QImage&) override {
        ++cdgPictures;
        Note("ImageCDG");
    }
    void ShowTransientMessage(const std::string& text) override {
        messages.push_back(text);
        Note("message=" + text);
    }
};

class RecordingMonitorView : public MonitorView {
public:
    std::map<MonitorElement, bool> visible{{MonitorElement::ImageLogo, false},
                                           {MonitorElement::Logo2, false},
                                           {MonitorElement::PictureVideo, false},
                                           {MonitorElement::ImageCDG, false}};
    int bannerHeight = 0;
    bool bannerLoaded = false;
    int cdgPictures = 0;

    bool Visible(MonitorElement e) const override { return visible.at(e); }
    void SetVisible(MonitorElement e, bool v) override { visible[e] = v; }
    void ShowCdgPicture(const QImage&) override { ++cdgPictures; }
    int BannerHeight() const override { return bannerHeight; }
    bool BannerLoaded() const override { return bannerLoaded; }
};

}  // namespace zv::main_view_test
