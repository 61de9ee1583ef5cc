/*
 * Stands in for the application's transport neighbours: calls that ask for an action mostly append
 * a line of text to one log, so a test can check both what was asked and in what order. Queries
 * are answered from plain fields that the test sets beforehand. Work meant for the UI thread is
 * queued under a mutex and runs only when the test calls RunPosted, on the thread that calls it.
 * Tick seeks are logged first and reach the real adapter only while realSeeks is set.
 */
#pragma once
// A recorder of everything the tempo, key, slider and locator controls ask
// of their neighbours, with the main window's labels and slider held as
// plain values. Shared by the playback and editor suites.

#include "core/app.h"
#include "playback/tempo_key_peers.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::transport_test {

// Derives from the application's adapter so a test can keep the real seeks
// (realSeeks) while everything else is recorded.
class FakeTransportPeers : public AppTransportControlsPeers {
public:
    explicit FakeTransportPeers(App& app) : AppTransportControlsPeers(app) {}

    std::vector<std::string> log;
    std::map<std::string, std::string> captions;
    int slider = 0;
    bool logoVisible = false;
    bool windowVisible = true;
    bool editView = false;
    bool scoreSheet = false;
    bool videoPaused = false;  // toggled by PauseResume
    bool realSeeks = false;
    int focusCount = 0;
    // The value of TickLock at the latest ReleaseAllNotesLocked call, kept so a test can tell
    // whether the lock was held at that moment.
    bool tickLockAtRelease = false;
    // Work posted to the UI thread waits here until RunPosted.
    std::mutex postMutex;
    std::condition_variable postedCv;
    std::deque<std::function<void()>> posted;
    // Equals no running thread's id until ShowAllLocatorButtons is first called.
    std::thread::id showAllThread;

    std::string Caption(const std::string& label) override {
        // Looked up with find, since operator[] would add an empty caption for each label merely
        // asked about.
        auto it = captions.find(label);
        return it == captions.end() ? std::string() : it->second;
    }
    void SetCaption(const std::string& label, const std::string& text) override {
        captions[label] = text;
        log.push_back("SetCaption " + label + "=" + text);
    }
    bool MainWindowVisible() override { return windowVisible; }
    void FocusPicture1() override {
        ++focusCount;
        log.push_back("FocusPicture1");
    }
    bool LogoVisible() override { return logoVisible; }
    int SliderValue() override { return slider; }
    // Leaves no log entry; a test reads the slider field instead.
    void SetSliderValue(int percent) override { slider = percent; }
    void ShowAllLocatorButtons() override {
        showAllThread = std::this_thread::get_id();
        log.push_back("ShowAllLocatorButtons");
    }
    void ShowLoopLocatorButtons() override { log.push_back("ShowLoopLocatorButtons"); }
    void PostToUi(std::function<void()> fn) override {
        {
            std::lock_guard<std::mutex> g(postMutex);
            posted.push_back(std::move(fn));
        }
        postedCv.notify_all();
    }
    // Waits (bounded) until something was posted; true when it was.
    bool WaitPosted(std::chrono::milliseconds limit) {
        // The predicate is tested before sleeping, so work posted before this call returns true at
        // once; false means the limit passed with the queue still empty.
        std::unique_lock<std::mutex> g(postMutex);
        return postedCv.wait_for(g, limit, [this] { return !posted.empty(); });
    }
    void RunPosted() {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> g(postMutex);
            // The queue is emptied under the lock but run after its release, so a function may
            // itself call PostToUi without deadlocking. What it posts then waits for the next
            // RunPosted.
            work.swap(posted);
        }
        for (auto& fn : work) fn();
    }
    std::size_t PostedCount() {
        std::lock_guard<std::mutex> g(postMutex);
        return posted.size();
    }

    void SetAudioTempo(double factor) override { log.push_back("SetAudioTempo " + Num(factor)); }
    void ApplyAudioPitch() override { log.push_back("ApplyAudioPitch"); }
    void PauseResume() override {
        videoPaused = !videoPaused;
        log.push_back("pause_resume");
    }
    void SeekToTick(std::int32_t target, bool skip) override {
        log.push_back("SeekToTick " + std::to_string(target) + (skip ? ",True" : ",False"));
        if (realSeeks) AppTransportControlsPeers::SeekToTick(target, skip);
    }
    void SeekToTickLocked(std::int32_t target, bool skip) override {
        log.push_back("SeekToTickLocked " + std::to_string(target) + (skip ? ",True" : ",False"));
        if (realSeeks) AppTransportControlsPeers::SeekToTickLocked(target, skip);
    }
    void SeekAudio(std::int64_t ms, bool keep) override {
        log.push_back("SeekAudio " + std::to_string(ms) + (keep ? ",True" : ",False"));
    }
    void SeekVideo(std::int64_t ms) override { log.push_back("SeekVideo " + std::to_string(ms)); }
    void ReleaseAllNotesLocked() override {
        tickLockAtRelease = app_.seq.TickLock.load();
        log.push_back("ReleaseAllNotes");
    }
    void SetSecondTrackPitch(double semitones) override { log.push_back("Pitch17 " + Num(semitones)); }
    std::string TransposeChordName(const std::string& name, int step) override {
        // A marker rather than real transposition: "C" becomes "C+" for step 1 or 5, and "C-" for
        // step -1 or 0.
        return name + (step > 0 ? "+" : "-");
    }
    void TransposeChordNames(int step) override { log.push_back("TransposeChordNames " + std::to_string(step)); }
    bool EditViewVisible() override { return editView; }
    void RefreshEditorScore() override { log.push_back("REFRESH_SCORE"); }
    bool ScoreSheetVisible() override { return scoreSheet; }
    void InitScoreSheet(int which) override { log.push_back("Init_sheet " + std::to_string(which)); }

    // Entries of the log that start with prefix.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    static std::string Num(double v) {
        char b[32];
        // %g drops trailing zeros and keeps six significant digits, so expected strings read "2"
        // for 2.0 and "1.23457" for 1.234567.
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
};

}  // namespace zv::transport_test
