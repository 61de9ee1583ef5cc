// The deck's loading: opening a file (at once, fast, or on a worker of its
// own), the decoding worker that fills the sound behind it, closing, and the
// analyses that read a loaded sound (silence at the ends, the wave view).
#include "platform/audio/amp3dj_impl.h"

#include <filesystem>

namespace zv::platform {

namespace {
bool LooksLikeUrl(const std::string& s) { return s.find("://") != std::string::npos; }
}  // namespace

namespace {
// What a sound reports while its worker decodes: the tempo (decks only) and
// the exact length once the end is reached.
void StartSoundWorker(Amp3dj::Impl& d, int slot, Sound& sound) {
    SlotShared* sh = &d.shared[slot];
    std::function<void(float)> bpm;
    if (slot == kSlotDeck0 || slot == kSlotDeck1)
        bpm = [&d, slot](float value) { d.PostEvent(kEvBpm, slot, 0, 0, 0, value); };
    sound.StartDecoding(std::move(bpm), [sh](int64_t ms) { sh->lengthMs.store(ms); });
}
}  // namespace

int Amp3dj::LoadImpl(int slot, const std::string& path, bool fast) {
    if (!IsValidSlot(slot)) return kLoadRefused;
    Close(slot);
    int code;
    std::shared_ptr<Sound> sound;
    if (path.empty() || LooksLikeUrl(path)) {
        code = kLoadRefused;
    } else {
        DecodeOptions opt;
        opt.rate = d_->rate;
        // A render that waits for decoding must come out the same on every
        // run: without the scan, where a seek lands in a damaged file
        // depends on how far decoding had got when it came.
        opt.scanLength = !fast || (d_->cfg.offline && d_->cfg.offlineWaitsForDecoding);
        code = OpenSound(path, opt, sound);
    }
    SlotShared& sh = d_->shared[slot];
    d_->PostEvent(kEvLoaded, slot, code);
    if (code != kLoadOk) return code;
    SlotUi& u = d_->ui[slot];
    u.sound = sound;
    sh.lengthMs.store(sound->LengthMs());
    sh.rate.store(sound->nativeRate);
    sh.isStream.store(false);
    sh.loaded.store(true);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    Command c;
    c.type = Cmd::SetSound;
    c.slot = static_cast<int8_t>(slot);
    c.gen = g;
    c.ptr = sound.get();
    c.i = fast ? 1 : 0;
    d_->Push(c);
    StartSoundWorker(*d_, slot, *sound);
    return code;
}

int Amp3dj::Load(int slot, const std::string& path) { return LoadImpl(slot, path, false); }
int Amp3dj::LoadFast(int slot, const std::string& path) { return LoadImpl(slot, path, true); }

namespace {
// The worker that opens a slot in the background; the result is installed
// on the UI thread when its event is delivered.
void StartWorker(Amp3dj::Impl& d, int slot, const std::string& target, bool stream, int eventCode) {
    SlotUi& u = d.ui[slot];
    SlotShared& sh = d.shared[slot];
    sh.opening.store(true);
    sh.isStream.store(stream);
    if (sh.state.load() != kStatePlaying) sh.state.store(kStateOpening);
    u.cancel.store(false);
    uint32_t gen = sh.gen.load();
    u.worker = std::thread([&d, slot, target, stream, eventCode, gen] {
        SlotUi& w = d.ui[slot];
        DecodeOptions opt;
        opt.isStream = stream;
        opt.cancel = &w.cancel;
        opt.rate = d.rate;
        std::shared_ptr<Sound> sound;
        int code = OpenSound(target, opt, sound);
        if (w.cancel.load()) return;
        w.pending = sound;
        w.pendingCode = code;
        EngineEvent e;
        e.internal = kAsyncDone;
        e.ev = AudioEvent{eventCode, slot, code, 0, 0, 0};
        e.gen = gen;
        d.Post(e);
        // The rest decodes in the background; its reports follow the event.
        if (sound) StartSoundWorker(d, slot, *sound);
    });
}
}  // namespace

int Amp3dj::LoadAsync(int slot, const std::string& path) {
    if (!IsValidSlot(slot)) return kLoadRefused;
    if (path.empty() || LooksLikeUrl(path)) return kLoadRefused;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return kLoadCannotOpen;
    Close(slot);
    StartWorker(*d_, slot, path, false, kEvLoadedAsync);
    return kLoadOk;
}

int Amp3dj::LoadStream(int slot, const std::string& url) {
    if (!IsValidSlot(slot)) return kLoadRefused;
    Close(slot);
    if (!IsAllowedStreamUrl(url)) {
        d_->PostEvent(kEvLoaded, slot, kLoadRefused);
        return kLoadRefused;
    }
    StartWorker(*d_, slot, url, true, kEvLoaded);
    return kLoadOk;
}

void Amp3dj::Close(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotUi& u = d_->ui[slot];
    SlotShared& sh = d_->shared[slot];
    u.cancel.store(true);
    if (u.worker.joinable()) u.worker.join();
    u.cancel.store(false);
    if (u.pending) u.pending->StopDecoding();
    u.pending.reset();
    // The file is closed when Close returns, even while the mixer still
    // holds the sound for a block.
    if (u.sound) u.sound->StopDecoding();
    sh.opening.store(false);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    sh.state.store(kStateStopped);
    sh.posMs.store(0);
    sh.lengthMs.store(0);
    sh.rate.store(0);
    sh.loaded.store(false);
    sh.isStream.store(false);
    Command c;
    c.type = Cmd::SetSound;
    c.slot = static_cast<int8_t>(slot);
    c.gen = g;
    c.ptr = nullptr;
    d_->Push(c);
    if (u.sound) {
        u.retired.push_back(std::move(u.sound));
        u.retiredAt.push_back(d_->pushed.load());
    }
    u.waveMin.clear();
    u.waveMax.clear();
    d_->FreeRetired();
}

bool Amp3dj::Impl::FinishAsyncOpen(const EngineEvent& e) {
    SlotShared* sh = &shared[e.ev.slot];
    int slot = e.ev.slot;
    SlotUi& u = ui[slot];
    if (u.worker.joinable()) u.worker.join();
    if (sh->gen.load() != e.gen && !sh->opening.load()) return false;  // closed meanwhile
    sh->opening.store(false);
    std::shared_ptr<Sound> sound = std::move(u.pending);
    if (e.ev.a == kLoadOk && sound) {
        u.sound = sound;
        sh->lengthMs.store(sound->LengthMs());
        sh->rate.store(sound->nativeRate);
        sh->loaded.store(true);
        uint32_t g = sh->gen.fetch_add(1) + 1;
        Command c;
        c.type = Cmd::SetSound;
        c.slot = static_cast<int8_t>(slot);
        c.gen = g;
        c.ptr = sound.get();
        Push(c);
        if (sh->state.load() == kStatePlaying) {
            // Play was asked while it opened: it sounds now.
            uint32_t g2 = sh->gen.fetch_add(1) + 1;
            Push(Simple(Cmd::Play, slot, g2));
        } else {
            sh->state.store(kStateStopped);
        }
    } else {
        sh->state.store(kStateStopped);
    }
    return true;
}

namespace {
// Hands the decoded sound from `from` on to `visit` in pieces, reading ahead
// as needed: a whole sound as its worker decodes it, a windowed one through
// a decoder of its own.
void VisitSound(Sound& s, int64_t from, const std::function<bool(int64_t, const int16_t*, int)>& visit) {
    if (s.kind() == Sound::Kind::Window) {
        ScanSoundFile(s.path, from, visit, s.rate);
        return;
    }
    std::vector<int16_t> buf(static_cast<size_t>(s.rate / 10) * 2);
    for (int64_t pos = from;;) {
        int n = s.ReadPcm(pos, buf.data(), s.rate / 10);
        if (n == 0) {
            if (!s.WaitFor(pos, 30000)) return;
            continue;
        }
        if (!visit(pos, buf.data(), n)) return;
        pos += n;
    }
}
}  // namespace

void Amp3dj::SkipSilence(int slot, int threshold, int64_t fromMs, int64_t& startMs,
                         int64_t& endMs) {
    startMs = std::max<int64_t>(0, fromMs);
    endMs = GetLength(slot);
    if (!IsValidSlot(slot)) return;
    std::shared_ptr<Sound> s = d_->ui[slot].sound;
    if (!s || s->kind() == Sound::Kind::Silent) return;
    const int64_t rate = s->rate;
    const int64_t block = rate / 100;  // 10 ms
    const int64_t fromBlock = startMs * rate / 1000 / block;
    // Peak of each 10 ms block reaches the threshold?
    int64_t first = -1, last = -1, blockNo = fromBlock, inBlock = 0;
    bool loud = false;
    const bool whole = s->kind() == Sound::Kind::Whole;
    VisitSound(*s, fromBlock * block, [&](int64_t, const int16_t* d, int n) {
        for (int i = 0; i < n; ++i) {
            if (std::abs(static_cast<int>(d[2 * i])) >= threshold ||
                std::abs(static_cast<int>(d[2 * i + 1])) >= threshold)
                loud = true;
            if (++inBlock == block) {
                if (loud) {
                    if (first < 0) first = blockNo;
                    last = blockNo;
                }
                loud = false;
                inBlock = 0;
                ++blockNo;
            }
        }
        // The start is all a windowed sound needs; a whole one is read to the end.
        return whole || first < 0;
    });
    if (inBlock > 0 && loud) {
        if (first < 0) first = blockNo;
        last = blockNo;
    }
    if (first < 0) return;  // nothing reaches the threshold: (from, length)
    // One block of lead-in keeps a soft attack; never before fromMs.
    startMs = std::max<int64_t>(startMs, std::max<int64_t>(0, first - 1) * block * 1000 / rate);
    if (whole && s->Complete()) {
        int64_t frames = s->ExpectedFrames();
        endMs = std::min(frames, (last + 2) * block) * 1000 / rate;
    }
}

void Amp3dj::AnalyzeWave(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotUi& u = d_->ui[slot];
    std::shared_ptr<Sound> s = u.sound;
    if (!s) return;
    d_->PostEvent(kEvAnalyzeStarted, slot);
    const int64_t block = s->rate / 100;
    const int64_t expected = std::max<int64_t>(1, s->ExpectedFrames());
    u.waveMin.clear();
    u.waveMax.clear();
    int peak = 0, lastTenth = 0, inBlock = 0;
    int16_t mn = 0, mx = 0;
    int64_t frames = 0;
    auto close = [&] {
        u.waveMin.push_back(mn);
        u.waveMax.push_back(mx);
        peak = std::max({peak, static_cast<int>(mx), -static_cast<int>(mn)});
        mn = mx = 0;
        inBlock = 0;
    };
    if (s->kind() == Sound::Kind::Silent) {
        frames = s->ExpectedFrames();
        u.waveMin.assign(static_cast<size_t>((frames + block - 1) / block), 0);
        u.waveMax = u.waveMin;
    } else {
        VisitSound(*s, 0, [&](int64_t, const int16_t* d, int n) {
            for (int i = 0; i < n * 2; ++i) {
                mn = std::min(mn, d[i]);
                mx = std::max(mx, d[i]);
                if (i % 2 == 1 && ++inBlock == block) close();
            }
            frames += n;
            int tenth = static_cast<int>(std::min<int64_t>(9, frames * 10 / expected));
            if (tenth > lastTenth) {
                lastTenth = tenth;
                d_->PostEvent(kEvAnalyzeProgress, slot, tenth * 10);
            }
            return true;
        });
        if (inBlock > 0) close();
    }
    d_->PostEvent(kEvAnalyzeProgress, slot, 100);
    d_->PostEvent(kEvAnalyzeDone, slot, static_cast<int>(u.waveMin.size()), std::min(peak, 32767),
                  static_cast<int>(frames * 1000 / s->rate));
}

}  // namespace zv::platform
