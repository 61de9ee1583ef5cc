/*
 * Encodes a sound file to MP3 on a worker thread and completes a song render, with or without that
 * encoding step. RunCdHelper and OnRenderFinished share Encode, which checks the paths, starts a
 * job, polls it while UI events run, and turns the outcome into a reason text. The worker reports
 * through done_ and result_ and is stopped through cancel_. OnRenderFinished takes its paths and
 * flags from app.play and clears the flags, so they must be set before each render.
 */
#include "playback/mp3_export.h"

#include "core/app.h"
#include "core/helpers.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_player.h"
#include "playback/running_order.h"
#include "playback/song_type_labels.h"
#include "playback/transport.h"
#include "media/audio_song.h"
#include "song/song_load.h"
#include "core/core_state.h"
#include "playback/playback_state.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace zv {

namespace {

constexpr int kUiTextError = 123, kUiTextSaved = 247;
constexpr int kRenderSlot = 14;
// Between two looks at the worker the UI runs its events.
constexpr int kPollMs = 10;

namespace fs = std::filesystem;

// Why an export failed; the English text stands in until the slot is mapped.
enum : int {
    // A slot added here also needs a case in Reason, which otherwise returns an empty text while
    // the language has none for it.
    kUiTextSourceMissing = 800,
    kUiTextTargetFolderMissing = 801,
    kUiTextEncodingTimedOut = 802,
    kUiTextSourceUnreadable = 803,
    kUiTextEncoderFailed = 804,
    kUiTextTargetUnwritable = 805,
    kUiTextTargetEmpty = 806,
    kUiTextRenderFailed = 807,
};

std::string Reason(App& app, int slot) {
    const std::string& text = Ui(app.core.lang, slot);
    if (!text.empty()) return text;
    switch (slot) {
    case kUiTextSourceMissing: return "The source file was not found.";
    case kUiTextTargetFolderMissing: return "The target folder does not exist.";
    case kUiTextEncodingTimedOut: return "The encoding took too long and was stopped.";
    case kUiTextSourceUnreadable: return "The source file cannot be read.";
    case kUiTextEncoderFailed: return "The MP3 encoder failed.";
    case kUiTextTargetUnwritable: return "The target file cannot be written.";
    case kUiTextTargetEmpty: return "The exported file is empty.";
    case kUiTextRenderFailed: return "The song could not be rendered.";
    default: return {};
    }
}

std::string Mp3ResultReason(App& app, int r) {
    switch (r) {
    case platform::kMp3BadInput: return Reason(app, kUiTextSourceUnreadable);
    case platform::kMp3WriteFailed: return Reason(app, kUiTextTargetUnwritable);
    // Encode cancels a job only when its time is up, hence the timeout text.
    case platform::kMp3Cancelled: return Reason(app, kUiTextEncodingTimedOut);
    default: return Reason(app, kUiTextEncoderFailed);
    }
}

// The installed clock goes before steady_clock. Encode uses only the difference of two readings,
// so the starting point of either clock does not matter.
int64_t NowMs(App& app) {
    if (app.core.services.clock) return app.core.services.clock->NowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool NonEmptyFile(const std::string& path) {
    std::error_code ec;
    // The error code is tested last because file_size returns its largest value on failure, which
    // would pass as more than 0.
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
}

void ShowExportError(App& app, const std::string& what, const std::string& reason) {
    ShowMessage(app.core.services, Ui(app.core.lang, kUiTextError), "Error in module " + what + "\n" + reason,
                MsgIcon::Critical);
}

}  // namespace

// The worker uses this object's members, so it has to end before they go; destroying a std::thread
// that is still joinable would also terminate the program.
EngineMp3Job::~EngineMp3Job() {
    cancel_.store(true);
    if (worker_.joinable()) worker_.join();
}

void EngineMp3Job::Start(const std::string& source, const platform::Mp3Settings& settings,
                         const std::string& target) {
    // A finished worker stays joinable until joined, and assigning a new thread over it would
    // terminate the program. The flags are reset only after the join, so the old run cannot set
    // done_ for the new one.
    if (worker_.joinable()) worker_.join();
    cancel_.store(false);
    done_.store(false);
    // Paths and settings are captured by value, since the caller's arguments may be gone while the
    // worker runs.
    worker_ = std::thread([this, source, settings, target] {
        platform::DecodeOptions opt;
        opt.cancel = &cancel_;
        opt.keepNativeRate = true;
        platform::DecodedPcm sound;
        if (platform::DecodeToPcm(source, opt, sound) != platform::kLoadOk) {
            // Cancelling can make the decoder fail, so the flag decides whether the source gets
            // the blame.
            result_ = cancel_.load() ? platform::kMp3Cancelled : platform::kMp3BadInput;
        } else {
            result_ = platform::EncodeMp3(sound.pcm.data(), sound.frames, 2, sound.rate,
                                          settings, target, {}, &cancel_);
        }
        // Set last, so result_ is already written when done_ reads true.
        done_.store(true);
    });
}

int EngineMp3Job::Finish() {
    // The join makes the worker's write to result_ visible to this thread.
    if (worker_.joinable()) worker_.join();
    return result_;
}

namespace {

Mp3ExportResult Encode(App& app, const std::string& source, const std::string& target, int quality, bool showBox) {
    const std::string what = source + "*" + target + "*" + std::to_string(quality);
    // Each failure below leaves through here, so the box and the returned result carry the same
    // reason.
    auto fail = [&](const std::string& reason) {
        if (showBox) ShowExportError(app, what, reason);
        return Mp3ExportResult{false, reason};
    };
    if (!FileExists(source)) return fail(Reason(app, kUiTextSourceMissing));
    std::error_code ec;
    const fs::path folder = fs::path(target).parent_path();
    // A bare file name has an empty parent folder and passes; a path ending in a separator has no
    // file name and is refused.
    if (fs::path(target).filename().empty() || (!folder.empty() && !fs::is_directory(folder, ec)))
        return fail(Reason(app, kUiTextTargetFolderMissing));

    std::unique_ptr<IMp3Job> job = app.play.MakeMp3Job ? app.play.MakeMp3Job() : std::make_unique<EngineMp3Job>();
    job->Start(source, platform::Mp3QualityPreset(quality), target);
    Services& sv = app.core.services;
    // Without a wait service there is no polling and no time limit; Finish below simply blocks
    // until the job ends.
    if (sv.wait) {
        const int64_t start = NowMs(app);
        while (!job->Done()) {
            if (NowMs(app) - start > kMp3ExportTimeoutMs) {
                // Finish waits for the cancelled worker to end, so the partial target is removed
                // only after nothing writes to it any more.
                job->Cancel();
                job->Finish();
                RemoveQuietly(target);
                return fail(Reason(app, kUiTextEncodingTimedOut));
            }
            BlockingWait(sv, kPollMs, false);
        }
    }
    const int r = job->Finish();
    if (r != platform::kMp3Ok) return fail(Mp3ResultReason(app, r));
    // A good encoder result is not enough: the target must exist and hold at least one byte.
    if (!NonEmptyFile(target)) {
        RemoveQuietly(target);
        return fail(Reason(app, kUiTextTargetEmpty));
    }
    return {true, {}};
}

}  // namespace

Mp3ExportResult RunCdHelper(App& app, const std::string& source, const std::string& target, int quality) {
    return Encode(app, source, target, quality, true);
}

void OnRenderFinished(App& app, int slot, int result) {
    PlaybackState& s = app.play;
    s.InRenderFinished = true;
    // Taken once, so the function keeps to one mode although Encode runs UI events in between.
    const bool batch = s.BatchRenderBusy;
    bool ok = result == 0;
    bool errorShown = false;
    // The render's own code is appended, so a result of 5 ends the text with (5).
    std::string reason = ok ? std::string() : Reason(app, kUiTextRenderFailed) + " (" + std::to_string(result) + ")";
    const std::string wav = TempFilePath(app.core.paths, "temp_exp.wav").string();
    if (s.ExportToMp3) {
        DeckClose(app, kRenderSlot);
        if (ok) {
            // A batch reports its failures itself.
            const Mp3ExportResult r = Encode(app, wav, s.ExportTargetFile, app.core.derived.Mp3ExportQuality, !batch);
            ok = r.ok;
            errorShown = !r.ok && !batch;
            if (!r.ok) reason = r.reason;
        }
        // Done after a failed encoding too, so the next render does not inherit the MP3 step and
        // the temporary WAV is not kept.
        s.ExportToMp3 = false;
        RemoveQuietly(wav);
    }
    // Also covers a render straight to the target, which Encode has not checked.
    if (ok && !NonEmptyFile(s.ExportTargetFile)) {
        ok = false;
        reason = Reason(app, kUiTextTargetEmpty);
    }
    // Looks at ExportSourceFile, so it has to come before that file is removed below.
    if (ok && !batch && DetectMidiLyricsKind(app, s.ExportSourceFile) != 0) {
        // The export with lyrics becomes the loaded song (its chords and
        // lyrics join it once lyric synchronisation is built).
        StandAlone(app);
        // Held at 0 only around LoadAudio and then put back, so the user's setting survives the
        // load.
        const int autostart = app.core.opt.Autostart;
        app.core.opt.Autostart = 0;
        LoadAudio(app, s.ExportTargetFile);
        app.core.opt.Autostart = autostart;
        ShowSongTypeLabels(app, s.ExportTargetFile);
    }
    // The rendered MIDI copy goes at the end of every render.
    RemoveQuietly(s.ExportSourceFile);
    // A batch gets neither window nor box here. For a single export, errorShown prevents a second
    // box for a failure that Encode has already shown.
    if (slot == kRenderSlot && !batch) {
        if (s.window) s.window->ShowWaitWindow("", "", true);
        DeckClose(app, kRenderSlot);
        if (ok)
            ShowMessage(app.core.services, "OK", Ui(app.core.lang, kUiTextSaved), MsgIcon::Information);
        else if (!errorShown)
            ShowExportError(app, s.ExportTargetFile, reason);
    }
    // Written only on failure, so a later successful render does not wipe an earlier reason.
    if (batch && !ok) s.BatchRenderError = reason;
    // The flags fall after BatchRenderError is set, so code that finds the batch idle can already
    // read the reason.
    s.InRenderFinished = false;
    s.BatchRenderBusy = false;
}

}  // namespace zv
