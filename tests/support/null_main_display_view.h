#pragma once
// A main display view that shows nothing: for runs without a main window
// (the lyric picture tool) and as a base for tests that need one answer only.

#include "karaoke/main_display_view.h"

#include <QtGui/QImage>

#include <cstdint>
#include <string>

namespace zv::test {

class NullMainDisplayView : public MainDisplayView {
public:
    MainViewFlags Flags() const override { return {}; }
    void SetLabel(MainLabel, const std::string&) override {}
    void SetCountdownColor(uint32_t) override {}
    void SetSliderTime(int) override {}
    void SetMidiMeter(int) override {}
    void SetAudioMeter(int) override {}
    bool ImageLogoVisible() const override { return false; }
    bool Logo2Visible() const override { return false; }
    std::string SongMediaPath() const override { return {}; }
    void ShowCdgPicture(const QImage&) override {}
    void ShowTransientMessage(const std::string&) override {}
};

}  // namespace zv::test
