/*
 * Two fakes for the video outputs, one for the main window and one for the monitor. Setters store
 * the latest value in a public field and append a line to the log; plain queries answer from the
 * fields and leave no line. When both sides are built on the same vector, their lines interleave
 * in call order, and the name helpers turn the enum values into the text used there.
 */
#pragma once
// Recording main-window and monitor sides of the video outputs: what they
// show, their labels and the wait pointer; every change is also noted in a
// log (a test's own, shared with its other fakes, or the side's).

#include "media/video/video_outputs.h"

#include <map>
#include <string>
#include <vector>

namespace zv::test {

// Without a default case a compiler can warn when an enumerator is not handled; a value that
// matches no case falls out of the switch and gives "?".
inline const char* VideoControlName(VideoControl c) {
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

// LabelSave is both a control and a label. The log still tells them apart: visibility gives "show
// LabelSave" or "hide LabelSave", a text gives "LabelSave=" and the text.
inline const char* VideoLabelName(VideoLabel l) {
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

// Writes only through log_, which refers either to own_ or to the caller's vector. A caller's
// vector must outlive this object. As log_ is a reference, a copy would go on writing into the log
// of the object it was copied from.
class RecordingVideoMainSide : public IVideoMainSide {
public:
    RecordingVideoMainSide() : log_(own_) {}
    explicit RecordingVideoMainSide(std::vector<std::string>& log) : log_(log) {}

    // Set by the test and returned by InnerSize; nothing in this class changes it.
    QSize inner{1024, 600};
    bool listLocked = false;
    // Holds only controls that were set at least once. IsVisible reports a missing one as hidden,
    // so a test that must tell "never set" from "hidden" has to look in the map.
    std::map<VideoControl, bool> visible;
    std::map<VideoLabel, std::string> labels;
    bool waitPointer = false;
    // This and lyricStripWidth stay -1 until first set.
    int vocalRemover = -1;
    int lyricStripWidth = -1;

    const std::vector<std::string>& log() const { return log_; }

    QSize InnerSize() const override { return inner; }
    void SetVisible(VideoControl c, bool shown) override {
        visible[c] = shown;
        log_.push_back(std::string(shown ? "show " : "hide ") + VideoControlName(c));
    }
    bool IsVisible(VideoControl c) const override {
        auto it = visible.find(c);
        return it != visible.end() && it->second;
    }
    void SetLabel(VideoLabel l, const std::string& text) override {
        labels[l] = text;
        log_.push_back(std::string(VideoLabelName(l)) + "=" + text);
    }
    std::string Label(VideoLabel l) const override {
        auto it = labels.find(l);
        // A label never set and one set to an empty text both read as empty; only the map and the
        // log show the difference.
        return it == labels.end() ? std::string() : it->second;
    }
    void SetVocalRemoverSlider(int v) override {
        vocalRemover = v;
        log_.push_back("SliderVocalRemover=" + std::to_string(v));
    }
    void SetSaveVirtuallyEnabled(bool on) override {
        log_.push_back(std::string("CmdSaveVirtually ") + (on ? "on" : "off"));
    }
    void SetLyricStripWidth(int w) override {
        lyricStripWidth = w;
        log_.push_back("PictureLogVid width " + std::to_string(w));
    }
    bool ListLocked() const override { return listLocked; }
    void LayoutChordBar() override { log_.push_back("LayoutChordBar"); }
    void RedrawMixer() override { log_.push_back("RedrawMixer"); }
    void SetWaitPointer(bool on) override {
        waitPointer = on;
        log_.push_back(std::string("wait ") + (on ? "on" : "off"));
    }
    void RefreshStatus() override { log_.push_back("refresh"); }

private:
    std::vector<std::string> own_;
    std::vector<std::string>& log_;
};

// Works like the main side, with its own or a shared log. Each line starts with "monitor", which
// keeps the two sides distinguishable in a shared log.
class RecordingVideoMonitorSide : public IVideoMonitorSide {
public:
    RecordingVideoMonitorSide() : log_(own_) {}
    explicit RecordingVideoMonitorSide(std::vector<std::string>& log) : log_(log) {}

    // The answer of KarMonVisible, changed only by the test; showing the picture or the strip
    // leaves it alone.
    bool shown = true;
    int strip = -1;  // -1 never set, else the last visibility

    const std::vector<std::string>& log() const { return log_; }

    bool KarMonVisible() const override { return shown; }
    void ShowPictureVideo() override { log_.push_back("monitor PictureVideo"); }
    void SetLyricStripVisible(bool on) override {
        strip = on ? 1 : 0;
        log_.push_back(std::string("monitor strip ") + (on ? "on" : "off"));
    }
    void FormResize() override { log_.push_back("monitor FormResize"); }

private:
    std::vector<std::string> own_;
    std::vector<std::string>& log_;
};

}  // namespace zv::test
