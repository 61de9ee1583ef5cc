#pragma once
// A recording main window as the tempo, key, slider and locator controls see
// it: its labels and slider held as plain values, the locator rows' repaints
// logged with the thread that asked and the loop pair they drew.

#include "core/app.h"
#include "playback/tempo_key_state.h"
#include "song/song_model.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

class RecordingTransportWindow : public ITransportControlsWindow {
public:
    explicit RecordingTransportWindow(const App& app) : app_(app) {}

    std::map<std::string, std::string> captions;
    int slider = 0;

    std::string Caption(const std::string& label) override {
        std::lock_guard<std::mutex> g(m_);
        auto it = captions.find(label);
        return it == captions.end() ? std::string() : it->second;
    }
    void SetCaption(const std::string& label, const std::string& text) override {
        std::lock_guard<std::mutex> g(m_);
        captions[label] = text;
        log_.push_back("SetCaption " + label + "=" + text);
    }
    int SliderValue() override { return slider; }
    void SetSliderValue(int percent) override { slider = percent; }
    void ShowAllLocatorButtons() override {
        {
            std::lock_guard<std::mutex> g(m_);
            showAllThreads_.push_back(std::this_thread::get_id());
            log_.push_back("ShowAllLocatorButtons");
        }
        showAll_.notify_all();
    }
    // Logs "ShowLoopLocatorButtons S<start> E<end>" with the pair it drew.
    void ShowLoopLocatorButtons() override {
        std::lock_guard<std::mutex> g(m_);
        log_.push_back("ShowLoopLocatorButtons S" + std::to_string(app_.song.LoopStartLocator) + " E" +
                       std::to_string(app_.song.LoopEndLocator));
    }

    std::vector<std::string> Log() const {
        std::lock_guard<std::mutex> g(m_);
        return log_;
    }
    void ClearLog() {
        std::lock_guard<std::mutex> g(m_);
        log_.clear();
        showAllThreads_.clear();
    }
    // Waits (bounded) until ShowAllLocatorButtons was called; true when it was.
    bool WaitShowAll(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> g(m_);
        return showAll_.wait_for(g, limit, [this] { return !showAllThreads_.empty(); });
    }
    // The threads ShowAllLocatorButtons was called on, in order.
    std::vector<std::thread::id> ShowAllThreads() const {
        std::lock_guard<std::mutex> g(m_);
        return showAllThreads_;
    }

private:
    const App& app_;
    mutable std::mutex m_;
    std::condition_variable showAll_;
    std::vector<std::string> log_;
    std::vector<std::thread::id> showAllThreads_;
};

}  // namespace zv::test
