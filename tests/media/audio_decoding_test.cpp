// Progressive decoding: a load returns after the start, seeks are served
// first, long files and live streams keep a window, streams come from a
// local HTTP server.

#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/mp3_encoder.h"
#include "tests/media/audio_test_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace zv::test {
namespace decoding_test {

using namespace zv::platform;
// The audio suites' own folder helper (another suite's may share a unity batch).
using audio_util::TempDir;

// Builds sound files whose samples can be predicted, decodes them in pieces and compares the
// result with what was written. The first tests drive a Sound directly: open it, ask for a place,
// start the decoding, wait, then read. The others go through Engine, whose EventLog fills when
// events are delivered, so a check on the log has to follow DeliverEvents or RenderUntil. For
// streams, LocalHttp runs inside the test process and a handler per test decides what is sent and
// when the connection closes; WaitForLoadEvent then collects the outcome of the load.
constexpr int kRate = 48000;

// The value gives away the frame it belongs to. Samples run from -30000 to 30000 and repeat only
// after 60001 frames, about 1.25 s, so a stretch put in the wrong place shows up unless it is off
// by a multiple of that. Frame 0 is -30000 on the left and -29000 on the right; frame 1 is -29963
// on the left.
int16_t Pattern(int64_t i, int ch) { return static_cast<int16_t>((i * 37 + ch * 1000) % 60001 - 30000); }

// Frames are the seconds times 48000, cut to a whole number, so 60 s gives 2,880,000 frames and
// twice as many interleaved samples.
std::string WritePattern(const fs::path& path, double seconds) {
    const int64_t frames = static_cast<int64_t>(seconds * kRate);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) pcm[static_cast<size_t>(i * 2 + c)] = Pattern(i, c);
    return WriteWav(path, pcm, 2, kRate);
}

// Linux lists the descriptors of a process as links under /proc/self/fd, and one of them pointing
// at the file means it is still open. The path must exist when this is called, because canonical
// throws for a missing file; check before removing it.
bool FileIsOpen(const std::string& path) {
    const std::string target = fs::canonical(path).string();
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        // A descriptor can vanish between the listing and this read. The error code form then
        // yields an empty path, which matches nothing, where the other form would throw.
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec).string() == target) return true;
    }
    return false;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An offline engine with its event log attached. With waits true, rendering holds on until the
// samples it needs are decoded, so results do not depend on the speed of the machine; with false
// it goes on without them, as the stalled stream test needs.
struct Engine {
    explicit Engine(bool waits = true) : amp(Config(waits)) { amp.SetEventReceiver(&log); }
    static AudioEngineConfig Config(bool waits) {
        AudioEngineConfig c;
        c.offline = true;
        c.offlineWaitsForDecoding = waits;
        return c;
    }
    Amp3dj amp;
    EventLog log;
};

// ---- Files -----------------------------------------------------------------

