/*
 * Stands in for the whole audio engine without making a sound. One object implements five
 * interfaces, so calls made through the meter, mixer, wave view or sound font stream land in the
 * same ordered log as the player's own. Commands go through Log into calls and, where playback
 * depends on them, also change slots, from which getters such as GetState and GetLength answer.
 * Nothing advances by itself: positions stand still, a load finishes inside its call, and the
 * receiver hears an event only when a test calls fire. A test scripts results first, runs the code
 * under test, then reads Texts, slots or lastParams.
 */
#pragma once
// A recording stand-in for the audio player component: every call is logged
// with its arguments (as text, "Name(a, b, ...)") and the calling thread,
// per-slot state follows the calls, results are scripted, and tests raise
// events with fire().

#include "platform/audio/audio_player.h"

#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

class FakeAudioPlayer : public platform::IAudioPlayer,
                        public platform::IAudioMeter,
                        public platform::IOutputMixer,
                        public platform::IWaveView,
                        public platform::ISoundFontStream {
public:
    // The thread is kept beside the text so that a test can check which thread made a call as well
    // as which call it was.
    struct Call {
        std::string text;
        std::thread::id thread;
    };
    // State is 0 for stopped, 1 for playing and 2 for paused, as SetState's callers pass it.
    // Loading, closing and Reset assign a fresh Slot, so volume returns to 100 and a volume set
    // before a load does not survive it here.
    struct Slot {
        int state = 0;
        int64_t position = 0, length = 0;
        float volume = 100;
        int rate = 0;
        std::string path;
    };

    // Scripted results.
    std::map<std::string, int> loadResults;     // by path; default 0
    // Consulted only when a load succeeds, so set an entry before the load; a later change does
    // not reach a slot already loaded.
    std::map<std::string, int64_t> lengths;     // by path; default 180000
    // An entry here wins over deviceCount, so a test can give a kind to a device outside the
    // counted range or mark a counted one as missing with -1.
    std::map<int, int> deviceKinds;             // by device; default 0 for 0..deviceCount-1
    int deviceCount = 1;
    // Create hands out this number and then adds one, so ids run 1000, 1001, 1002 and are not
    // reused after Remove.
    int nextMixerId = 1000;

    // Log, Texts and Clear take the lock for this list. Code that reads it directly does not, so
    // do that only once no other thread is calling the player.
    std::vector<Call> calls;
    Slot slots[platform::kAudioSlotCount];
    // Written by SetEffectParams for valid slots only. Close, Reset and Clear leave it alone, so
    // an old value can still be here from an earlier step of a test.
    platform::EffectParams lastParams[platform::kAudioSlotCount];

    // Only the call texts, optionally those starting with a prefix.
    std::vector<std::string> Texts(const std::string& prefix = "") const {
        // The result is a copy made under the lock, so it stays unchanged while further calls are
        // logged. The match is anchored at the start of the text: "SetVolume" also returns
        // SetVolumePlain entries, while "SetVolume(" with its bracket returns only the former.
        std::lock_guard<std::mutex> g(m_);
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.text.rfind(prefix, 0) == 0) out.push_back(c.text);
        return out;
    }
    // Empties the log alone; slot states, scripted results, mixer ids and lastParams carry over,
    // which lets a test set up first and then look only at what the next step calls.
    void Clear() {
        std::lock_guard<std::mutex> g(m_);
        calls.clear();
    }
    // Runs the receiver's handler directly on the calling thread before returning, and does
    // nothing when no receiver is set. The event does not touch slots, so a test that reports the
    // end of a sound must change the state itself if the handler reads it.
    void fire(const platform::AudioEvent& ev) {
        if (receiver_) receiver_->OnAudioEvent(ev);
    }

    // --- IAudioPlayer ---
    void SetOutputMode(int mode) override { Log("SetOutputMode", mode); }
    // Logged as "BufferMs", without the "Set", so a search for the method's full name finds
    // nothing. SetRealTimeProcessing drops its "Set" in the same way.
    void SetBufferMs(int ms) override {
        bufferMs_ = ms;
        Log("BufferMs", ms);
    }
    int BufferMs() override { return bufferMs_; }
    // The second argument is left out of the text, so in the log the count is followed directly by
    // a, b, c and d. InitDevices does the same.
    void Init(int count, uintptr_t, int a, int b, int c, int d) override { Log("Init", count, a, b, c, d); }
    void InitDevices(int count, uintptr_t, int a, int b, int c, int d) override {
        Log("InitDevices", count, a, b, c, d);
    }
    void SetSlotDevice(int slot, int dev) override { Log("SetSlotDevice", slot, dev); }
    int DeviceKind(int device) override {
        Log("DeviceKind", device);
        // With deviceCount 1 and no entries, device 0 gives 0 and devices 1 and -1 give -1.
        auto it = deviceKinds.find(device);
        if (it != deviceKinds.end()) return it->second;
        return device >= 0 && device < deviceCount ? 0 : -1;
    }
    int DeviceCount() override { return deviceCount; }
    std::string DeviceName(int device) override { return "Device " + std::to_string(device); }
    int AsioDriverCount() override { return 0; }
    void SetRealTimeProcessing(bool on) override {
        realTime_ = on;
        Log("RealTimeProcessing", on ? 1 : 0);
    }
    bool RealTimeProcessing() override { return realTime_; }
    // Hides nothing of IWaveView's Reset(int), which is a separate overload and logs as
    // "WaveView.Reset"; this one puts every slot back to its defaults.
    void Reset() override {
        Log("Reset");
        for (auto& s : slots) s = Slot{};
    }
    int Load(int slot, const std::string& path) override { return DoLoad("Load", slot, path); }
    int LoadFast(int slot, const std::string& path) override { return DoLoad("LoadFast", slot, path); }
    int LoadStream(int slot, const std::string& url) override { return DoLoad("LoadStream", slot, url); }
    int LoadAsync(int slot, const std::string& path) override { return DoLoad("LoadAsync", slot, path); }
    void Close(int slot) override {
        Log("Close", slot);
        if (platform::IsValidSlot(slot)) slots[slot] = Slot{};
    }
    void Play(int slot) override { SetState("Play", slot, 1); }
    // Logged as a plain "Play" with no delay in the text and started at once, so tests matching
    // "Play(" see both forms. The delay is found in lastPlayDelayMs.
    void PlayAfter(int slot, int delayMs) override {
        lastPlayDelayMs = delayMs;
        SetState("Play", slot, 1);
    }
    // Stays -1 until the first PlayAfter, and a later plain Play does not put it back.
    int lastPlayDelayMs = -1;
    void PlayLoop(int slot) override { SetState("PlayLoop", slot, 1); }
    void Pause(int slot) override { SetState("Pause", slot, 2); }
    void Resume(int slot) override { SetState("Resume", slot, 1); }
    void Stop(int slot) override { SetState("Stop", slot, 0); }
    void LeaveLoop(int slot) override { Log("LeaveLoop", slot); }
    void Seek(int slot, int64_t ms) override {
        Log("Seek", slot, ms);
        // The position is stored as given, with no bounding to the length, but the call is logged
        // even for an invalid slot.
        if (platform::IsValidSlot(slot)) slots[slot].position = ms;
    }
    void StepForward(int slot) override { Log("StepForward", slot); }
    void StepBack(int slot) override { Log("StepBack", slot); }
    void SetStepMs(int slot, float ms) override { Log("SetStepMs", slot, ms); }
    int GetState(int slot) override { return platform::IsValidSlot(slot) ? slots[slot].state : 0; }
    int64_t GetPosition(int slot) override { return platform::IsValidSlot(slot) ? slots[slot].position : 0; }
    int64_t GetLength(int slot) override { return platform::IsValidSlot(slot) ? slots[slot].length : 0; }
    std::string LengthText(int slot) override {
        return platform::FormatLengthText(GetLength(slot));
    }
    int GetRate(int slot) override { return platform::IsValidSlot(slot) ? slots[slot].rate : 0; }
    // The threshold and the starting point are only logged: start comes from silenceStart, and end
    // is the slot's full length, or 0 for an invalid slot.
    void SkipSilence(int slot, int threshold, int64_t from, int64_t& start, int64_t& end) override {
        Log("SkipSilence", slot, threshold, from);
        start = silenceStart;
        end = GetLength(slot);
    }
    int64_t silenceStart = 0;
    void AnalyzeWave(int slot) override { Log("AnalyzeWave", slot); }
    void SetVolume(int slot, float pc, int ramp) override {
        Log("SetVolume", slot, pc, ramp);
        if (platform::IsValidSlot(slot)) slots[slot].volume = pc;
    }
    // Shares the stored volume with SetVolume, so GetVolume returns whichever of the two was
    // called last; only the log tells them apart.
    void SetVolumePlain(int slot, float pc, int ramp) override {
        Log("SetVolumePlain", slot, pc, ramp);
        if (platform::IsValidSlot(slot)) slots[slot].volume = pc;
    }
    float GetVolume(int slot) override { return platform::IsValidSlot(slot) ? slots[slot].volume : 0; }
    void EnableGain(int slot, int on) override { Log("EnableGain", slot, on); }
    void SetGain(int slot, int gain, int ramp) override { Log("SetGain", slot, gain, ramp); }
    void SetEqBand(int slot, float hz, float bw, float gain) override { Log("SetEqBand", slot, hz, bw, gain); }
    void VocalRemoverOn(int slot, int level, int depth, int base) override {
        Log("VocalRemoverOn", slot, level, depth, base);
    }
    void VocalRemoverOff(int slot) override { Log("VocalRemoverOff", slot); }
    void EffectOn(int slot, int effect, int on) override { Log("EffectOn", slot, effect, on); }
    void SetEffectParams(int slot, const platform::EffectParams& p) override;
    void SetFade(int slot, int in, int ms, int a, int b) override { Log("SetFade", slot, in, ms, a, b); }
    void SetPlayFadeIn(int slot, int ms) override { Log("SetPlayFadeIn", slot, ms); }
    void SetPitch(int slot, float st) override { Log("SetPitch", slot, st); }
    void SetPitchSemitones(int slot, int st) override { Log("SetPitchSemitones", slot, st); }
    void SetTempo(int slot, float pc) override { Log("SetTempo", slot, pc); }
    void SetTempoAlt(int slot, float pc) override { Log("SetTempoAlt", slot, pc); }
    void SetRate(int slot, int hz) override { Log("SetRate", slot, hz); }
    void RenderMidiToWave(int slot, const std::string& mid, const std::string& wav) override {
        Log("RenderMidiToWave", slot, mid, wav);
    }
    // The four accessors return this same object, so the references are valid only as long as the
    // player itself.
    platform::IAudioMeter& Meter() override { return *this; }
    platform::IOutputMixer& OutputMixer() override { return *this; }
    platform::IWaveView& WaveView() override { return *this; }
    platform::ISoundFontStream& SoundFontStream() override { return *this; }
    // The pointer is not owned. The receiver has to outlive its last fire, or be replaced with
    // null first.
    void SetEventReceiver(platform::IAudioEvents* r) override { receiver_ = r; }

    // --- Sub-objects ---
    void Attach(int slot, uintptr_t) override { Log("Meter.Attach", slot); }
    // Knows only ids that Create returned and Remove has not taken away; the query itself is
    // logged too.
    bool Exists(int id) override {
        Log("OutputMixer.Exists", id);
        for (int m : mixers_)
            if (m == id) return true;
        return false;
    }
    void Remove(int id) override {
        Log("OutputMixer.Remove", id);
        std::erase(mixers_, id);
    }
    int Create(int device) override {
        Log("OutputMixer.Create", device);
        mixers_.push_back(nextMixerId);
        return nextMixerId++;
    }
    void Start(int id, int a, int b, int c) override { Log("OutputMixer.Start", id, a, b, c); }
    void Reset(int slot) override { Log("WaveView.Reset", slot); }
    void SendMidi(int slot, uint8_t s, uint8_t a, uint8_t b) override { Log("SendMidi", slot, s, a, b); }
    void SendEvent(int slot, int code, int a, int b, int c, int d) override {
        Log("SendEvent", slot, code, a, b, c, d);
    }
    void SendChannelEvent(int slot, int code, int v, int step, int ch, int e) override {
        Log("SendChannelEvent", slot, code, v, step, ch, e);
    }
    void CloseStream(int slot) override { Log("CloseStream", slot); }

