// The effect chain after a slot's source: vocal remover, EQ bands, the
// effects (parametric EQ, compressor, flanger, echo, reverb), gain and
// volume, the guard that keeps non-finite samples from the devices, and the
// level tap; with the commands and calls that set them.
#include "platform/audio/amp3dj_impl.h"

namespace zv::platform {

// The calls further down check the slot and clamp the values before queuing a command, and this
// switch relies on that. Each case only changes the slot's render state; RunChain acts on it when
// it next processes the slot.
void Amp3dj::Impl::ApplyChain(const Command& c) {
    SlotRender& r = render[c.slot];
    switch (c.type) {
        case Cmd::Volume:
            r.volTarget = c.f[0];
            // Nothing sounds on a stopped deck: the next start is at the new
            // volume from its first sample.
            if (!r.playing && c.slot != kSlotSynth) r.vol = r.volTarget;
            // The step is a size per frame without a sign; RunChain picks the direction. Going
            // from 1.0 to 0.5 over 10 ms at 48 kHz gives 0.5 / 480, about 0.00104 a frame. The
            // divisor never drops below one frame, so a tiny ramp cannot divide by zero. A command
            // that lands mid-ramp starts from the current value, so the level does not jump.
            r.volStep = std::fabs(r.volTarget - r.vol) /
                        std::max(1.0f, c.f[1] * static_cast<float>(rate) / 1000.0f);
            break;
        case Cmd::Gain:
            r.gainTarget = c.f[0];
            // kSlotSynth is left out of the snap, as for volume, so its gain ramps even while its
            // playing flag is false.
            if (!r.playing && c.slot != kSlotSynth) r.gain = r.gainTarget;
            r.gainStep = std::fabs(r.gainTarget - r.gain) /
                         std::max(1.0f, c.f[1] * static_cast<float>(rate) / 1000.0f);
            break;
        case Cmd::EnableGain:
            r.gainOn = c.i != 0;
            break;
        case Cmd::EqBand:
            r.eq.SetBand(c.f[0], c.f[1], c.f[2]);
            break;
        case Cmd::Vocal:
            r.vocal.Set(c.i != 0, static_cast<int>(c.f[0]), static_cast<int>(c.f[1]),
                        static_cast<int>(c.f[2]));
            break;
        case Cmd::EffectAttach:
            // The pointer is borrowed: SlotUi owns the Effects object, which must outlive its use
            // here.
            r.fx = static_cast<Effects*>(c.ptr);
            if (r.fx) {
                // Parameters that arrived before the object existed were kept in fxParams, so they
                // are loaded now. The index order used throughout is 0 compressor, 1 echo, 2
                // flanger, 3 parametric EQ, 4 reverb.
                r.fx->compressor.Set(r.fxParams[0].compressor);
                r.fx->echo.Set(r.fxParams[1].echo);
                r.fx->flanger.Set(r.fxParams[2].flanger);
                r.fx->parameq.Set(r.fxParams[3].parameq);
                r.fx->reverb.Set(r.fxParams[4].reverb);
            }
            break;
        case Cmd::EffectOn: {
            // EffectOn packs the effect code above the low byte and the switch into it: effect 7
            // on travels as 7 * 256 + 1 = 1793.
            int idx = EffectIndex(static_cast<int>(c.i >> 8));
            if (idx < 0) break;
            bool on = (c.i & 0xff) != 0;
            r.fxShare[idx].target = on ? 1.0f : 0.0f;
            // With nothing sounding there is nothing to crossfade.
            if (!r.playing) r.fxShare[idx].value = r.fxShare[idx].target;
            if (on && !r.fxOn[idx] && r.fx && r.fxShare[idx].value == 0) {
                // A fresh start must not replay an old state; one still
                // fading out goes on from where it is.
                if (idx == 0) r.fx->compressor.ResetState();
                if (idx == 2) r.fx->flanger.ResetState();
                if (idx == 3) r.fx->parameq.ResetState();
            }
            if (!on && r.fxOn[idx]) {
                // Echo and reverb stop taking input and ring out.
                if (idx == 1) {
                    // Ten seconds in frames, 480000 at 48 kHz. RunChain keeps processing the echo
                    // until this count runs out.
                    r.echoRing = rate * 10;
                } else if (idx == 4) {
                    // ReverbTime is in milliseconds and the tail is given twice that: 1000 ms at
                    // 48 kHz becomes 96000 frames.
                    r.reverbRing = static_cast<int>(r.fxParams[4].reverb.ReverbTime * static_cast<float>(rate) / 1000) * 2;
                }
            }
            if (on && !r.fxOn[idx] && r.fx) {
                // A count of zero means the old tail is spent, so the delay state is cleared.
                // While the tail still rings the state is kept, and new input joins it without a
                // cut.
                if (idx == 1 && r.echoRing == 0) r.fx->echo.ResetState();
                if (idx == 4 && r.reverbRing == 0) r.fx->reverb.ResetState();
            }
            // This is written last because the tests above compare the new switch with the
            // previous one.
            r.fxOn[idx] = on;
            break;
        }
        case Cmd::EffectParams: {
            int idx = EffectIndex(c.fx.effect);
            if (idx < 0) break;
            // Stored even when no Effects object exists yet, because EffectAttach loads the values
            // from here.
            r.fxParams[idx] = c.fx;
            if (r.fx) {
                switch (idx) {
                    case 0: r.fx->compressor.Set(c.fx.compressor); break;
                    case 1: r.fx->echo.Set(c.fx.echo); break;
                    case 2: r.fx->flanger.Set(c.fx.flanger); break;
                    case 3: r.fx->parameq.Set(c.fx.parameq); break;
                    case 4: r.fx->reverb.Set(c.fx.reverb); break;
                }
            }
            break;
        }
        case Cmd::Meter:
            r.meter = true;
            // A meter attached to a stopped slot counts its zero as already sent, so no level
            // event goes out until the slot plays.
            r.meterZeroSent = !r.playing;
            break;
        default: break;
    }
}

// Processes interleaved stereo in place. When sounding is false the vocal remover, EQ and effects
// are skipped, but the ramps, the guard and the meter still run. With realTime off, gain is
// bypassed as well and only volume shapes the signal.
void Amp3dj::Impl::RunChain(int s, SlotRender& r, float* out, int frames, bool sounding) {
    const bool rt = realTime.load(std::memory_order_relaxed);
    if (sounding) {
        if (rt) {
            r.vocal.Process(out, frames);
            r.eq.Process(out, frames);
        }
        if (r.fx && rt) {
            // Order: parametric EQ, compressor, flanger, echo, reverb. An
            // insert effect being switched is crossfaded with the dry
            // signal; a switched-off echo or reverb stops taking input and
            // rings out.
            float* wet = fxBuf.data();
            // An idle effect costs nothing and a fully on one runs in place; only a moving share
            // needs the wet copy. With dry 0.2, wet 0.6 and k 0.25 the result is 0.3.
            auto insert = [&](int idx, auto&& process) {
                EffectRamp& share = r.fxShare[idx];
                if (share.Idle()) return;
                if (share.Full()) {
                    process(out);
                    return;
                }
                std::copy(out, out + frames * 2, wet);
                process(wet);
                for (int i = 0; i < frames; ++i) {
                    // Next is called once per frame, not per sample, so left and right get the
                    // same weight.
                    const float k = share.Next();
                    out[2 * i] += (wet[2 * i] - out[2 * i]) * k;
                    out[2 * i + 1] += (wet[2 * i + 1] - out[2 * i + 1]) * k;
                }
            };
            insert(3, [&](float* b) { r.fx->parameq.Process(b, frames); });
            insert(0, [&](float* b) { r.fx->compressor.Process(b, frames); });
            insert(2, [&](float* b) { r.fx->flanger.Process(b, frames); });
            if (r.fxOn[1] || r.echoRing > 0 || !r.fxShare[1].Idle()) {
                // Echo and reverb receive the share themselves instead of going through insert,
                // whose crossfade would fade the tail away along with the input.
                r.fx->echo.Process(out, frames, r.fxShare[1]);
                // The tail is counted down only while the effect is off: 480000 frames last 1875
                // blocks of 256.
                if (!r.fxOn[1]) r.echoRing = std::max(0, r.echoRing - frames);
            }
            if (r.fxOn[4] || r.reverbRing > 0 || !r.fxShare[4].Idle()) {
                r.fx->reverb.Process(out, frames, r.fxShare[4]);
                if (!r.fxOn[4]) r.reverbRing = std::max(0, r.reverbRing - frames);
            }
        }
    }
    // Gain, volume (ramped linearly in amplitude).
    bool gainOn = rt && r.gainOn;
    for (int i = 0; i < frames; ++i) {
        // The min and max land exactly on the target, so the inequality ends the ramp without
        // overshoot or hunting.
        if (r.vol != r.volTarget) {
            r.vol = r.vol < r.volTarget ? std::min(r.volTarget, r.vol + r.volStep)
                                        : std::max(r.volTarget, r.vol - r.volStep);
        }
        // Gain keeps ramping while it is switched off, so switching it on picks up the value the
        // ramp has reached.
        if (r.gain != r.gainTarget) {
            r.gain = r.gain < r.gainTarget ? std::min(r.gainTarget, r.gain + r.gainStep)
                                           : std::max(r.gainTarget, r.gain - r.gainStep);
        }
        float g = r.vol * (gainOn ? r.gain : 1.0f);
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
    // Non-finite guard: nothing non-finite reaches a device.
    bool bad = false;
    // One bad sample condemns the whole block, and the scan stops at the first one found.
    for (int i = 0; i < frames * 2 && !bad; ++i) bad = !std::isfinite(out[i]);
    if (bad) {
        std::fill(out, out + frames * 2, 0.0f);
        // Filters and delay lines feed their past output back, so a single NaN would spoil every
        // later block. The stage it came from is unknown, hence all of them are reset.
        r.vocal.ResetState();
        r.eq.ResetState();
        if (r.fx) {
            r.fx->compressor.ResetState();
            r.fx->echo.ResetState();
            r.fx->flanger.ResetState();
            r.fx->parameq.ResetState();
            r.fx->reverb.ResetState();
        }
        if (r.st) r.st->clear();
        r.speed.Reset();
        nonFinite.fetch_add(1, std::memory_order_relaxed);
    }
    // Level tap.
    if (r.meter) {
        if (r.playing || sounding) {
            // Peaks are taken after gain and volume, so the meter follows what is heard rather
            // than the source.
            for (int i = 0; i < frames; ++i) {
                r.peakL = std::max(r.peakL, std::fabs(out[2 * i]));
                r.peakR = std::max(r.peakR, std::fabs(out[2 * i + 1]));
            }
            r.meterCount += frames;
            if (r.meterCount >= len.meter) {
                // Subtracting instead of zeroing carries the surplus frames over, which keeps the
                // reports at an even average spacing.
                r.meterCount -= len.meter;
                SlotShared& sh = shared[s];
                // Full scale 1.0 maps to 32767 and louder peaks are capped: 0.5 gives 16384, 1.2
                // gives 32767.
                sh.levelL.store(std::min(32767, static_cast<int>(std::lround(r.peakL * 32767.0f))));
                sh.levelR.store(std::min(32767, static_cast<int>(std::lround(r.peakR * 32767.0f))));
                // The levels are stored before the flag, so a reader that acquires the flag also
                // sees them.
                sh.levelPending.store(true, std::memory_order_release);
                eventsPending.store(true, std::memory_order_release);
                r.peakL = r.peakR = 0;
            }
            r.meterZeroSent = false;
        }
        // Sends a single zero once the slot stops, so the meter falls back. A block that sounds
        // with playing already false passes through both branches, and the zero replaces any level
        // just stored.
        if (!r.playing && !r.meterZeroSent && s != kSlotSynth) {
            SlotShared& sh = shared[s];
            sh.levelL.store(0);
            sh.levelR.store(0);
            sh.levelPending.store(true, std::memory_order_release);
            eventsPending.store(true, std::memory_order_release);
            r.meterZeroSent = true;
            r.meterCount = 0;
            r.peakL = r.peakR = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Calls

void Amp3dj::SetVolume(int slot, float percent, int rampMs) {
    if (!IsValidSlot(slot)) return;
    percent = std::clamp(FiniteOr(percent, 100.0f), 0.0f, 100.0f);
    // Stored at once, so GetVolume returns the requested percent, not the point the ramp has
    // reached.
    d_->shared[slot].volume.store(percent);
    Command c = Simple(Cmd::Volume, slot, 0);
    c.f[0] = VolumeAmplitude(percent);
    // A zero or negative ramp becomes 10 ms, which keeps a sounding slot from clicking.
    c.f[1] = static_cast<float>(rampMs > 0 ? rampMs : 10);
    d_->Push(c);
}

void Amp3dj::SetVolumePlain(int slot, float percent, int rampMs) { SetVolume(slot, percent, rampMs); }

float Amp3dj::GetVolume(int slot) { return IsValidSlot(slot) ? d_->shared[slot].volume.load() : 0.0f; }

void Amp3dj::EnableGain(int slot, int on) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::EnableGain, slot, 0, on != 0));
}

void Amp3dj::SetGain(int slot, int gain, int rampMs) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Gain, slot, 0);
    // The gain is a percentage with 100 as unity, so 250 becomes 2.5. It is heard only after
    // EnableGain.
    c.f[0] = std::clamp(gain, 0, 300) / 100.0f;
    c.f[1] = static_cast<float>(rampMs > 0 ? rampMs : 10);
    d_->Push(c);
}