TEST(AudioDecoding, LoadReturnsAfterTheStartAndASeekIsServedFirst) {
    TempDir dir;
    const std::string path = WritePattern(dir / "p.wav", 60.0);
    std::shared_ptr<Sound> s;
    ASSERT_EQ(OpenSound(path, {}, s), kLoadOk);
    EXPECT_EQ(s->kind(), Sound::Kind::Whole);
    // The length is exact before the sound is decoded; only the start is.
    EXPECT_EQ(s->LengthMs(), 60000);
    // At least two seconds are ready on return and less than ten. The upper bound is what shows
    // that the load did not decode the whole minute.
    EXPECT_GE(s->ContiguousFrames(), 2 * kRate);
    EXPECT_LT(s->ContiguousFrames(), 10 * kRate);
    EXPECT_FALSE(s->Complete());
    int16_t lr[2];
    // Frame 2,160,123, a little past 45 s and far beyond the decoded start. Reading there yields 0
    // frames: a read reports what is missing and does not wait for it.
    const int64_t far = 45 * kRate + 123;
    EXPECT_EQ(s->ReadPcm(far, lr, 1), 0);

    // The wish is placed before decoding starts, so the worker finds it on its first look. far +
    // 999 is the last of the 1000 frames read below; waiting for far alone would not cover them.
    s->Want(far);
    s->StartDecoding({}, {});
    ASSERT_TRUE(s->WaitFor(far + 999, 10000));
    std::vector<int16_t> got(2000);
    ASSERT_EQ(s->ReadPcm(far, got.data(), 1000), 1000);
    for (int i = 0; i < 1000; ++i) {
        // The first left sample expected here is -26781: 2,160,123 times 37 leaves 3219 when
        // divided by 60001, less 30000.
        ASSERT_EQ(got[i * 2], Pattern(far + i, 0)) << i;
        ASSERT_EQ(got[i * 2 + 1], Pattern(far + i, 1)) << i;
    }

    // The gaps are filled afterwards; every sample ends where it belongs.
    s->WaitComplete();
    ASSERT_TRUE(s->Complete());
    EXPECT_EQ(s->EndFrames(), 60 * kRate);
    EXPECT_EQ(s->ContiguousFrames(), 60 * kRate);
    std::vector<int16_t> all(static_cast<size_t>(60 * kRate) * 2);
    ASSERT_EQ(s->ReadPcm(0, all.data(), 60 * kRate), 60 * kRate);
    // Mismatches are counted and checked once, so a misplaced stretch gives a single failure with
    // its size, not one message for each of up to 2,880,000 frames.
    int64_t wrong = 0;
    for (int64_t i = 0; i < 60 * kRate; ++i)
        wrong += all[static_cast<size_t>(i * 2)] != Pattern(i, 0) || all[static_cast<size_t>(i * 2 + 1)] != Pattern(i, 1);
    EXPECT_EQ(wrong, 0);
    // The last frame is 2,879,999, so this index is one past the end and nothing is read, even
    // with decoding complete.
    EXPECT_EQ(s->ReadPcm(60 * kRate, lr, 1), 0);
}

// Whoever waits for the end of decoding has the final length by then, however
// slowly its report arrives (the report takes its time to show the order).
TEST(AudioDecoding, TheFinalLengthIsReportedBeforeTheEndOfDecoding) {
    TempDir dir;
    // Starts at -1 so that a report that never came cannot pass for a length.
    std::atomic<int64_t> reported{-1};
    std::shared_ptr<Sound> s;
    ASSERT_EQ(OpenSound(WritePattern(dir / "p.wav", 8.0), {}, s), kLoadOk);
    ASSERT_FALSE(s->Complete());
    // The value is stored only after the 50 ms sleep. If WaitComplete returned before this
    // callback had finished, the check below would still read -1.
    s->StartDecoding({}, [&](int64_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        reported.store(ms);
    });
    s->WaitComplete();
    EXPECT_TRUE(s->Complete());
    EXPECT_EQ(reported.load(), 8000);
}