private:
    // Builds "Name(a, b)" from any argument list: SetVolume(0, 40.0f, 0) becomes "SetVolume(0, 40,
    // 0)". Formatting is done before the lock is taken, so the lock covers only the append.
    template <typename... A>
    void Log(const char* name, const A&... args) {
        std::ostringstream os;
        os << name << "(";
        // Counts the arguments written so far, so the separator goes before each one but the
        // first; the comma fold runs from left to right and keeps the argument order.
        int i = 0;
        ((os << (i++ ? ", " : "") << Fmt(args)), ...);
        os << ")";
        std::lock_guard<std::mutex> g(m_);
        calls.push_back({os.str(), std::this_thread::get_id()});
    }
    template <typename T>
    static std::string Fmt(const T& v) {
        // A fresh stream for each argument gives default formatting: whole floats print without a
        // decimal point, and others with at most six significant digits. Expected texts in tests
        // depend on this.
        std::ostringstream os;
        // A stream would print a uint8_t as a character. The cast makes SendMidi's status 0x90
        // appear as 144.
        if constexpr (std::is_same_v<T, uint8_t>)
            os << static_cast<int>(v);
        else
            os << v;
        return os.str();
    }
    // Shared by the four load calls, which differ only in the logged name. Zero means success, and
    // the result is looked up by the exact path string.
    int DoLoad(const char* name, int slot, const std::string& path) {
        Log(name, slot, path);
        auto it = loadResults.find(path);
        int r = it == loadResults.end() ? 0 : it->second;
        if (platform::IsValidSlot(slot)) {
            // The old contents go before the result is examined, so a failed load leaves the slot
            // empty with length 0 instead of keeping the previous sound.
            slots[slot] = Slot{};
            if (r == 0) {
                slots[slot].path = path;
                auto l = lengths.find(path);
                slots[slot].length = l == lengths.end() ? 180000 : l->second;
                slots[slot].rate = 44100;
            }
        }
        return r;
    }
    // Logs first, so even a call that changes nothing can be seen in the log.
    void SetState(const char* name, int slot, int state) {
        Log(name, slot);
        if (platform::IsValidSlot(slot)) {
            // An empty path means nothing is loaded: Play, PlayLoop and Resume then leave the
            // state as it was. Pause and Stop have no such condition.
            if (state == 1 && slots[slot].path.empty()) return;
            slots[slot].state = state;
            if (state == 0) slots[slot].position = 0;
        }
    }

    // Mutable because Texts is const yet must lock. It is not recursive, so Log must not be called
    // while holding it.
    mutable std::mutex m_;
    int bufferMs_ = 40;
    bool realTime_ = true;
    std::vector<int> mixers_;
    platform::IAudioEvents* receiver_ = nullptr;
};

