/*
 * Measures the playing time of a list on a worker thread while the waiting window shows the
 * progress. Both entry points gather their songs into a vector first, so the worker needs no
 * access to the list state. The job belongs to the window, and what the worker reports is queued
 * back to the job's own thread, where the widgets may be touched.
 */
#include "songlists/ui/quick_list_time.h"

#include "core/app.h"
#include "core/helpers.h"
#include "core/ui/wait_window.h"
#include "media/media_state.h"
#include "songlists/quick_list.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <thread>

namespace zv {

namespace {

// Lives as a child of the waiting window: closing the window destroys it,
// which stops the worker (before its next song) and waits for it, and drops
// every step still queued for the window.
class TotalTimeJob : public QObject {
public:
    TotalTimeJob(WaitingW* window, std::vector<TimedSong> songs, TotalTimeCounter counter, int denominator,
                 std::shared_ptr<IMediaLength> lengths)
        : QObject(window) {
        QPointer<WaitingW> target(window);
        // Started in the body, when cancelled_ and worker_ are both constructed. The worker holds
        // its own share of lengths, and it only passes target along; the queued steps are what
        // look inside it.
        worker_ = std::thread([this, target, songs = std::move(songs), counter, denominator, lengths] {
            MeasureTotalTime(
                songs, counter, denominator,
                [&lengths](const std::string& file) { return GetMediaLength(lengths.get(), file); },
                [this] { return cancelled_.load(); },
                [this, target](const TotalTimeStep& step) {
                    // The step is captured by value because the worker has moved on by the time
                    // this runs.
                    QMetaObject::invokeMethod(this, [target, step] {
                        if (!target) return;
                        target->TITLE->setText(QString::fromStdString(step.title));
                        target->SUBTITLE->setText(QString::fromStdString(step.subtitle));
                    }, Qt::QueuedConnection);
                });
            // Queued behind the last step, so the busy cursor goes once the texts are final.
            QMetaObject::invokeMethod(this, [target] {
                if (target) target->setCursor(Qt::ArrowCursor);
            }, Qt::QueuedConnection);
        });
    }
    // The flag goes up before the join, or closing would wait for the whole list. The join has to
    // happen here, while cancelled_ and the QObject base that the worker posts through still
    // exist.
    ~TotalTimeJob() override {
        cancelled_ = true;
        if (worker_.joinable()) worker_.join();
    }

private:
    std::atomic<bool> cancelled_{false};
    std::thread worker_;
};

void Start(App& app, std::vector<TimedSong> songs, TotalTimeCounter counter, int denominator) {
    ShowWaitWindow(kTotalTimeTitle, "", WaitWindowAction::Show);
    WaitingW* w = FindWaitingW();
    if (!w) return;
    w->CMDClose->show();
    w->setEnabled(true);
    w->setCursor(Qt::BusyCursor);
    // No pointer is kept: the window, as parent, deletes the job.
    new TotalTimeJob(w, std::move(songs), counter, denominator, app.media.MediaLength);
}

}  // namespace

void ComputeQuickListTime(App& app) {
    const SongListsState& s = app.lists;
    if (s.QuickList.empty()) return;
    std::vector<TimedSong> songs;
    songs.reserve(s.QuickList.size());
    // The second value tells whether the entry names a file of its own.
    for (const SongEntry& e : s.QuickList) songs.push_back({MeasuredFile(e), !e.File.empty()});
    Start(app, std::move(songs), TotalTimeCounter::Position, s.F10Count());
}

void ComputeGridListTime(App& app) {
    const SongListsState& s = app.lists;
    if (s.GridCols <= 0 || s.GridRows <= 0) return;
    std::vector<TimedSong> songs;
    // Column by column: (0,0), (0,1) and so on down, then (1,0). Empty cells add a blank
    // TimedSong, so the vector holds GridCols * GridRows items while the denominator counts just
    // the songs.
    for (int c = 0; c < s.GridCols; ++c)
        for (int r = 0; r < s.GridRows; ++r) {
            const SongEntry* e = GridEntryAt(s, c, r);
            songs.push_back(e ? TimedSong{MeasuredFile(*e), !e->File.empty()} : TimedSong{});
        }
    Start(app, std::move(songs), TotalTimeCounter::SongsBefore, CountGridSongs(s));
}

}  // namespace zv
