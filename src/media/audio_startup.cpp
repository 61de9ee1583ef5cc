/*
 * Turns the audio settings into a working player component, and takes its decks down again at
 * exit. InitAudioPlayers checks the device numbers first, because the later steps reuse the
 * checked values, then sets up the slots, volumes, fades and effects. Its last step moves some
 * slots onto an output mixer when the main device is of kind 1. ReinitAudioPlayers resets the
 * component and runs the same sequence again. Some settings are corrected in place on the way, so
 * the options can differ afterwards. Without a component, nothing is set up.
 */
#include "media/audio_startup.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_controls.h"
#include "media/audio_effects.h"
#include "media/media_state.h"

#include <algorithm>

namespace zv {

namespace {

// Device numbers the list does not know fall back to the default device;
// an optional device (the pre-listen output) falls back to none.
int CheckedDevice(platform::IAudioPlayer& amp, int device, bool allowUnused) {
    if (allowUnused && device == -1) return -1;
    // A negative kind marks a number the component does not know.
    if (amp.DeviceKind(device) >= 0) return device;
    return allowUnused ? -1 : 0;
}

}  // namespace

void InitAudioPlayers(App& app) {
    auto* amp = app.media.Amp3dj.get();
    if (!amp) return;
    auto& o = app.core.opt;
    // 1. ASIO output does not exist here: every start-up clears the switch.
    o.UseAsioDriver = false;
    amp->SetOutputMode(0);
    // 2.
    amp->SetBufferMs(std::clamp(o.AudioBufferMs, 20, 1000));
    // 3.
    const int main = CheckedDevice(*amp, o.AudioDevice, false);
    // May be -1 from here on, so later users of this value need their own fallback.
    const int second = CheckedDevice(*amp, o.SecondAudioDevice, true);
    // A second device the system does not offer means no pre-listen.
    o.SecondAudioDevice = second;
    amp->Init(platform::kAudioSlotCount, 0, main, main, second, main);
    amp->InitDevices(platform::kAudioSlotCount, 0, main, main, second, main);
    // 4.
    const float step = o.FastForwardMs <= 0 ? 3000.0f : static_cast<float>(o.FastForwardMs);
    // A step of zero or less was replaced by 3000 ms above, so both decks get a positive step.
    amp->SetStepMs(0, step);
    amp->SetStepMs(1, step);
    // 5, 6.
    SetPlayerVolume(app, 0, std::clamp(o.AudioVol, 0, 100));
    SetPlayerVolume(app, 1, std::clamp(o.AudioVol, 0, 100));
    amp->Meter().Attach(0, 0);
    amp->Meter().Attach(1, 0);
    // 7, 8.
    if (o.Smoothin < 20) o.Smoothin = 0;
    // Fades under 20 ms count as none: 15 becomes 0, 20 stays. The option itself is changed, so
    // the calls below use the corrected value.
    if (o.Smoothout < 20) o.Smoothout = 0;
    for (int slot : {0, 1}) amp->SetFade(slot, 1, o.Smoothin, 1, 0);
    for (int slot : {0, 1}) amp->SetFade(slot, 0, o.Smoothout, 1, 0);
    amp->SetPlayFadeIn(0, o.Smoothin);
    amp->SetPlayFadeIn(1, o.Smoothin);
    // 9, 10.
    amp->EnableGain(2, 1);
    SetPlayerVolume(app, 2, 100);
    SetPlayerVolume(app, 17, o.AudioMasterVolume2);
    SetPlayerVolume(app, 18, o.BacktrackVolume);
    // 11.
    if (o.ShowChannelGain) {
        amp->EnableGain(0, 1);
        amp->EnableGain(1, 1);
    }
    // 12.
    SetupEqualizer(app);
    // 13.
    const double freq = std::clamp(o.AudioEnhancerFreq, 15.0, 110.0);
    for (int slot : {0, 1}) SetCompressorEffect(app, slot, o.AudioComp, false);
    for (int slot : {0, 1})
        SetParamEqEffect(app, slot, o.AudioEnhancerOn, freq, o.AudioEnhancerGain, o.AudioEnhancerAmpl,
                         false);
    for (int slot = 3; slot <= 12; ++slot) SetCompressorEffect(app, slot, o.SampleComp, false);
    // 14.
    for (int slot = 3; slot <= 12; ++slot) amp->SetSlotDevice(slot, main);
    amp->SetSlotDevice(13, CheckedDevice(*amp, o.ZseDevice, false));
    // 15.
    if (o.MetronomeMethod == 1 || o.MetronomeMethod == 2) {
        // Method 1 clicks on the main device. Method 2 uses the second device, or the main one
        // when second is -1.
        int dev = o.MetronomeMethod == 1 ? main : (second < 0 ? main : second);
        amp->SetSlotDevice(15, dev);
        amp->SetSlotDevice(16, dev);
        LoadMetronomeSamples(app);
    }
    // 16.
    amp->SetSlotDevice(17, CheckedDevice(*amp, o.SecondTrackAudioDevice, false));
    amp->SetSlotDevice(18, main);
    // 17.
    AttachPlayersToOutputMixer(app);
    // Step 18 of the original start-up set two values of its component that
    // ours does not have.
}

// Works only for a device of kind 1; an unknown device number has a negative kind and returns here
// too.
void AttachPlayersToOutputMixer(App& app) {
    auto* amp = app.media.Amp3dj.get();
    if (!amp) return;
    const int device = app.core.opt.AudioDevice;
    if (amp->DeviceKind(device) != 1) return;
    auto& mixer = amp->OutputMixer();
    // The mixer of an earlier run is removed before its id is overwritten, since the id is the
    // only handle kept here.
    if (mixer.Exists(app.media.OutputMixerId)) mixer.Remove(app.media.OutputMixerId);
    app.media.OutputMixerId = mixer.Create(device);
    mixer.Start(app.media.OutputMixerId, 0, 1, 0);
    // Replaces the devices these slots got earlier, so this has to run after the SetSlotDevice
    // calls in InitAudioPlayers.
    for (int slot : {0, 1, 13}) amp->SetSlotDevice(slot, app.media.OutputMixerId);
}

void ReinitAudioPlayers(App& app) {
    IMediaWindow* w = app.media.window.get();
    if (w) w->ShowWaitWindow(Ui(app.core.lang, 292), Ui(app.core.lang, 293), false);
    // The reset comes first so that the set-up starts from a cleared component.
    if (app.media.Amp3dj) app.media.Amp3dj->Reset();
    InitAudioPlayers(app);
    if (w) w->ShowWaitWindow("", "", true);
}

void ShutdownAudio(App& app) {
    // Hiding the digital piano's panel comes with the digital piano.
    auto* amp = app.media.Amp3dj.get();
    if (!amp) return;
    // Both decks are stopped before either is closed. The other slots are not touched here.
    amp->Stop(0);
    amp->Stop(1);
    amp->Close(0);
    amp->Close(1);
}

}  // namespace zv