// Defined outside the class in a header, so it has to be inline to be included by several test
// sources. Only the fields of the effect named in p.effect are printed; an effect without a case
// logs empty braces.
inline void FakeAudioPlayer::SetEffectParams(int slot, const platform::EffectParams& p) {
    std::ostringstream os;
    switch (p.effect) {
        case platform::kEffectCompressor:
            os << p.compressor.Gain << ", " << p.compressor.Attack << ", " << p.compressor.Release << ", "
               << p.compressor.Threshold << ", " << p.compressor.Ratio << ", " << p.compressor.Predelay;
            break;
        case platform::kEffectEcho:
            os << p.echo.WetDryMix << ", " << p.echo.Feedback << ", " << p.echo.LeftDelay << ", "
               << p.echo.RightDelay << ", " << p.echo.PanDelay;
            break;
        case platform::kEffectFlanger:
            os << p.flanger.WetDryMix << ", " << p.flanger.Depth << ", " << p.flanger.Feedback << ", "
               << p.flanger.Frequency << ", " << p.flanger.Waveform << ", " << p.flanger.Delay << ", "
               << p.flanger.Phase;
            break;
        case platform::kEffectParamEq:
            os << p.parameq.Center << ", " << p.parameq.Bandwidth << ", " << p.parameq.Gain;
            break;
        case platform::kEffectReverb:
            os << p.reverb.InGain << ", " << p.reverb.ReverbMix << ", " << p.reverb.ReverbTime << ", "
               << p.reverb.HighFreqRTRatio;
            break;
    }
    Log("SetEffectParams", slot, p.effect, "{" + os.str() + "}");
    // Keeps the whole structure, so tests can compare fields as numbers without parsing the log.
    if (platform::IsValidSlot(slot)) lastParams[slot] = p;
}

}  // namespace zv::test