// Decodes the same MP3 twice, once from front to back and once with two places requested early,
// then compares the results sample by sample. The straight decode is the reference, not the
// original samples, since MP3 does not give those back exactly.
TEST(AudioDecoding, Mp3DecodedOutOfOrderMatchesAStraightDecode) {
    TempDir dir;
    // A gliding tone: any misplaced stretch would differ from its neighbour.
    const int64_t frames = 40LL * kRate;
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    double phase = 0;
    for (int64_t i = 0; i < frames; ++i) {
        // The pitch climbs from 300 to 800 Hz over 40 s. Adding up the phase step by step keeps
        // the frequency right at every moment; putting the changing frequency straight into sin(2
        // pi f t) would make it climb twice as fast and end at 1300 Hz.
        phase += 2 * M_PI * (300.0 + 500.0 * i / frames) / kRate;
        pcm[static_cast<size_t>(i * 2)] = pcm[static_cast<size_t>(i * 2 + 1)] =
            static_cast<int16_t>(12000 * std::sin(phase));
    }
    const std::string mp3 = (dir / "g.mp3").string();
    ASSERT_EQ(EncodeMp3(pcm.data(), frames, 2, kRate, {192, false}, mp3), kMp3Ok);

    DecodedPcm straight;
    ASSERT_EQ(DecodeToPcm(mp3, {}, straight), kLoadOk);
    std::shared_ptr<Sound> s;
    ASSERT_EQ(OpenSound(mp3, {}, s), kLoadOk);
    EXPECT_NEAR(s->LengthMs(), 40000, 1);
    // Two places asked for before the straight pass gets there.
    s->Want(30 * kRate + 5000);
    s->StartDecoding({}, {});
    ASSERT_TRUE(s->WaitFor(30 * kRate + 5000, 10000));
    // The second wish points backwards, to 12 s, after the stretch at 30 s has been served, so the
    // decoder has to return and later join the pieces.
    s->Want(12 * kRate);
    s->WaitComplete();
    ASSERT_EQ(s->EndFrames(), straight.frames);
    std::vector<int16_t> all(static_cast<size_t>(straight.frames) * 2);
    ASSERT_EQ(s->ReadPcm(0, all.data(), static_cast<int>(straight.frames)), straight.frames);
    int worst = 0;
    for (size_t i = 0; i < all.size(); ++i) worst = std::max(worst, std::abs(all[i] - straight.pcm[i]));
    // An MP3 decoder carries state from one frame to the next, so a stretch begun in mid-file need
    // not match to the last bit. The limit still catches a shift of a single sample: at 300 Hz and
    // a peak of 12000 that alone makes a difference of up to about 471.
    EXPECT_LE(worst, 64);
}

// Closes a slot right after its load has returned, with most of the 150 s normally still to
// decode. The descriptor is looked up directly after Close, with no wait in between, so Close
// itself must have let go of the file.
TEST(AudioDecoding, CloseStopsDecodingAndReleasesTheFile) {
    TempDir dir;
    const std::string path = WritePattern(dir / "long.wav", 150.0);
    Engine e;
    ASSERT_EQ(e.amp.Load(0, path), kLoadOk);
    e.amp.Close(0);
    EXPECT_FALSE(FileIsOpen(path));
    EXPECT_TRUE(fs::remove(path));
    EXPECT_EQ(e.amp.GetLength(0), 0);
    e.amp.DeliverEvents();
    // The load had succeeded before the Close, and its queued event is still delivered, once.
    EXPECT_EQ(e.log.Count(kEvLoaded, 0), 1);
}

