#pragma once
// What the audio engine needs of the built-in GM synthesizer (the
// sequencer's software port) to host it in slot 13, and of the sequencer's
// offline renderer to export a MIDI file from slot 14. The engine depends
// only on these interfaces; the sequencer side adapts its port to them.

#include <cstdint>
#include <functional>
#include <string>

namespace zv::platform {

class ISynthRenderSource {
public:
    virtual ~ISynthRenderSource() = default;
    // Mixer thread: adds `frames` frames of interleaved stereo at the
    // engine rate to `lr` (which holds silence). Must not lock or allocate.
    virtual void Render(float* lr, int frames) = 0;
    // Any thread, lock-free: one short message (2 or 3 bytes).
    virtual void SendShort(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // GS system reset: programs 0, controllers reset, channel 10 drums.
    virtual void GsReset() = 0;
    // Scale tuning of note class `step` (0 = C .. 11 = B) on `channel`.
    virtual void ScaleTuning(int channel, int step, double cents) = 0;
    // Every voice off at once (short release), pending messages dropped.
    virtual void AllVoicesOff() = 0;
};

class IMidiWaveRenderer {
public:
    virtual ~IMidiWaveRenderer() = default;
    // The caller's thread (the UI thread), right before the worker starts:
    // a renderer copies here what it needs of the live program state.
    virtual void PrepareRender() = 0;
    // Worker thread: renders the whole file (44.1 kHz 16-bit stereo WAV,
    // written through a temporary file and a rename). 0 when written, else
    // an error code; `progress` gets per cent values as it goes.
    virtual int RenderMidiFileToWav(const std::string& midiPath, const std::string& wavPath,
                                    const std::function<void(int)>& progress) = 0;
};

}  // namespace zv::platform
