#pragma once
// A walk sink that hands what the walk finds to a thread with an event loop:
// each call becomes a queued call on the context object's thread, in the
// order the walk made them. The context object must outlive the walk's
// thread (its owner ends the walk first); calls still queued when it goes are
// dropped with it.

#include "platform/walk_folders.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::platform {

struct WalkSinkTargets {
    std::function<void(std::vector<WalkRow>)> rows;
    std::function<void(const std::string& folder)> progress;
    std::function<void(const WalkSummary&)> finished;
};

class PostingWalkSink final : public IWalkSink {
public:
    PostingWalkSink(QObject* context, WalkSinkTargets targets)
        : context_(context), targets_(std::make_shared<WalkSinkTargets>(std::move(targets))) {}

    void Rows(std::vector<WalkRow> batch) override {
        Post([t = targets_, b = std::move(batch)]() mutable {
            if (t->rows) t->rows(std::move(b));
        });
    }
    void Progress(const std::string& folder) override {
        Post([t = targets_, folder] {
            if (t->progress) t->progress(folder);
        });
    }
    void Finished(const WalkSummary& summary) override {
        Post([t = targets_, summary] {
            if (t->finished) t->finished(summary);
        });
    }

private:
    template <typename F>
    void Post(F&& f) {
        QMetaObject::invokeMethod(context_, std::forward<F>(f), Qt::QueuedConnection);
    }

    QObject* context_;
    std::shared_ptr<WalkSinkTargets> targets_;
};

}  // namespace zv::platform
