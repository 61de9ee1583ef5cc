// The MIDI-out layer and the recording device: serialised sends, data-byte
// checks, closed devices, the JSONL record, and the ALSA back end where a
// sequencer exists.

#include "platform/midi/alsa_seq_out.h"
#include "platform/midi/midi_out_layer.h"
#include "platform/midi/midi_recorder.h"
#include "platform/midi/system_midi_outs.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zv::platform {
namespace {

// Builds n recording devices that share one recorder. The index serves as both the device number
// and the name's suffix, so n = 2 gives R0 and R1. The devices go on using the recorder, so tests
// declare it before the layer that will own them; it is then destroyed last.
std::vector<std::unique_ptr<MidiOutDevice>> Devices(MidiRecorder& rec, int n) {
    std::vector<std::unique_ptr<MidiOutDevice>> d;
    for (int i = 0; i < n; ++i) d.push_back(std::make_unique<RecordingMidiOut>(rec, i, "R" + std::to_string(i)));
    return d;
}

TEST(MidiOutLayer, SendsOnlyToOpenDevicesAndRefusesHighDataBytes) {
    MidiRecorder rec;
    MidiOutLayer layer;
    layer.setDevices(Devices(rec, 2));
    EXPECT_FALSE(layer.sendShort(0, 0x90, 60, 100));  // not open
    EXPECT_TRUE(layer.open(0));
    EXPECT_EQ(layer.openFlag(0), 1);
    EXPECT_EQ(layer.openFlag(1), 0);
    EXPECT_TRUE(layer.sendShort(0, 0x90, 60, 100));
    EXPECT_TRUE(layer.sendShort(0, 0xC0, 5, 0));  // two bytes on the wire
    // 128 (0x80) has the top bit set and would read as a status byte on the wire, so it is refused
    // and counted by refused(). The next send names device 5 of a two-device list and counts as
    // dropped, like the first send to the closed device 0: hence 1 refused and 2 dropped.
    EXPECT_FALSE(layer.sendShort(0, 0x90, 60, 128));
    EXPECT_FALSE(layer.sendShort(5, 0x90, 60, 1));
    EXPECT_EQ(rec.messages(), (std::vector<std::string>{"90 3C 64", "C0 05"}));
    EXPECT_EQ(layer.refused(), 1);
    EXPECT_EQ(layer.dropped(), 2);
    layer.close(0);
    EXPECT_EQ(layer.openFlag(0), 0);
    EXPECT_EQ(rec.entries().back().kind, MidiRecorder::Kind::Close);
}

TEST(MidiOutLayer, ThreeThreadsNeverMeetInsideADevice) {
    // The run records 30000 entries with 93000 bytes (29400 messages of 3 bytes and 600 of 8);
    // both constructor arguments lie above these totals.
    MidiRecorder rec(40000, 1 << 20);
    MidiOutLayer layer;
    layer.setDevices(Devices(rec, 1));
    layer.open(0);
    // Removes the entry of the open, so the size checked after the joins is the workers' 3 x 10000
    // sends alone.
    rec.clear();
    auto worker = [&](int t) {
        for (int i = 0; i < 10000; ++i) {
            if (i % 50 == 0) {
                // Byte 2 names the thread and byte 3 holds the low seven bits of i, which lets the
                // check below trace a SysEx to its sender and its place. The mask keeps the byte
                // below 0x80, as data inside a SysEx must be.
                const std::uint8_t sx[] = {0xF0, 0x7D, static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i & 0x7F),
                                           0x01, 0x02, 0x03, 0xF7};
                layer.sendSysEx(0, sx);
            } else {
                // The channel names the thread and the data bytes hold i as two 7-bit digits: i =
                // 301 on thread 2 goes out as B2 2D 02, since 301 = 2 x 128 + 45.
                layer.sendShort(0, static_cast<std::uint8_t>(0xB0 + t), static_cast<std::uint8_t>(i % 128),
                                static_cast<std::uint8_t>((i / 128) % 128));
            }
        }
    };
    std::thread a(worker, 0), b(worker, 1), c(worker, 2);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(rec.overlaps(), 0);
    ASSERT_EQ(rec.entries().size(), 30000u);
    // Counts the messages met so far from each thread. Each send leaves one entry, so this count
    // is also the i the worker built the message from, however the threads interleave; a lost or
    // swapped message shows up as a mismatch.
    int next[3] = {0, 0, 0};
    for (const auto& e : rec.entries()) {
        auto bytes = rec.bytesOf(e);
        int t;
        if (e.kind == MidiRecorder::Kind::SysEx) {
            ASSERT_EQ(bytes.size(), 8u);
            EXPECT_EQ(bytes.front(), 0xF0);
            EXPECT_EQ(bytes.back(), 0xF7);
            t = bytes[2];
        } else {
            t = bytes[0] - 0xB0;
        }
        // t was computed from recorded bytes and is about to index next, so a value outside 0..2
        // has to end the test here.
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 3);
        const int i = next[t]++;
        if (e.kind == MidiRecorder::Kind::SysEx) {
            EXPECT_EQ(i % 50, 0);
            EXPECT_EQ(bytes[3], i & 0x7F);
        } else {
            EXPECT_EQ(bytes[1], i % 128);  // each thread's order is kept
        }
    }
}