TEST(AudioDecoding, EventsOfAProgressiveLoad) {
    TempDir dir;
    // Three seconds of clicks at 120 per minute: decoded after the load's start.
    auto pcm = MakePcm(kRate, 2, 8.0, [](int64_t i, int) {
        // A click starts every 24000 frames, half a second, which makes 120 a minute. It lasts 400
        // frames, about 8 ms, and the rest of the beat is silence. The file holds 8 s of this.
        const int64_t beat = i % (kRate / 2);
        return beat < 400 ? 0.8 * std::sin(2 * M_PI * 2000.0 * beat / kRate) : 0.0;
    });
    const std::string path = WriteWav(dir / "beat.wav", pcm, 2, kRate);
    Engine e;
    ASSERT_EQ(e.amp.Load(0, path), kLoadOk);
    e.amp.WaitForWorkers();
    // Polls for up to 5 s, 500 rounds of 10 ms. Delivering inside the loop matters, because the
    // log does not fill by itself.
    for (int i = 0; i < 500 && e.log.Count(kEvBpm, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        e.amp.DeliverEvents();
    }
    ASSERT_EQ(e.log.Count(kEvLoaded, 0), 1);
    ASSERT_EQ(e.log.Count(kEvBpm, 0), 1);
    // The load event comes first; the tempo once the worker has heard enough.
    EXPECT_EQ(e.log.events.front().code, kEvLoaded);
    EXPECT_NEAR(e.log.Last(kEvBpm)->value, 120.0, 2.0);
    EXPECT_EQ(e.amp.GetLength(0), 8000);
}

// A file of 31 minutes is opened as a Window, where the one of 60 s above was Whole. The two short
// tones in the silence show whether a seek fetched the right samples: a stale window would give
// silence for a tone or a tone for silence.
TEST(AudioDecoding, LongFilesKeepAWindowAroundThePlayer) {
    TempDir dir;
    // 31 minutes at 8 kHz: silence but for a tone at 3-4 s and at 30:00-30:01.
    const int rate = 8000;
    auto pcm = MakePcm(rate, 1, 31 * 60.0, [&](int64_t i, int) {
        const double t = double(i) / rate;
        return (t >= 3 && t < 4) || (t >= 1800 && t < 1801) ? 0.5 * std::sin(2 * M_PI * 1000 * t) : 0.0;
    });
    const std::string path = WriteWav(dir / "concert.wav", pcm, 1, rate);
    // Frees the 14,880,000 samples, nearly 30 MB, before the decoding begins.
    pcm = {};
    std::shared_ptr<Sound> s;
    ASSERT_EQ(OpenSound(path, {}, s), kLoadOk);
    EXPECT_EQ(s->kind(), Sound::Kind::Window);
    s.reset();

    Engine e;
    ASSERT_EQ(e.amp.Load(0, path), kLoadOk);
    EXPECT_EQ(e.amp.GetLength(0), 31 * 60 * 1000);
    EXPECT_EQ(e.amp.LengthText(0), "31:00");
    int64_t start = 0, end = 0;
    // The start lands about 10 ms ahead of the tone at 3 s. The end is the full length, although
    // the last tone stops at 30:01.
    e.amp.SkipSilence(0, 800, 0, start, end);
    EXPECT_NEAR(start, 2990, 10);
    EXPECT_EQ(end, 31 * 60 * 1000);

    // The places jump between the far end, the beginning and the middle, so the window has to
    // follow in both directions. Each tone case lies at least 200 ms inside its tone, so the whole
    // rendered stretch should sound: 1800500 ms plays up to 1800700 and the tone lasts until
    // 1801000.
    struct Case {
        int64_t seekMs;
        bool tone;
    } cases[] = {{1800100, true}, {1790000, false}, {3100, true}, {600000, false}, {1800500, true}};
    for (const auto& c : cases) {
        e.amp.Stop(0);
        e.amp.Seek(0, c.seekMs);
        e.amp.Play(0);
        auto out = RenderUntil(e.amp, kRate / 5);
        // Leaves out the first 50 ms, where the sound is still starting, and measures the
        // remaining 150 ms.
        double level = ToneAmplitude(Channel(out, 0, kRate / 20, kRate / 5), 1000);
        if (c.tone)
            EXPECT_GT(level, 0.2) << c.seekMs;
        else
            EXPECT_LT(level, 0.001) << c.seekMs;
        EXPECT_NEAR(e.amp.GetPosition(0), c.seekMs + 200, 10) << c.seekMs;
    }
}

TEST(AudioDecoding, DamagedAndChangingStreamsDecodeSafely) {
    TempDir dir;
    // Frames that change from mono to stereo halfway (two files joined).
    auto mono = MakePcm(kRate, 1, 1.0, [](int64_t i, int) { return 0.5 * std::sin(2 * M_PI * 440 * i / kRate); });
    auto stereo = MakePcm(kRate, 2, 1.0, [](int64_t i, int) { return 0.5 * std::sin(2 * M_PI * 660 * i / kRate); });
    const std::string a = (dir / "a.mp3").string(), b = (dir / "b.mp3").string();
    ASSERT_EQ(EncodeMp3(mono.data(), kRate, 1, kRate, {64, true}, a), kMp3Ok);
    ASSERT_EQ(EncodeMp3(stereo.data(), kRate, 2, kRate, {128, false}, b), kMp3Ok);
    const std::string joined = (dir / "joined.mp3").string();
    // Both streams are temporaries closed at the end of the statement, so the joined file is
    // complete on disk before Load opens it.
    std::ofstream(joined, std::ios::binary) << FileBytes(a) << FileBytes(b);
    Engine e;
    ASSERT_EQ(e.amp.Load(0, joined), kLoadOk);
    e.amp.Play(0);
    auto out = RenderUntil(e.amp, 3 * kRate, [&] { return e.log.Count(kEvEndOfSound, 0) > 0; });
    // One second of each part, so about 2 s altogether. The windows below sit in the middle of the
    // parts, at 0.25 to 0.75 s and 1.25 to 1.75 s, clear of the joint and its padding.
    EXPECT_NEAR(out.size() / 2.0 / kRate, 2.0, 0.1);
    EXPECT_GT(ToneAmplitude(Channel(out, 0, kRate / 4, kRate * 3 / 4), 440), 0.1);
    EXPECT_GT(ToneAmplitude(Channel(out, 1, kRate * 5 / 4, kRate * 7 / 4), 660), 0.1);

    // A WAV whose chunk claims four gigabytes: refused, not allocated.
    std::string wav = FileBytes(WriteSine(dir / "t.wav", 440, 0.1));
    std::string list = "LIST";
    const uint32_t huge = 0xFF00001Au;
    // The size goes in low byte first, as WAV requires. It claims 4,278,190,106 bytes while only
    // the eight of INFOjunk follow before the data chunk.
    for (int k = 0; k < 4; ++k) list.push_back(static_cast<char>(huge >> (8 * k)));
    list += "INFOjunk";
    // Offset 36 follows the 12 bytes of the RIFF header and the 24 of the format chunk.
    wav.insert(36, list);  // before the data chunk
    const std::string bad = (dir / "bad.wav").string();
    std::ofstream(bad, std::ios::binary) << wav;
    EXPECT_NE(e.amp.Load(1, bad), kLoadOk);
}

TEST(AudioDecoding, DamagedFramesBecomeSilenceAndTooLongIsRefused) {
    TempDir dir;
    // 440 Hz for two seconds, then 660 Hz: a damaged stretch in the first
    // part must not pull the second one earlier.
    auto pcm = MakePcm(kRate, 2, 4.0, [](int64_t i, int) {
        return 0.5 * std::sin(2 * M_PI * (i < 2 * kRate ? 440 : 660) * i / kRate);
    });
    const std::string mp3 = (dir / "d.mp3").string();
    ASSERT_EQ(EncodeMp3(pcm.data(), 4 * kRate, 2, kRate, {128, false}, mp3), kMp3Ok);
    std::string bytes = FileBytes(mp3);
    // Four seconds at 128 kbit/s are about 64,000 bytes, so the damage begins near 1 s and covers
    // about 94 ms. Bytes are overwritten in place and the file keeps its size.
    for (size_t k = bytes.size() / 4; k < bytes.size() / 4 + 1500; ++k) bytes[k] = static_cast<char>(k * 7);
    std::ofstream(mp3, std::ios::binary | std::ios::trunc) << bytes;
    DecodedPcm d;
    ASSERT_EQ(DecodeToPcm(mp3, {}, d), kLoadOk);
    EXPECT_NEAR(d.frames / double(kRate), 4.0, 0.03);
    // Where 660 Hz begins: the first 10 ms window where it dominates.
    int64_t onset = -1;
    // Slides a window of 480 frames forward by 1 ms at a time from 1 s on and stops at the first
    // hit. Had the damaged stretch been dropped instead of filled, 660 Hz would begin near 1.9 s,
    // outside the tolerance of 0.03 s.
    for (int64_t w = kRate; w + 480 < d.frames && onset < 0; w += 48) {
        std::vector<float> win;
        for (int64_t i = w; i < w + 480; ++i) win.push_back(d.pcm[static_cast<size_t>(i * 2)] / 32768.0f);
        if (ToneAmplitude(win, 660) > 0.3) onset = w;
    }
    EXPECT_NEAR(onset / double(kRate), 2.0, 0.03);

    // Over two hours (7300 s of silence).
    const std::string longFlac = BuildMedia("silence_2h.flac");
    if (longFlac.empty()) GTEST_SKIP() << "made at build time when the ffmpeg command is present";
    Engine e;
    EXPECT_EQ(e.amp.Load(0, longFlac), kLoadTooLong);
    e.amp.DeliverEvents();
    ASSERT_NE(e.log.Last(kEvLoaded), nullptr);
    EXPECT_EQ(e.log.Last(kEvLoaded)->a, kLoadTooLong);
}

// ---- Streams ---------------------------------------------------------------

// A one-connection-at-a-time HTTP server on 127.0.0.1; each request is
// answered by the test's handler.
class LocalHttp {
public:
    using Handler = std::function<void(int fd, const std::string& request)>;
    // Port 0 lets the system choose a free port, which getsockname then reads back. The thread
    // starts last because Loop uses the listening socket. Once the constructor returns, the URL
    // can be used, as connections queue up even before the first accept.
    explicit LocalHttp(Handler h) : handler_(std::move(h)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listen_, 4);
        thread_ = std::thread([this] { Loop(); });
    }
    // The thread is joined before the socket is closed, so Loop cannot poll a descriptor that is
    // gone or reused. The join also waits for a running handler, so a handler that blocks must
    // watch stop_, which is public for that purpose.
    ~LocalHttp() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_.load(); }
    std::atomic<bool> stop_{false};

    // One send may take only part of the data, so it repeats from the offset reached. MSG_NOSIGNAL
    // turns a client that has hung up into an error return; without it, SIGPIPE would end the
    // whole test process.
    static void Send(int fd, const std::string& data) {
        size_t off = 0;
        while (off < data.size()) {
            ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<size_t>(n);
        }
    }

