/*
 * Keeps the last font, bounds, sheet and plain text in fields, and writes loading, colouring,
 * centring, selecting and showing to one ordered log. Scroll codes go to a list of their own, so
 * their order relative to the log entries is not kept.
 */
#pragma once
// A reading desk that records what it is asked, for the engine's tests.

#include "playback/reading_desk.h"

#include <string>
#include <vector>

namespace zv::test::desk {

class RecordingDesk : public IReadingDesk {
public:
    std::vector<std::string> log;
    DeskFont font;
    // No bounds have been set while these are still -1.
    int left = -1, top = -1, width = -1, height = -1;
    SheetContent sheet;
    std::string plain;
    bool shown = false;
    std::vector<int> scrolls;

    // Leaves no log entry, like SetBounds and SetPlainText, so a test can check the resulting
    // value but not when it was set.
    void SetDeskFont(const DeskFont& f) override { font = f; }
    void SetBounds(int l, int t, int w, int h) override { left = l, top = t, width = w, height = h; }
    void Load(const SheetContent& s) override {
        sheet = s;
        log.push_back("Load");
    }
    void SetPlainText(const std::string& text) override { plain = text; }
    void SetBackColor(int rgb) override { log.push_back("Back " + std::to_string(rgb)); }
    void ColorRange(int start, int length, int rgb) override {
        log.push_back("Color " + std::to_string(start) + " " + std::to_string(length) + " " + std::to_string(rgb));
    }
    void CenterRange(int start, int length) override {
        log.push_back("Center " + std::to_string(start) + " " + std::to_string(length));
    }
    void Select(int start, int length) override {
        log.push_back("Select " + std::to_string(start) + " " + std::to_string(length));
    }
    // Logs even when the state does not change, so showing twice gives two "Show" entries.
    void SetShown(bool s) override {
        shown = s;
        log.push_back(s ? "Show" : "Hide");
    }
    bool Shown() const override { return shown; }
    void Scroll(int code) override { scrolls.push_back(code); }
};

}  // namespace zv::test::desk
