/*
 * Collects a walk's rows, progress and summaries under one mutex, with events holding the order in
 * which the three kinds of call arrived. The accessors lock and return copies, so they can be used
 * while a walk is running. The public vectors have no such protection: read them directly only
 * once no thread calls the sink any more.
 */
#pragma once
// Records what a folder walk hands its sink, from any thread.

#include "platform/walk_folders.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zv::test {

class RecordingWalkSink final : public platform::IWalkSink {
public:
    void Rows(std::vector<platform::WalkRow> batch) override {
        std::lock_guard lock(mutex_);
        // One size and one "rows" event per call, so an empty batch still shows up, as 0.
        batchSizes.push_back(batch.size());
        for (auto& r : batch) rows.push_back(std::move(r));
        events.push_back("rows");
    }
    void Progress(const std::string& folder) override {
        std::lock_guard lock(mutex_);
        progress.push_back(folder);
        events.push_back("progress");
    }
    void Finished(const platform::WalkSummary& s) override {
        std::lock_guard lock(mutex_);
        summaries.push_back(s);
        events.push_back("finished");
    }

    std::vector<std::string> Paths() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.path);
        return out;
    }
    std::set<std::string> PathSet() const {
        // Takes no lock itself, since Paths() does and std::mutex must not be locked twice by one
        // thread. Duplicate paths collapse in the set.
        const auto p = Paths();
        return {p.begin(), p.end()};
    }
    std::vector<std::string> Names() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.name);
        return out;
    }

    std::vector<platform::WalkRow> rows;
    std::vector<std::size_t> batchSizes;
    std::vector<std::string> progress;
    std::vector<platform::WalkSummary> summaries;
    std::vector<std::string> events;

private:
    mutable std::mutex mutex_;
};

}  // namespace zv::test