private:
    // Accepts, reads and answers on one thread, so a slow handler keeps the next client waiting.
    // The poll of 20 ms bounds how long a stop goes unnoticed while nobody connects.
    void Loop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string req;
            char buf[1024];
            // Reads up to the blank line that ends the request head; a body is not expected. After
            // 2 s of silence, or when the client hangs up, the handler runs with whatever has
            // arrived.
            while (req.find("\r\n\r\n") == std::string::npos) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0) break;
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            ++requests_;
            handler_(fd, req);
            ::close(fd);
        }
    }
    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Goes from sine to WAV to samples to MP3 and returns the bytes. The WAV stays beside the MP3
// under the same name. The checks are EXPECT because ASSERT works only in functions that return
// nothing.
std::string ToneMp3(const fs::path& path, double seconds) {
    const std::string wav = WriteSine(fs::path(path).replace_extension(".wav"), 1000, seconds, -6);
    DecodedPcm d;
    EXPECT_EQ(DecodeToPcm(wav, {}, d), kLoadOk);
    EXPECT_EQ(EncodeMp3(d.pcm.data(), d.frames, 2, kRate, {128, false}, path.string()), kMp3Ok);
    return FileBytes(path.string());
}

// Gives no Content-Length, so the body ends when the server closes the connection. That close is
// how a handler ends its song.
const char* kAudioHeader = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: test\r\n\r\n";

