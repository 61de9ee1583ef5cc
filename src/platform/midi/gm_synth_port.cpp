#include "platform/midi/gm_synth_port.h"

#include <fluidsynth.h>

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace zv::platform {

namespace {

void LogToDebug(int level, const char* message, void*) {
    if (level <= FLUID_ERR)
        qWarning("fluidsynth: %s", message);
    else
        qDebug("fluidsynth: %s", message);
}

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The drum-part parameter of a GS "use for rhythm part" message (40 1x 15):
// block x addresses part 10 for 0, parts 1–9 for 1–9 and parts 11–16 for A–F.
int GsPartToChannel(int block) {
    if (block == 0) return 9;
    if (block <= 9) return block - 1;
    return block;
}

}  // namespace

std::vector<std::string> GmSynthPort::DefaultFontCandidates() {
    return {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
            "/usr/share/sounds/sf2/TimGM6mb.sf2"};
}

GmSynthPort::GmSynthPort(Config cfg) : cfg_(std::move(cfg)) {
    if (cfg_.fontCandidates.empty()) cfg_.fontCandidates = DefaultFontCandidates();
    if (cfg_.blockFrames < 16) cfg_.blockFrames = 16;
    for (auto& ch : tuning_) ch.fill(0.0);
    ring_.resize(kQueue);
    fluid_set_log_function(FLUID_PANIC, LogToDebug, nullptr);
    fluid_set_log_function(FLUID_ERR, LogToDebug, nullptr);
    fluid_set_log_function(FLUID_WARN, LogToDebug, nullptr);
    fluid_set_log_function(FLUID_INFO, LogToDebug, nullptr);
    fluid_set_log_function(FLUID_DBG, LogToDebug, nullptr);
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", cfg_.sampleRate);
    // Device 16 is "all devices" for GS and XG messages, so the song's resets
    // and part settings act whatever device number they carry.
    fluid_settings_setint(settings_, "synth.device-id", 16);
    fluid_settings_setint(settings_, "synth.polyphony", 256);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    synth_ = new_fluid_synth(settings_);
}

GmSynthPort::~GmSynthPort() {
    if (driver_) delete_fluid_audio_driver(driver_);
    if (loader_.valid()) loader_.wait();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool GmSynthPort::loadFonts() {
    for (const std::string& path : cfg_.fontCandidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        if (!fluid_is_soundfont(path.c_str())) continue;
        if (fluid_synth_sfload(synth_, path.c_str(), 1) == FLUID_FAILED) continue;
        fontPath_ = path;
        return true;
    }
    fontPath_ = cfg_.fontCandidates.empty() ? std::string() : cfg_.fontCandidates.back();
    return false;
}

void GmSynthPort::startLoad() {
    if (loadStarted_.exchange(true)) return;
    loader_ = std::async(std::launch::async, [this] {
        bool ok = loadFonts();
        if (ok) {
            ready_.store(true);
        } else {
            loadFailedFlag_.store(true);
            accepting_.store(false);
            if (loadFailed_) loadFailed_(fontPath_);
        }
        return ok;
    });
}

bool GmSynthPort::waitReady() {
    if (!loader_.valid()) return ready_.load();
    loader_.wait();
    return ready_.load();
}

bool GmSynthPort::open() {
    // A font that failed to load is not retried by reopening; a new port
    // (made by the next listing) tries again.
    if (loadFailedFlag_.load()) return false;
    if (!synth_) return false;
    startLoad();
    accepting_.store(true);
    if (cfg_.mode == Mode::Live && !cfg_.externalRender && !driver_) {
        fluid_settings_setstr(settings_, "audio.driver", "alsa");
        fluid_settings_setstr(settings_, "audio.alsa.device", "default");
        fluid_settings_setint(settings_, "audio.period-size", cfg_.blockFrames);
        driver_ = new_fluid_audio_driver2(settings_, &GmSynthPort::audioCallback, this);
        if (!driver_) qWarning("GM synth: no audio output through ALSA");
    }
    return true;
}

void GmSynthPort::close() {
    accepting_.store(false);
    allSoundOffAndDrop();
}

std::int64_t GmSynthPort::nowNs() const {
    if (cfg_.mode == Mode::Offline)
        return static_cast<std::int64_t>(std::llround(static_cast<double>(framesRendered_.load()) *
                                                      1e9 / cfg_.sampleRate));
    return clock_ ? clock_() : SteadyNs();
}

bool GmSynthPort::push(bool sysex, const std::uint8_t* b, std::size_t n) {
    if (n > 256) return false;
    std::lock_guard<std::mutex> g(pushMutex_);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= kQueue) {
        overflow_.fetch_add(1);
        return false;
    }
    Msg& m = ring_[tail % kQueue];
    m.stampNs = nowNs() - CurrentSendContext().lateNs;
    m.len = static_cast<std::uint16_t>(n);
    m.sysex = sysex;
    std::copy(b, b + n, m.bytes.begin());
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

bool GmSynthPort::sendShort(const std::uint8_t* bytes, std::size_t len) {
    if (!accepting_.load() || len == 0) return false;
    // Until the font is there a note-on would find no instrument and be lost
    // half-way (no voice, yet the release later); drop it whole instead.
    if (!ready_.load() && (bytes[0] & 0xF0) == 0x90 && len == 3 && bytes[2] > 0) return false;
    return push(false, bytes, len);
}

bool GmSynthPort::sendSysEx(std::span<const std::uint8_t> bytes) {
    if (!accepting_.load()) return false;
    return push(true, bytes.data(), bytes.size());
}

void GmSynthPort::allSoundOffAndDrop() {
    dropUpTo_.store(tail_.load(std::memory_order_acquire), std::memory_order_release);
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
}

bool GmSynthPort::IsResetSysExBytes(std::span<const std::uint8_t> b) {
    static const std::vector<std::vector<std::uint8_t>> resets = {
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7},
    };
    for (const auto& r : resets)
        if (b.size() == r.size() && std::equal(r.begin(), r.end(), b.begin())) return true;
    return false;
}

void GmSynthPort::resetAll() {
    // Do the reset ourselves rather than rely on which of these messages the
    // library understands: programs, controllers and the drum channel.
    fluid_synth_system_reset(synth_);
    for (int ch = 0; ch < 16; ++ch) {
        fluid_synth_set_channel_type(synth_, ch, ch == 9 ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_bank_select(synth_, ch, ch == 9 ? 128 : 0);
        fluid_synth_program_change(synth_, ch, 0);
        fluid_synth_cc(synth_, ch, 121, 0);
    }
}

void GmSynthPort::applySysEx(const std::uint8_t* b, std::size_t n) {
    if (n < 2 || b[0] != 0xF0 || b[n - 1] != 0xF7) return;
    if (IsResetSysExBytes({b, n})) {
        resetAll();
        return;
    }
    // GS "use for rhythm part": F0 41 dev 42 12 40 1x 15 vv sum F7.
    if (n == 11 && b[1] == 0x41 && b[3] == 0x42 && b[4] == 0x12 && b[5] == 0x40 &&
        (b[6] & 0xF0) == 0x10 && b[7] == 0x15) {
        int sum = b[5] + b[6] + b[7] + b[8];
        if ((128 - sum % 128) % 128 != b[9]) return;  // a damaged message changes nothing
        int ch = GsPartToChannel(b[6] & 0x0F);
        bool drums = b[8] != 0;
        fluid_synth_set_channel_type(synth_, ch, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_bank_select(synth_, ch, drums ? 128 : 0);
        int sf = 0, bank = 0, prog = 0;
        fluid_synth_get_program(synth_, ch, &sf, &bank, &prog);
        fluid_synth_program_change(synth_, ch, prog);
        return;
    }
    if (applyGsEffectLevel(b, n)) return;
    // The library takes SysEx without its frame bytes.
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(b + 1), static_cast<int>(n - 2), nullptr,
                      nullptr, nullptr, 0);
}

namespace {

// A level within the synthesizer's range: the GS default 64 gives the
// synthesizer's own default sound, 0 none.
double ScaledLevel(fluid_settings_t* settings, const char* name, int gsLevel) {
    double def = 0, lo = 0, hi = 0;
    fluid_settings_getnum_default(settings, name, &def);
    fluid_settings_getnum_range(settings, name, &lo, &hi);
    return std::clamp(def * gsLevel / 64.0, lo, hi);
}

}  // namespace

// GS reverb level (40 01 33) and chorus level (40 01 3A), device 10h, with a
// correct checksum: F0 41 10 42 12 40 01 33|3A vv sum F7.
bool GmSynthPort::applyGsEffectLevel(const std::uint8_t* b, std::size_t n) {
    if (n != 11 || b[1] != 0x41 || b[3] != 0x42 || b[4] != 0x12 || b[5] != 0x40 || b[6] != 0x01) return false;
    if (b[7] != 0x33 && b[7] != 0x3A) return false;
    // Another device number, or a damaged message, changes nothing.
    if (b[2] != 0x10) return true;
    const int sum = b[5] + b[6] + b[7] + b[8];
    if ((128 - sum % 128) % 128 != b[9]) return true;
    if (b[7] == 0x33)
        fluid_synth_set_reverb_group_level(synth_, -1, ScaledLevel(settings_, "synth.reverb.level", b[8]));
    else
        fluid_synth_set_chorus_group_level(synth_, -1, ScaledLevel(settings_, "synth.chorus.level", b[8]));
    return true;
}

double GmSynthPort::reverbLevel() const {
    double level = -1;
    if (synth_) fluid_synth_get_reverb_group_level(synth_, 0, &level);
    return level;
}

double GmSynthPort::chorusLevel() const {
    double level = -1;
    if (synth_) fluid_synth_get_chorus_group_level(synth_, 0, &level);
    return level;
}

double GmSynthPort::defaultReverbLevel() const {
    double level = -1;
    if (settings_) fluid_settings_getnum_default(settings_, "synth.reverb.level", &level);
    return level;
}

double GmSynthPort::defaultChorusLevel() const {
    double level = -1;
    if (settings_) fluid_settings_getnum_default(settings_, "synth.chorus.level", &level);
    return level;
}

void GmSynthPort::apply(const Msg& m) {
    const std::uint8_t* b = m.bytes.data();
    if (m.sysex) {
        applySysEx(b, m.len);
        return;
    }
    int st = b[0], ch = st & 0x0F;
    int d1 = m.len > 1 ? b[1] : 0, d2 = m.len > 2 ? b[2] : 0;
    switch (st & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
        case 0x90:
            if (d2 == 0)
                fluid_synth_noteoff(synth_, ch, d1);
            else
                fluid_synth_noteon(synth_, ch, d1, d2);
            break;
        case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
        case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
        default: break;  // system messages have no meaning to the synthesizer
    }
}

std::int64_t GmSynthPort::latencyNs() const {
    return static_cast<std::int64_t>(std::llround(cfg_.blockFrames * 1e9 / cfg_.sampleRate)) +
           scheduleLatencyNs_.load();
}

std::int64_t GmSynthPort::blockTimeNs(std::int64_t wakeNs, std::int64_t firstFrame) {
    // The stream's origin as the wake-ups show it: a wake-up is never early
    // for its block, so the earliest origin seen is the true one. Later
    // origins pull it up only slowly (the device's clock drifting from ours).
    // A stalled thread catches up with a burst of renders that brings the
    // origin straight back; one that stays far later for a while belongs to
    // a restarted stream.
    constexpr std::int64_t kFarNs = 50'000'000, kRestartNs = 250'000'000;
    const std::int64_t elapsed = static_cast<std::int64_t>(std::llround(static_cast<double>(firstFrame) * 1e9 / cfg_.sampleRate));
    const std::int64_t origin = wakeNs - elapsed;
    const bool far = streamAnchored_ && origin - streamOriginNs_ > kFarNs;
    if (!far) farSinceNs_ = -1;
    else if (farSinceNs_ < 0) farSinceNs_ = wakeNs;
    if (!streamAnchored_ || origin < streamOriginNs_ || (far && wakeNs - farSinceNs_ >= kRestartNs)) {
        streamOriginNs_ = origin;
        streamAnchored_ = true;
        farSinceNs_ = -1;
    } else if (!far) {
        streamOriginNs_ += (origin - streamOriginNs_) / 4096;
    }
    return streamOriginNs_ + elapsed;
}

void GmSynthPort::render(float* left, float* right, int frames) {
    const std::int64_t firstFrame = framesRendered_.load();
    // Messages are placed against the time this block will sound, not the
    // moment the thread woke: a late wake-up neither delays a message nor
    // moves it earlier.
    const std::int64_t blockStart = blockTimeNs(nowNs(), firstFrame);
    const std::int64_t latency = latencyNs();
    int done = 0;
    while (done < frames) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t drop = dropUpTo_.load(std::memory_order_acquire);
        if (drop > head) {
            head = drop;
            head_.store(head, std::memory_order_release);
        }
        int until = frames;
        while (head != tail_.load(std::memory_order_acquire)) {
            const Msg& m = ring_[head % kQueue];
            // Multiplied first: a time on a frame boundary gives that frame exactly.
            const double due = static_cast<double>(m.stampNs + latency - blockStart) * cfg_.sampleRate / 1e9;
            int at = due <= 0 ? 0 : static_cast<int>(std::floor(due));
            if (at > done) {
                until = std::min(at, frames);
                break;
            }
            apply(m);
            if (observer_) observer_(m.bytes.data(), m.len, firstFrame + done);
            ++head;
            head_.store(head, std::memory_order_release);
        }
        int n = until - done;
        if (n > 0) {
            fluid_synth_write_float(synth_, n, left, done, 1, right, done, 1);
            done += n;
        }
    }
    framesRendered_.fetch_add(frames);
}

int GmSynthPort::audioCallback(void* data, int len, int, float*[], int nout, float* out[]) {
    auto* self = static_cast<GmSynthPort*>(data);
    if (nout < 2) return FLUID_FAILED;
    self->render(out[0], out[1], len);
    return FLUID_OK;
}

void GmSynthPort::setScaleTuning(int noteClass, int channel, double cents) {
    if (noteClass < 0 || noteClass > 11 || channel < 0 || channel > 15 || !synth_) return;
    tuning_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(noteClass)] = cents;
    // One tuning program per channel, so channels keep their own scales.
    fluid_synth_activate_octave_tuning(synth_, 0, channel, "scale",
                                       tuning_[static_cast<std::size_t>(channel)].data(), 1);
    fluid_synth_activate_tuning(synth_, channel, 0, channel, 1);
}

int GmSynthPort::programOf(int chan) const {
    int sf = 0, bank = 0, prog = 0;
    if (fluid_synth_get_program(synth_, chan, &sf, &bank, &prog) != FLUID_OK) return -1;
    return prog;
}

int GmSynthPort::bankOf(int chan) const {
    int sf = 0, bank = 0, prog = 0;
    if (fluid_synth_get_program(synth_, chan, &sf, &bank, &prog) != FLUID_OK) return -1;
    return bank;
}

int GmSynthPort::ccOf(int chan, int cc) const {
    int v = 0;
    if (fluid_synth_get_cc(synth_, chan, cc, &v) != FLUID_OK) return -1;
    return v;
}

}  // namespace zv::platform
