#pragma once
// The ALSA sequencer's writable ports as MIDI outputs. One client "Zavora"
// with one source port sends to whichever port is addressed, through a queue
// of its own: each message is scheduled at its due time plus the schedule
// latency, so the kernel plays it on time however late the sender was.

#include "platform/midi/midi_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;

namespace zv::platform {

class AlsaSeqClient {
public:
    // Null when there is no sequencer (a build machine, a container).
    static std::shared_ptr<AlsaSeqClient> Open();
    ~AlsaSeqClient();

    struct PortInfo {
        int client = 0;
        int port = 0;
        std::string name;  // client name, ":port name" when the client has several ports; ≤ 31 chars
    };
    // Writable, subscribable ports of other clients, by client then port;
    // ports marked not to be exported are left out.
    std::vector<PortInfo> listWritablePorts() const;

    // `latencyNs` is the schedule latency; the lateness comes from the
    // calling thread's send context.
    bool sendShort(int client, int port, const std::uint8_t* bytes, std::size_t len, std::int64_t latencyNs);
    bool sendSysEx(int client, int port, const std::uint8_t* bytes, std::size_t len, std::int64_t latencyNs);
    int clientId() const { return clientId_; }
    long droppedFull() const { return droppedFull_.load(); }

private:
    AlsaSeqClient() = default;
    bool output(void* ev, std::int64_t latencyNs);

    snd_seq_t* seq_ = nullptr;
    snd_midi_event_t* encoder_ = nullptr;
    int clientId_ = -1;
    int srcPort_ = -1;
    int queue_ = -1;  // -1: no queue, events go out directly
    std::int64_t lastPlayNs_ = 0;  // messages never overtake one another
    std::mutex mutex_;
    std::atomic<long> droppedFull_{0};
};

class AlsaSeqOut : public MidiOutDevice {
public:
    AlsaSeqOut(std::shared_ptr<AlsaSeqClient> client, AlsaSeqClient::PortInfo info)
        : client_(std::move(client)), info_(std::move(info)) {}
    std::string name() const override { return info_.name; }
    bool open() override;
    void close() override;
    bool sendShort(const std::uint8_t* bytes, std::size_t len) override;
    bool sendSysEx(std::span<const std::uint8_t> bytes) override;
    void setScheduleLatency(std::int64_t ns) override { latencyNs_ = ns; }

private:
    std::int64_t latencyNs_ = 0;
    std::shared_ptr<AlsaSeqClient> client_;
    AlsaSeqClient::PortInfo info_;
    bool open_ = false;
};

}  // namespace zv::platform
