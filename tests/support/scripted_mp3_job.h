#pragma once
// A recording MP3 encoding for the export's tests.

#include "playback/mp3_export.h"
#include "tests/support/fake_time.h"

#include <fstream>
#include <string>
#include <vector>

namespace zv::test {

// An encoder that takes `runMs` of the fake clock, then writes a few bytes
// (or fails with `result`); its Start and Cancel go to a log.
class ScriptedMp3Job : public IMp3Job {
public:
    ScriptedMp3Job(FakeMonotonicClock& clock, int64_t runMs, int result, std::vector<std::string>& log)
        : clock_(clock), runMs_(runMs), result_(result), log_(log) {}
    void Start(const std::string& source, const platform::Mp3Settings& s, const std::string& target) override {
        start_ = clock_.now;
        target_ = target;
        log_.push_back("Start " + source + " " + std::to_string(s.bitrateKbps));
    }
    bool Done() const override { return clock_.now - start_ >= runMs_; }
    void Cancel() override {
        cancelled_ = true;
        log_.push_back("Cancel");
    }
    int Finish() override {
        if (cancelled_) return platform::kMp3Cancelled;
        if (result_ == platform::kMp3Ok) std::ofstream(target_, std::ios::binary) << "mp3 bytes";
        return result_;
    }

private:
    FakeMonotonicClock& clock_;
    int64_t runMs_;
    int result_;
    std::vector<std::string>& log_;
    int64_t start_ = 0;
    std::string target_;
    bool cancelled_ = false;
};

}  // namespace zv::test
