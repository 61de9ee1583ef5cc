/*
 * Sends MIDI messages to other clients' ports through one shared sequencer client. An AlsaSeqOut
 * holds just an address, a latency and an open flag, and passes its bytes to the AlsaSeqClient,
 * which builds an event and hands it to output() for timing and delivery. All outputs of a client
 * share its encoder, its queue and the time of the last scheduled message, so sends take a mutex
 * and keep one common order. The client lives until the last shared pointer to it goes.
 */
#include "platform/midi/alsa_seq_out.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace zv::platform {

namespace {
std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

std::shared_ptr<AlsaSeqClient> AlsaSeqClient::Open() {
    // A missing sequencer is a normal state here, not something to print.
    snd_lib_error_set_handler(QuietAlsaErrors);
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) return nullptr;
    // From here the shared pointer owns the handle, so the early returns below release everything
    // through the destructor.
    std::shared_ptr<AlsaSeqClient> c(new AlsaSeqClient);
    c->seq_ = seq;
    snd_seq_set_client_name(seq, "Zavora");
    // A larger pool lets a burst (a chase, a set-up) go out without waiting.
    snd_seq_set_client_pool_output(seq, 2000);
    c->clientId_ = snd_seq_client_id(seq);
    c->srcPort_ = snd_seq_create_simple_port(seq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (c->srcPort_ < 0) return nullptr;
    // The queue's real-time clock runs from its start; events are scheduled
    // relative to it. Without a queue the events go out directly.
    c->queue_ = snd_seq_alloc_named_queue(seq, "Zavora");
    // Starting the queue only places an event in the output buffer; draining sends it. If the
    // start fails, queue_ becomes -1 and output() sends directly.
    if (c->queue_ >= 0 && snd_seq_start_queue(seq, c->queue_, nullptr) >= 0) snd_seq_drain_output(seq);
    else c->queue_ = -1;
    if (snd_midi_event_new(16, &c->encoder_) < 0) return nullptr;
    snd_midi_event_no_status(c->encoder_, 1);
    return c;
}

AlsaSeqClient::~AlsaSeqClient() {
    if (encoder_) snd_midi_event_free(encoder_);
    if (seq_ && queue_ >= 0) {
        // Freeing the queue drops what it still holds: let the last notes-off
        // among it play out first (a schedule latency at most).
        const std::int64_t left = std::min<std::int64_t>(lastPlayNs_ - SteadyNs(), 200'000'000);
        // Nothing to wait for when the last message is already due. One due in 80 ms gives an 80
        // ms sleep, and the cap is 200 ms.
        if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
        snd_seq_free_queue(seq_, queue_);
    }
    if (seq_) snd_seq_close(seq_);
}

// Works in two passes, because whether a name needs its port part is known only once all ports of
// that client have been counted.
std::vector<AlsaSeqClient::PortInfo> AlsaSeqClient::listWritablePorts() const {
    std::vector<PortInfo> out;
    std::map<int, int> perClient;
    std::vector<std::pair<PortInfo, std::pair<std::string, std::string>>> found;
    snd_seq_client_info_t* cinfo;
    snd_seq_port_info_t* pinfo;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    // The queries return the next number after the one set, so -1 starts at the first client, and
    // likewise for the ports below.
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(seq_, cinfo) >= 0) {
        int client = snd_seq_client_info_get_client(cinfo);
        if (client == clientId_) continue;
        snd_seq_port_info_set_client(pinfo, client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(seq_, pinfo) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(pinfo);
            const unsigned need = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            // Both write bits are required, as one alone would also make the masked value
            // non-zero.
            if ((caps & need) != need || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            PortInfo p;
            p.client = client;
            p.port = snd_seq_port_info_get_port(pinfo);
            found.push_back({p, {snd_seq_client_info_get_name(cinfo), snd_seq_port_info_get_name(pinfo)}});
            perClient[client]++;
        }
    }
    for (auto& [p, names] : found) {
        std::string n = names.first;
        if (perClient[p.client] > 1) n += ":" + names.second;
        if (n.size() > 31) n.resize(31);
        p.name = n;
        out.push_back(p);
    }
    return out;
}

// The caller must hold mutex_, since lastPlayNs_ is read and changed here. The event comes as
// void* because the header does not declare ALSA's event type.
bool AlsaSeqClient::output(void* evp, std::int64_t latencyNs) {
    auto* ev = static_cast<snd_seq_event_t*>(evp);
    if (queue_ < 0) {
        snd_seq_ev_set_direct(ev);
    } else {
        const std::int64_t now = SteadyNs();
        // The due time is now less the lateness. With 20 ms latency, a sender 5 ms late gets 15 ms
        // from now; if the previous message plays at 18 ms, this one moves to 18 ms too.
        const std::int64_t play = std::max(now - CurrentSendContext().lateNs + latencyNs, lastPlayNs_);
        lastPlayNs_ = play;
        // A message later than the latency, say 30 ms against 20 ms, would give -10 ms and plays
        // at once instead.
        const std::int64_t delay = std::max<std::int64_t>(0, play - now);
        snd_seq_real_time_t rt;
        rt.tv_sec = static_cast<unsigned>(delay / 1'000'000'000);
        rt.tv_nsec = static_cast<unsigned>(delay % 1'000'000'000);
        // The 1 marks the time as relative to the queue's current time, which is why the delay and
        // not play is passed.
        snd_seq_ev_schedule_real(ev, queue_, 1, &rt);
    }
    // Non-blocking: a full pool is retried briefly, then the message is
    // dropped and counted rather than stalling the clock thread.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    for (;;) {
        int r = snd_seq_event_output_direct(seq_, ev);
        if (r >= 0) return true;
        // Only a full pool is worth retrying; other errors give up at once but go into the same
        // counter. The caller's lock is held during the retries, so other senders wait too.
        if (r != -EAGAIN || std::chrono::steady_clock::now() >= until) {
            droppedFull_.fetch_add(1);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

bool AlsaSeqClient::sendShort(int client, int port, const std::uint8_t* bytes, std::size_t len,
                              std::int64_t latencyNs) {
    std::lock_guard<std::mutex> g(mutex_);
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // Clears any partial message left by an earlier call, whose bytes would otherwise mix with
    // these.
    snd_midi_event_reset_encode(encoder_);
    long used = snd_midi_event_encode(encoder_, bytes, static_cast<long>(len), &ev);
    // Bytes that do not make a complete message leave no event type; that returns false without
    // counting a drop.
    if (used <= 0 || ev.type == SND_SEQ_EVENT_NONE) return false;
    snd_seq_ev_set_source(&ev, srcPort_);
    snd_seq_ev_set_dest(&ev, client, port);
    return output(&ev, latencyNs);
}

// Bypasses the encoder, whose buffer was created with 16 bytes, so the length of a SysEx is not
// bound by it.
bool AlsaSeqClient::sendSysEx(int client, int port, const std::uint8_t* bytes, std::size_t len,
                              std::int64_t latencyNs) {
    std::lock_guard<std::mutex> g(mutex_);
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // The variable-length event points at the caller's bytes; ALSA copies
    // them into its pool before the output call returns.
    snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(len), const_cast<std::uint8_t*>(bytes));
    snd_seq_ev_set_source(&ev, srcPort_);
    snd_seq_ev_set_dest(&ev, client, port);
    return output(&ev, latencyNs);
}

// The client is already connected, so opening only sets a flag; it fails when there is no client.
bool AlsaSeqOut::open() {
    open_ = client_ != nullptr;
    return open_;
}

// Later sends are refused, but events already in the queue still play, as the shared client stays
// as it is.
void AlsaSeqOut::close() { open_ = false; }

bool AlsaSeqOut::sendShort(const std::uint8_t* bytes, std::size_t len) {
    if (!open_) return false;
    return client_->sendShort(info_.client, info_.port, bytes, len, latencyNs_);
}

bool AlsaSeqOut::sendSysEx(std::span<const std::uint8_t> bytes) {
    if (!open_) return false;
    return client_->sendSysEx(info_.client, info_.port, bytes.data(), bytes.size(), latencyNs_);
}

}  // namespace zv::platform