TEST(MidiRecorder, WritesOneJsonLinePerEntry) {
    MidiRecorder rec;
    std::int64_t now = 1000;
    rec.setClock([&] { return now; });
    RecordingMidiOut out(rec, 0, "R");
    out.open();
    // The position is no argument of the send; the record takes it from this shared context. The
    // context outlives the test body, which is why it is set back to 0 afterwards.
    CurrentSendContext().songPos = 2610.0;
    {
        // The event number and its due time apply while this object lives, so the send has to
        // happen inside the braces for ev and ev_ms to reach the record.
        ScopedSendEvent ev(57, 2600.0);
        const std::uint8_t b[] = {0x90, 0x3C, 0x78};
        out.sendShort(b, 3);
    }
    CurrentSendContext().songPos = 0.0;
    ASSERT_EQ(rec.entries().size(), 2u);
    // Entry 0 is the open, so the note is the second entry, and its seq is 2 because the numbering
    // starts at 1.
    EXPECT_EQ(rec.jsonLine(rec.entries()[1]),
              "{\"seq\":2,\"t_ns\":1000,\"dev\":0,\"kind\":\"short\",\"bytes\":\"90 3C 78\",\"ev\":57,\"ev_ms\":2600,"
              "\"pos\":2610.0}");
    const auto path = std::filesystem::temp_directory_path() / "zv_recorder_test.jsonl";
    ASSERT_TRUE(rec.writeJsonl(path.string()));
    std::ifstream f(path);
    std::string line;
    int lines = 0;
    while (std::getline(f, line)) ++lines;
    EXPECT_EQ(lines, 2);
    std::filesystem::remove(path);
}

TEST(MidiRecorder, CanFailAnOpen) {
    MidiRecorder rec;
    MidiOutLayer layer;
    auto devs = Devices(rec, 1);
    // Set while the test still holds the device, because the list is moved into the layer next.
    // The cast is valid since Devices creates nothing but RecordingMidiOut.
    static_cast<RecordingMidiOut*>(devs[0].get())->setFailOpen(true);
    layer.setDevices(std::move(devs));
    EXPECT_FALSE(layer.open(0));
    EXPECT_EQ(layer.openFlag(0), 0);
    EXPECT_EQ(rec.entries().back().kind, MidiRecorder::Kind::OpenFailed);
}

TEST(MidiOutLayer, ScheduleLatencyReachesEveryDeviceNowAndLater) {
    MidiRecorder rec;
    std::int64_t now = 1'000'000;
    rec.setClock([&] { return now; });
    MidiOutLayer layer;
    layer.setDevices(Devices(rec, 2));
    layer.setScheduleLatency(12'000'000);
    layer.open(0);
    layer.open(1);
    {
        ScopedSendEvent ev(3, 40.0, 4'000'000);  // fell due 4 ms before the send
        layer.sendShort(0, 0x90, 60, 100);
    }
    layer.sendShort(1, 0x90, 61, 100);  // outside the tick: due now
    ASSERT_EQ(rec.entries().size(), 4u);
    // Entries 0 and 1 are the two opens. The play time is now, less the lateness, plus the
    // latency: 1 - 4 + 12 = 9 ms for the first note and 1 + 12 = 13 ms for the second.
    EXPECT_EQ(rec.entries()[2].playNs, now - 4'000'000 + 12'000'000);
    EXPECT_EQ(rec.entries()[3].playNs, now + 12'000'000);
    // Devices set later get the latency in force.
    layer.setDevices(Devices(rec, 1));
    layer.open(0);
    layer.sendShort(0, 0x90, 62, 100);
    EXPECT_EQ(rec.entries().back().playNs, now + 12'000'000);
}

// The recording device joins the system's list when the environment names
// its log, after the given device 0 and whatever ALSA offers.
TEST(SystemMidiOutList, RecorderOnlyWhenTheEnvironmentNamesALog) {
    const auto log = std::filesystem::temp_directory_path() / "zv_system_outs_test.jsonl";
    ::unsetenv("ZAVORA_MIDI_RECORD");
    MidiRecorder rec;
    auto plain = SystemMidiOuts(std::make_unique<RecordingMidiOut>(rec, 0, "First"));
    // Fatal, because front() and back() of an empty vector are undefined. Without ALSA ports the
    // list holds just the given device, and both calls return it.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.front()->name(), "First");
    EXPECT_NE(plain.back()->name(), "Recorder");
    ::setenv("ZAVORA_MIDI_RECORD", log.c_str(), 1);
    auto withLog = SystemMidiOuts(std::make_unique<RecordingMidiOut>(rec, 0, "First"));
    ::unsetenv("ZAVORA_MIDI_RECORD");
    ASSERT_EQ(withLog.size(), plain.size() + 1);
    EXPECT_EQ(withLog.back()->name(), "Recorder");
    // The variable is already unset when the device opens, so the log's path must have been taken
    // while the list was built.
    ASSERT_TRUE(withLog.back()->open());
    withLog.back()->close();
    EXPECT_TRUE(std::filesystem::exists(log));
    std::filesystem::remove(log);
}

