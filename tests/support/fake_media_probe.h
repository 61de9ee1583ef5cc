#pragma once
// A scripted audio probe: a result per path (code 0 and no tags otherwise)
// and the log of every path probed, in order. Safe to call from a worker.

#include "library/import/import_check.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zv::test {

class FakeMediaProbe final : public library::IMediaProbe {
public:
    void Script(const std::string& path, library::MediaProbeResult r) {
        std::lock_guard<std::mutex> lock(m_);
        results_[path] = std::move(r);
    }
    library::MediaProbeResult Probe(const std::string& path) override {
        std::lock_guard<std::mutex> lock(m_);
        calls_.push_back(path);
        auto it = results_.find(path);
        return it == results_.end() ? library::MediaProbeResult{} : it->second;
    }
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(m_);
        return calls_;
    }

private:
    mutable std::mutex m_;
    std::map<std::string, library::MediaProbeResult> results_;
    std::vector<std::string> calls_;
};

}  // namespace zv::test