// The workers have to finish before the delivery, or the event might not be queued yet. The log
// keeps old events, so this fits the first load of a slot in a fresh engine.
void WaitForLoadEvent(Engine& e, int slot) {
    e.amp.WaitForWorkers();
    e.amp.DeliverEvents();
    ASSERT_EQ(e.log.Count(kEvLoaded, slot), 1);
}

TEST(AudioStreams, LiveStreamPlaysFromALocalServer) {
    TempDir dir;
    const std::string mp3 = ToneMp3(dir / "live.mp3", 3.0);
    // Sends the whole song as fast as the client takes it, then returns, and the server closes the
    // connection. The stream therefore has a real end.
    LocalHttp server([&](int fd, const std::string&) {
        LocalHttp::Send(fd, kAudioHeader);
        LocalHttp::Send(fd, mp3);
    });
    Engine e;
    ASSERT_EQ(e.amp.LoadStream(1, server.Url("/live")), kLoadOk);
    WaitForLoadEvent(e, 1);
    EXPECT_EQ(e.log.Last(kEvLoaded)->a, kLoadOk);
    EXPECT_EQ(e.amp.LengthText(1), "--:--");
    e.amp.Play(1);
    std::vector<float> out;
    const int64_t frames = [&] {
        int before = e.log.Count(kEvEndOfSound, 1);
        // The limit of 10 s keeps the render finite if the end event never comes; the length check
        // then fails, as 10 is far from 3.
        out = RenderUntil(e.amp, 10 * kRate, [&] { return e.log.Count(kEvEndOfSound, 1) > before; });
        return static_cast<int64_t>(out.size() / 2);
    }();
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 1), 1);
    EXPECT_NEAR(frames / double(kRate), 3.0, 0.1);
    EXPECT_NEAR(AmpToDb(ToneAmplitude(Channel(out, 0, kRate, 2 * kRate), 1000)), -6.0, 0.5);
    // Live streams cannot seek.
    e.amp.Seek(1, 1000);
    EXPECT_EQ(e.amp.GetPosition(1), 0);
}

