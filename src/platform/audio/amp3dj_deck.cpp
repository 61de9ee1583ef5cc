// The deck on the mixer thread: what a slot's sound gives each block,
// through the stretcher and resampler for key and tempo, with its crossfades,
// de-click ramps and fades, and the transport commands that move it.
#include "platform/audio/amp3dj_impl.h"

namespace zv::platform {

void Amp3dj::Impl::StartFadeIn(SlotRender& r, int ms) {
    if (ms > 0) {
        r.fade = 0.0f;
        r.fadeStep = 1000.0f / (ms * static_cast<float>(rate));
        r.declick = len.declick;
    } else {
        r.fade = 1.0f;
        r.fadeStep = 0.0f;
        // From silence the sound rises over the de-click ramp, unless it is
        // the sound's own start.
        if (!r.playing) r.declick = r.pos > 0 ? 0 : len.declick;
    }
}

// Keeps the next `frames` of what the slot would play, to fade out over the
// sound that follows a jump.
void Amp3dj::Impl::CaptureOutgoing(SlotRender& r, int frames) {
    const int n = PullSource(r, jumpBuf.data(), frames);
    std::fill(jumpBuf.begin() + n * 2, jumpBuf.begin() + frames * 2, 0.0f);
    std::copy(jumpBuf.begin(), jumpBuf.begin() + frames * 2, r.xfadeBuf.begin());
    r.xfadeBufLen = frames;
    r.xfadeBufAt = 0;
}

void Amp3dj::Impl::RiseFromSilence(SlotRender& r, float* out, int frames) {
    for (int i = 0; i < frames && r.declick < len.declick; ++i) {
        const float a = Rise(r.declick++, len.declick);
        out[2 * i] *= a;
        out[2 * i + 1] *= a;
    }
}

void Amp3dj::Impl::MixOutgoing(SlotRender& r, float* out, int frames) {
    if (r.xfadeBufLen <= 0) return;
    const int n = std::min(r.xfadeBufLen - r.xfadeBufAt, frames);
    for (int i = 0; i < n; ++i) {
        const int k = r.xfadeBufAt + i;
        const float w = Rise(k + 1, r.xfadeBufLen);
        out[2 * i] = out[2 * i] * w + r.xfadeBuf[2 * k] * (1 - w);
        out[2 * i + 1] = out[2 * i + 1] * w + r.xfadeBuf[2 * k + 1] * (1 - w);
    }
    r.xfadeBufAt += n;
    if (r.xfadeBufAt >= r.xfadeBufLen) r.xfadeBufLen = r.xfadeBufAt = 0;
}

void Amp3dj::Impl::ApplyDeck(const Command& c) {
    SlotRender& r = render[c.slot];
    auto resetStretch = [&]() {
        // What still fades out (xfadeBuf) is sound already played: it
        // goes on whatever the slot does next.
        ClearStretcher(r);
        r.stretchActive = false;
        r.xfadeLeft = 0;
    };
    auto startStop = [&](bool pause) {
        r.startDelay = 0;
        if (!r.playing) return;
        r.stopping = pause ? SlotRender::kPausing : SlotRender::kStopping;
        if (r.fadeOutMs > 0) {
            r.fadeStep = -1000.0f / (r.fadeOutMs * static_cast<float>(rate));
        } else {
            // With no fade the slot stops at once; what it was about to play
            // rings out over the de-click ramp (at the level it sounds at).
            // A pause resumes where the sound was heard, not after the tail.
            const int64_t heard =
                r.stretchActive ? std::max<int64_t>(0, r.pos - static_cast<int64_t>(ChainBuffered(r))) : r.pos;
            CaptureOutgoing(r, len.declick);
            const float a = r.fade * r.fade * Rise(r.declick, len.declick);
            for (int i = 0; i < len.declick * 2; ++i) r.xfadeBuf[static_cast<size_t>(i)] *= a;
            r.playing = false;
            r.stopping = SlotRender::kNone;
            r.pos = pause ? heard : 0;
            resetStretch();
            if (r.sound) r.sound->SetReadPos(r.pos);
        }
        PostEvent(kEvStopped, c.slot);
    };
    switch (c.type) {
        case Cmd::SetSound:
            r.startDelay = 0;
            r.sound = static_cast<Sound*>(c.ptr);
            // A fast load trades the stretcher's quality for its speed.
            if (r.st) r.st->setSetting(SETTING_USE_QUICKSEEK, c.i != 0 ? 1 : 0);
            r.gen = c.gen;
            r.pos = 0;
            r.playing = false;
            r.stopping = SlotRender::kNone;
            r.looping = false;
            resetStretch();
            r.vocal.ResetState();
            r.eq.ResetState();
            break;
        case Cmd::Play:
        case Cmd::PlayLoop: {
            r.gen = c.gen;
            if (!r.sound) break;
            // A paused slot (c.i == 1) resumes where it stopped; a playing
            // one restarts from the beginning, crossfading from where it was.
            const bool restart = c.i != 1 && r.playing;
            if (restart) CaptureOutgoing(r, len.seekXfade);
            if (restart) r.pos = 0;
            // The start keeps its distance from the call exactly: one block
            // after it, wherever in the block before the call came.
            r.startDelay = 0;
            if (c.atNs > 0 && prevBlockNs > 0)
                r.startDelay = static_cast<int>(std::clamp<int64_t>(
                    (c.atNs - prevBlockNs) * rate / 1000000000LL, 0, kBlock - 1));
            r.startDelay += static_cast<int>(int64_t{c.delayMs} * rate / 1000);
            r.looping = c.type == Cmd::PlayLoop;
            r.ended = false;
            resetStretch();
            StartFadeIn(r, r.playFadeInMs > 0 && c.i != 1 ? r.playFadeInMs : r.fadeInMs);
            r.playing = true;
            r.stopping = SlotRender::kNone;
            r.meterZeroSent = false;
            PostEvent(kEvStarted, c.slot);
            break;
        }
        case Cmd::Resume:
            r.gen = c.gen;
            if (!r.sound) break;
            if (!r.playing || r.stopping != SlotRender::kNone) StartFadeIn(r, r.fadeInMs);
            r.playing = true;
            r.stopping = SlotRender::kNone;
            r.meterZeroSent = false;
            PostEvent(kEvStarted, c.slot);
            break;
        case Cmd::Pause:
            r.gen = c.gen;
            startStop(true);
            break;
        case Cmd::Stop:
            r.gen = c.gen;
            if (!r.playing) {
                r.pos = 0;
                resetStretch();
            }
            startStop(false);
            break;
        case Cmd::LeaveLoop:
            r.looping = false;
            break;
        case Cmd::Seek: {
            r.gen = c.gen;
            if (!r.sound) break;
            int64_t frames = r.sound->ExpectedFrames();
            // A playing slot crossfades from what it was playing.
            if (r.playing && r.stopping == SlotRender::kNone) CaptureOutgoing(r, len.seekXfade);
            r.pos = std::max<int64_t>(0, c.i * rate / 1000);
            if (frames >= 0) r.pos = std::min(r.pos, frames);
            // Beyond what is decoded: the worker serves this place first.
            int16_t probe[2];
            if (r.sound->ReadPcm(r.pos, probe, 1) == 0) r.sound->Want(r.pos);
            r.sound->SetReadPos(r.pos);
            resetStretch();
            break;
        }
        case Cmd::FadeIn: r.fadeInMs = static_cast<int>(c.i); break;
        case Cmd::FadeOut: r.fadeOutMs = static_cast<int>(c.i); break;
        case Cmd::PlayFadeIn: r.playFadeInMs = static_cast<int>(c.i); break;
        case Cmd::Pitch: r.pitch = c.f[0]; break;
        case Cmd::Tempo:
            r.tempo = c.f[0];
            r.turntable = 1.0f;
            break;
        case Cmd::TempoAlt:
            r.turntable = c.f[0];
            r.tempo = 1.0f;
            break;
        case Cmd::Rate: r.varispeed = c.f[0]; break;
        default: break;
    }
}

int Amp3dj::Impl::ReadDry(SlotRender& r, int64_t& pos, float* out, int frames, bool loop) {
    Sound* snd = r.sound;
    if (!snd) return 0;
    int done = 0;
    while (done < frames) {
        const int64_t end = snd->EndFrames();
        if (end >= 0 && pos >= end) {
            if (loop && end > 0 && r.looping) {
                pos = 0;  // loop points are seamless: next sample is the first
            } else {
                break;
            }
        }
        int n = snd->Read(pos, out + done * 2, frames - done);
        if (n == 0) {
            snd->Want(pos);
            // An offline render has time to wait for the decoder; real time
            // plays silence and holds the position until the sound is there.
            if (cfg.offline && cfg.offlineWaitsForDecoding && snd->WaitFor(pos, 20000)) continue;
            if (snd->EndFrames() >= 0 && pos >= snd->EndFrames()) continue;
            std::fill(out + done * 2, out + frames * 2, 0.0f);
            done = frames;
            break;
        }
        pos += n;
        done += n;
    }
    snd->SetReadPos(pos);
    return done;
}

// Source frames still inside the chain (stretcher and resampler), as
// source time.
double Amp3dj::Impl::ChainBuffered(const SlotRender& r) const {
    return r.st->numUnprocessedSamples() + (r.st->numSamples() + r.speed.BufferedInput()) * r.stretchTempo;
}

void Amp3dj::Impl::UpdateStretch(SlotRender& r) {
    const bool rt = realTime.load(std::memory_order_relaxed);
    const double key = rt ? std::exp2(static_cast<double>(r.pitch) / 12.0) : 1.0;
    // The resampler moves key and speed together; the stretcher restores
    // the tempo asked for: speed x stretch = tempo x turntable x rate.
    const double ratio = key * (rt ? r.turntable : 1.0f) * r.varispeed;
    const float stretch = static_cast<float>((rt ? r.tempo : 1.0f) / key);
    const bool want = ratio != 1.0 || stretch != 1.0f;
    if (want) {
        if (!r.st) return;  // no stretcher (not created): plays neutral
        if (!r.stretchActive) {
            ClearStretcher(r);
            r.stretchActive = true;
            r.dryPos = r.pos;
            r.xfadeLeft = r.playing && r.fade > 0 ? len.stretchXfade : 0;
            r.stretchTempo = 0;  // set both afresh
            r.speedRatio = 0;
        }
        if (stretch != r.stretchTempo) {
            r.st->setTempo(stretch);
            r.stretchTempo = stretch;
        }
        if (ratio != r.speedRatio) {
            r.speed.SetRatio(ratio);
            r.speedRatio = ratio;
        }
    } else if (r.stretchActive) {
        // Back to the sound itself at the audible position, crossfading
        // from what the chain still holds.
        int64_t audible = std::max<int64_t>(0, r.pos - static_cast<int64_t>(ChainBuffered(r)));
        CaptureOutgoing(r, len.stretchXfade);
        r.pos = audible;
        ClearStretcher(r);
        r.stretchActive = false;
        r.xfadeLeft = 0;
    }
}

int Amp3dj::Impl::PullChain(SlotRender& r, float* out, int frames) {
    auto stretched = [&](float* buf, int n) {
        while (r.st->numSamples() < static_cast<unsigned>(n)) {
            if (!r.srcEnded) {
                int got = ReadDry(r, r.pos, tmp.data(), kBlock, true);
                if (got > 0) {
                    r.st->putSamples(tmp.data(), static_cast<unsigned>(got));
                    r.stExpected += got / static_cast<double>(r.stretchTempo);
                }
                if (got < kBlock) r.srcEnded = true;
                continue;
            }
            // After the end the stretcher still holds the last few ms of
            // its input (more the slower the tempo). The source's last
            // block, mirrored, pushes them out without a step; the output
            // is cut at the exact length below.
            const int64_t left = std::llround(r.stExpected) - r.stOut;
            if (static_cast<int64_t>(r.st->numSamples()) >= left || r.stPads >= 256) break;
            const int64_t end = r.pos;
            const int m = r.sound ? r.sound->Read(std::max<int64_t>(0, end - kBlock), tmp.data(),
                                                  static_cast<int>(std::min<int64_t>(end, kBlock)))
                                  : 0;
            std::reverse(reinterpret_cast<std::array<float, 2>*>(tmp.data()),
                         reinterpret_cast<std::array<float, 2>*>(tmp.data()) + m);
            std::fill(tmp.begin() + m * 2, tmp.begin() + kBlock * 2, 0.0f);
            r.st->putSamples(tmp.data(), kBlock);
            ++r.stPads;
        }
        unsigned want = static_cast<unsigned>(n);
        if (r.srcEnded)
            want = static_cast<unsigned>(std::clamp<int64_t>(std::llround(r.stExpected) - r.stOut, 0, n));
        const int got = static_cast<int>(r.st->receiveSamples(buf, want));
        r.stOut += got;
        return got;
    };
    return r.speed.Process(out, frames, stretched);
}

int Amp3dj::Impl::PullSource(SlotRender& r, float* out, int frames) {
    if (!r.stretchActive) {
        int got = ReadDry(r, r.pos, out, frames, true);
        std::fill(out + got * 2, out + frames * 2, 0.0f);
        RiseFromSilence(r, out, frames);
        MixOutgoing(r, out, frames);
        return got;
    }
    int got = PullChain(r, out, frames);
    std::fill(out + got * 2, out + frames * 2, 0.0f);
    if (r.xfadeLeft > 0) {
        int n = std::min(r.xfadeLeft, frames);
        ReadDry(r, r.dryPos, dryBuf.data(), n, true);
        for (int i = 0; i < n; ++i) {
            float w = Rise(len.stretchXfade - r.xfadeLeft + i + 1, len.stretchXfade);
            out[2 * i] = out[2 * i] * w + dryBuf[2 * i] * (1 - w);
            out[2 * i + 1] = out[2 * i + 1] * w + dryBuf[2 * i + 1] * (1 - w);
        }
        r.xfadeLeft -= n;
    }
    RiseFromSilence(r, out, frames);
    MixOutgoing(r, out, frames);
    return got;
}

void Amp3dj::Impl::ClearStretcher(SlotRender& r) {
    if (r.st) r.st->clear();
    r.speed.Reset();
    r.srcEnded = false;
    r.stExpected = 0;
    r.stOut = 0;
    r.stPads = 0;
}

void Amp3dj::Impl::EndOfSound(int s, SlotRender& r) {
    r.playing = false;
    r.pos = 0;
    r.stopping = SlotRender::kNone;
    ClearStretcher(r);
    r.stretchActive = false;
    SlotShared& sh = shared[s];
    if (sh.gen.load(std::memory_order_acquire) == r.gen) {
        int expect = kStatePlaying;
        sh.state.compare_exchange_strong(expect, kStateStopped);
        sh.posMs.store(0, std::memory_order_release);
    }
    PostEvent(kEvEndOfSound, s, 0, 0, 0, 0, r.gen);
}

void Amp3dj::Impl::PublishPosition(int s, SlotRender& r) {
    SlotShared& sh = shared[s];
    if (sh.gen.load(std::memory_order_acquire) != r.gen) return;  // a newer command spoke
    double pos = static_cast<double>(r.pos);
    if (r.stretchActive && r.st) {
        pos -= ChainBuffered(r);
        int64_t q = r.device < kMaxDevices ? queued[r.device].load(std::memory_order_relaxed) : 0;
        pos -= q * r.speedRatio * r.stretchTempo;
    } else {
        pos -= r.device < kMaxDevices ? queued[r.device].load(std::memory_order_relaxed) : 0;
    }
    if (pos < 0) pos = 0;
    sh.posMs.store(static_cast<int64_t>(pos * 1000.0 / rate), std::memory_order_release);
}

bool Amp3dj::Impl::RenderDeck(int s, SlotRender& r, float* out, int frames) {
    if (r.playing && r.sound && r.startDelay >= frames) {
        // A start timed beyond this block: silent, and the place is kept.
        r.startDelay -= frames;
        return false;
    }
    if (!r.playing || !r.sound) return false;
    UpdateStretch(r);
    std::vector<float>& own = slotBuf;
    std::fill(own.begin(), own.begin() + frames * 2, 0.0f);
    const int lead = std::min(r.startDelay, frames - 1);
    r.startDelay = 0;
    int got = lead + PullSource(r, own.data() + lead * 2, frames - lead);
    // Fades and stop ramps on the sound's own path.
    for (int i = lead; i < frames; ++i) {
        if (r.fadeStep != 0.0f) {
            r.fade += r.fadeStep;
            if (r.fade >= 1.0f) {
                r.fade = 1.0f;
                r.fadeStep = 0.0f;
            } else if (r.fade <= 0.0f) {
                r.fade = 0.0f;
                r.fadeStep = 0.0f;
            }
        }
        float a = r.fade * r.fade;
        own[2 * i] *= a;
        own[2 * i + 1] *= a;
    }
    for (int i = 0; i < frames * 2; ++i) out[i] += own[i];
    if (r.stopping != SlotRender::kNone && r.fade <= 0.0f) {
        bool stop = r.stopping == SlotRender::kStopping;
        r.playing = false;
        r.stopping = SlotRender::kNone;
        r.xfadeBufLen = r.xfadeBufAt = 0;  // faded to nothing
        if (stop) {
            r.pos = 0;
            ClearStretcher(r);
            r.stretchActive = false;
        }
    } else if (got < frames && !r.looping) {
        EndOfSound(s, r);
    }
    // A stopping or pausing slot keeps the position its call showed.
    if (r.playing && r.stopping == SlotRender::kNone) PublishPosition(s, r);
    return true;
}

}  // namespace zv::platform