void Amp3dj::SetEqBand(int slot, float hz, float bandwidth, float gainDb) {
    if (!IsValidSlot(slot) || !std::isfinite(hz)) return;
    Command c = Simple(Cmd::EqBand, slot, 0);
    // The ceiling stays below half the sample rate, where a filter band stops making sense: 21600
    // Hz at 48 kHz.
    c.f[0] = std::clamp(hz, 20.0f, 0.45f * static_cast<float>(d_->rate));
    c.f[1] = std::clamp(FiniteOr(bandwidth, 12.0f), 1.0f, 36.0f);
    c.f[2] = std::clamp(FiniteOr(gainDb, 0.0f), -15.0f, 15.0f);
    d_->Push(c);
}

void Amp3dj::VocalRemoverOn(int slot, int level, int depth, int baseHz) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Vocal, slot, 0, 1);
    c.f[0] = static_cast<float>(std::clamp(level, 0, 100));
    c.f[1] = static_cast<float>(std::clamp(depth, 0, 100));
    // An out-of-range base frequency falls back to 200 Hz instead of being clamped to the nearest
    // limit.
    c.f[2] = static_cast<float>(baseHz <= 0 || baseHz > 20000 ? 200 : baseHz);
    d_->Push(c);
}

void Amp3dj::VocalRemoverOff(int slot) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::Vocal, slot, 0, 0));
}