TEST(AudioStreams, FailuresEndTheLoadWithACode) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string response;
    } cases[] = {
        {"html page", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>Not a song</body></html>\n"},
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
        {"redirect to a file", "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"},
        {"closed at once", ""},
    };
    for (const auto& c : cases) {
        LocalHttp server([&](int fd, const std::string&) { LocalHttp::Send(fd, c.response); });
        Engine e;
        // The return value only says that the URL was accepted and the load has begun. The failure
        // arrives later, in the load event.
        ASSERT_EQ(e.amp.LoadStream(0, server.Url("/x.mp3")), kLoadOk) << c.name;
        WaitForLoadEvent(e, 0);
        EXPECT_NE(e.log.Last(kEvLoaded)->a, kLoadOk) << c.name;
        EXPECT_EQ(e.amp.GetState(0), kStateStopped) << c.name;
    }
    // Nobody listening.
    int port;
    {
        LocalHttp gone([](int, const std::string&) {});
        port = std::stoi(gone.Url("").substr(17));
    }
    Engine e;
    ASSERT_EQ(e.amp.LoadStream(0, "http://127.0.0.1:" + std::to_string(port) + "/a.mp3"), kLoadOk);
    WaitForLoadEvent(e, 0);
    EXPECT_EQ(e.log.Last(kEvLoaded)->a, kLoadCannotOpen);
}

TEST(AudioStreams, AStalledStreamPlaysSilenceAndHoldsItsPosition) {
    TempDir dir;
    const std::string mp3 = ToneMp3(dir / "s.mp3", 4.0);
    std::atomic<bool> release{false};
    LocalHttp server([&](int fd, const std::string&) {
        LocalHttp::Send(fd, kAudioHeader);
        LocalHttp::Send(fd, mp3.substr(0, mp3.size() / 4));  // about one second
        while (!release.load() && !server.stop_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    Engine e(false);  // render as real time does: never wait for the sender
    ASSERT_EQ(e.amp.LoadStream(0, server.Url("/s")), kLoadOk);
    WaitForLoadEvent(e, 0);
    ASSERT_EQ(e.log.Last(kEvLoaded)->a, kLoadOk);
    e.amp.Play(0);
    // Play what was sent as the worker decodes it, then on past it.
    for (int i = 0; i < 2000 && e.amp.GetPosition(0) < 700; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        RenderUntil(e.amp, 256);
    }
    RenderUntil(e.amp, 3 * kRate);
    // Three more seconds were rendered but only about one was sent, so the position must stop near
    // 1000 ms. A clock that kept running through the silence would be past 3000.
    const int64_t held = e.amp.GetPosition(0);
    EXPECT_GT(held, 700);
    EXPECT_LT(held, 1300);
    auto more = RenderUntil(e.amp, kRate);
    EXPECT_EQ(e.amp.GetPosition(0), held);
    EXPECT_LT(Peak(Channel(more, 0, 0, kRate)), 1e-6);
    EXPECT_EQ(e.amp.GetState(0), kStatePlaying);
    // The connection is still open, so running dry counts as a stall and not as the end of the
    // song.
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 0), 0);
    // The sender goes away: what was there has been played, the song ends.
    release = true;
    for (int i = 0; i < 200 && e.log.Count(kEvEndOfSound, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        RenderUntil(e.amp, 256);
    }
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 0), 1);
}

}  // namespace decoding_test
}  // namespace zv::test