TEST(AlsaSeqOut, ScheduledMessagesArriveAtTheirDueTimePlusTheLatency) {
    auto client = AlsaSeqClient::Open();
    if (!client) GTEST_SKIP() << "no ALSA sequencer on this machine";
    snd_seq_t* in = nullptr;
    // Mode 0 makes the handle blocking: the read further down waits for delivery, so the time
    // measured around it includes the scheduled delay.
    ASSERT_GE(snd_seq_open(&in, "default", SND_SEQ_OPEN_INPUT, 0), 0);
    int port = snd_seq_create_simple_port(in, "sink", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    ASSERT_GE(port, 0);
    const int me = snd_seq_client_id(in);
    AlsaSeqClient::PortInfo target;
    for (auto& p : client->listWritablePorts())
        if (p.client == me) target = p;
    AlsaSeqOut out(client, target);
    out.setScheduleLatency(60'000'000);
    ASSERT_TRUE(out.open());
    const std::uint8_t note[] = {0x90, 0x3C, 0x64};
    const auto sent = std::chrono::steady_clock::now();
    {
        ScopedSendEvent ev(1, 0.0, 20'000'000);
        EXPECT_TRUE(out.sendShort(note, 3));
    }
    snd_seq_event_t* ev = nullptr;
    ASSERT_GE(snd_seq_event_input(in, &ev), 0);
    const auto waited = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(ev->type, SND_SEQ_EVENT_NOTEON);
    // The note is due 40 ms after the send, and the bound leaves 5 ms of slack. There is no upper
    // bound, so a busy machine that delivers late still passes.
    EXPECT_GE(waited, std::chrono::milliseconds(35));  // 60 ms latency less 20 ms late
    snd_seq_close(in);
}

TEST(AlsaSeqOut, OwnClientReceivesTheExactBytes) {
    auto client = AlsaSeqClient::Open();
    if (!client) GTEST_SKIP() << "no ALSA sequencer on this machine";
    snd_seq_t* in = nullptr;
    ASSERT_GE(snd_seq_open(&in, "default", SND_SEQ_OPEN_INPUT, 0), 0);
    snd_seq_set_client_name(in, "zv-test-sink");
    int port = snd_seq_create_simple_port(in, "sink", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    ASSERT_GE(port, 0);
    const int me = snd_seq_client_id(in);
    AlsaSeqClient::PortInfo target;
    bool found = false;
    for (auto& p : client->listWritablePorts())
        if (p.client == me) {
            target = p;
            found = true;
        }
    ASSERT_TRUE(found);
    AlsaSeqOut out(client, target);
    ASSERT_TRUE(out.open());
    const std::uint8_t note[] = {0x90, 0x3C, 0x64}, cc[] = {0xB1, 0x07, 0x50};
    const std::uint8_t sx[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(out.sendShort(note, 3));
    EXPECT_TRUE(out.sendShort(cc, 3));
    EXPECT_TRUE(out.sendSysEx(sx));
    snd_seq_event_t* ev = nullptr;
    // The returned pointer refers to the library's input buffer and holds only until the next
    // read, so each event is checked completely before the next one is fetched.
    ASSERT_GE(snd_seq_event_input(in, &ev), 0);
    EXPECT_EQ(ev->type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(ev->data.note.note, 0x3C);
    EXPECT_EQ(ev->data.note.velocity, 0x64);
    ASSERT_GE(snd_seq_event_input(in, &ev), 0);
    EXPECT_EQ(ev->type, SND_SEQ_EVENT_CONTROLLER);
    EXPECT_EQ(ev->data.control.channel, 1);
    EXPECT_EQ(ev->data.control.param, 7u);
    EXPECT_EQ(ev->data.control.value, 0x50);
    ASSERT_GE(snd_seq_event_input(in, &ev), 0);
    // data is a union, so ext has meaning only for a variable-length event such as SysEx, and
    // memcmp needs equal lengths first. Both checks are therefore fatal.
    ASSERT_EQ(ev->type, SND_SEQ_EVENT_SYSEX);
    ASSERT_EQ(ev->data.ext.len, sizeof sx);
    EXPECT_EQ(std::memcmp(ev->data.ext.ptr, sx, sizeof sx), 0);
    snd_seq_close(in);
}

}  // namespace
}  // namespace zv::platform