void Amp3dj::EffectOn(int slot, int effect, int on) {
    if (!IsValidSlot(slot) || !IsKnownEffect(effect)) return;
    SlotUi& u = d_->ui[slot];
    if (on && !u.effects) {
        // The first switch-on allocates, here on the caller's thread.
        u.effects = std::make_unique<Effects>(d_->rate);
        Command a = Simple(Cmd::EffectAttach, slot, 0);
        a.ptr = u.effects.get();
        // The attach must be queued ahead of the switch below, so that the mixer has the object
        // when the effect turns on.
        d_->Push(a);
    }
    d_->Push(Simple(Cmd::EffectOn, slot, 0, (static_cast<int64_t>(effect) << 8) | (on ? 1 : 0)));
}

void Amp3dj::SetEffectParams(int slot, const EffectParams& params) {
    if (!IsValidSlot(slot) || !IsKnownEffect(params.effect)) return;
    Command c = Simple(Cmd::EffectParams, slot, 0);
    // Clamping happens here on the caller's thread, so the mixer can pass the values straight to
    // the effect.
    c.fx = Clamped(params);
    d_->Push(c);
}

// The view handle is ignored; attaching only turns on the slot's level tap.
void Amp3dj::MeterImpl::Attach(int slot, uintptr_t) {
    if (!IsValidSlot(slot)) return;
    o_.d_->Push(Simple(Cmd::Meter, slot, 0));
}

}  // namespace zv::platform
