/*
 * A lock file decides which start may run on a program folder, and a local socket carries a later
 * start's command line to it. ClaimProgramFolder tries the socket, then the lock, and repeats both
 * while another copy holds the lock. When the outcome is Run, the caller keeps the lock and calls
 * Listen on the returned socket path. Sender and receiver share one framing, a four-byte
 * big-endian length and then the text. Receiving is driven by Qt signals, so it needs a running
 * event loop.
 */
#include "platform/single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace zv::platform {

namespace {

// Must stay the size of the quint32 that SendToRunning writes and OnReadyRead reads.
constexpr int kHeaderBytes = 4;
// Counted from the moment a connection is accepted, not from its last byte, so sending slowly does
// not extend it.
constexpr int kStalledConnectionMs = 5000;
// Partial input is kept as a dynamic property of its socket, so connections do not mix and the
// bytes go away with the socket.
const char* const kBufferProperty = "zvHandoffBuffer";

bool PeerIsSameUser(const QLocalSocket& socket) {
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0) return false;
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    // The kernel recorded these credentials when the peer connected; they are not something the
    // peer sends.
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string HandoffChannelName(const fs::path& programFolder) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(programFolder, ec), ec);
    if (ec) canonical = fs::absolute(programFolder, ec).lexically_normal();
    std::string text = canonical.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // 24 hex digits keep 96 bits of the digest, and with the 7 characters of "zavora-" the name is
    // always 31 characters long. Both copies must derive it the same way or they will not meet.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return "zavora-" + digest.toStdString();
}

namespace {

// The candidate private folders, in order of preference.
std::vector<fs::path> ChannelFolderCandidates(const EnvLookup& env) {
    // Both copies have to arrive at the same folder. A start with different environment values may
    // look elsewhere, find nobody, and then be stopped by the program folder's lock instead.
    std::vector<fs::path> out;
    const std::string runtime = env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') out.push_back(fs::path(runtime) / "zavora");
    std::string tmp = env("TMPDIR");
    if (tmp.empty() || tmp.front() != '/') tmp = "/tmp";
    // The user id keeps users of one shared folder apart: user 1000 gets /tmp/zavora-1000.
    out.push_back(fs::path(tmp) / ("zavora-" + std::to_string(::getuid())));
    // The temporary folder is shared: another user may have taken our name
    // there first. The cache folder is ours alone.
    const std::string cache = env("XDG_CACHE_HOME");
    if (!cache.empty() && cache.front() == '/') {
        out.push_back(fs::path(cache) / "zavora" / "run");
    } else {
        const std::string home = env("HOME");
        if (!home.empty() && home.front() == '/') out.push_back(fs::path(home) / ".cache" / "zavora" / "run");
    }
    return out;
}

// A local socket's address holds the path and its closing zero byte.
bool FitsSocketAddress(const std::string& path) { return path.size() + 1 <= sizeof(sockaddr_un::sun_path); }

}  // namespace

std::string HandoffSocketPath(std::string_view channelName, const EnvLookup& env) {
    for (const fs::path& dir : ChannelFolderCandidates(env)) {
        const std::string path = (dir / std::string(channelName)).string();
        // The length is tested first so that a folder whose path is too long is not created for
        // nothing. On Linux sun_path has 108 bytes, so the path may have 107 characters; with a
        // 31-character name and the slash, 75 remain for the folder.
        if (FitsSocketAddress(path) && MakePrivateFolder(dir)) return path;
    }
    return {};
}

// --- the program folder's lock -------------------------------------------------

struct ProgramFolderLock::Impl {
    explicit Impl(const QString& path) : file(path) {}
    QLockFile file;
};

std::unique_ptr<ProgramFolderLock> ProgramFolderLock::Take(const fs::path& programFolder, State* state,
                                                           std::string* reason) {
    // Both output pointers may be null.
    auto set = [&](State s, std::string why) {
        if (state) *state = s;
        if (reason) *reason = std::move(why);
    };
    std::error_code ec;
    // A failure here is not examined, because the lock attempt below then fails and reports it.
    fs::create_directories(programFolder, ec);
    const fs::path path = programFolder / kFileName;
    std::unique_ptr<ProgramFolderLock> lock(new ProgramFolderLock);
    lock->impl_ = std::make_unique<Impl>(QString::fromStdString(path.string()));
    // A live copy may run for days: only a lock whose process is gone is stale.
    lock->impl_->file.setStaleLockTime(0);
    // Does not wait. The waiting is done in ClaimProgramFolder, which tries the hand-off between
    // attempts.
    if (lock->impl_->file.tryLock(0)) {
        set(State::Taken, {});
        return lock;
    }
    switch (lock->impl_->file.error()) {
        case QLockFile::LockFailedError: {
            // Stays 0 in the message when the lock file's details cannot be read.
            qint64 pid = 0;
            QString host, appName;
            lock->impl_->file.getLockInfo(&pid, &host, &appName);
            set(State::HeldByAnother, "the program folder " + programFolder.string() + " is in use by process " +
                                          std::to_string(pid));
            break;
        }
        // Kept apart from HeldByAnother because ClaimProgramFolder goes on without a lock in this
        // case, with a note, instead of waiting and refusing.
        default:
            set(State::Unavailable, "the lock file " + path.string() + " cannot be made");
            break;
    }
    return nullptr;
}

// Defined here because unique_ptr needs the complete Impl to destroy it. Destroying the QLockFile
// releases the lock.
ProgramFolderLock::~ProgramFolderLock() = default;

StartClaim ClaimProgramFolder(const fs::path& programFolder, const std::string& commandLine, const EnvLookup& env,
                              int waitMs) {
    StartClaim claim;
    std::error_code ec;
    fs::create_directories(programFolder, ec);
    claim.socketPath = HandoffSocketPath(HandoffChannelName(programFolder), env);
    // A temporary SingleInstance serves as sender only and never listens. Without a socket path
    // the hand-off simply counts as failed.
    auto handOver = [&] {
        return !claim.socketPath.empty() && SingleInstance(claim.socketPath).SendToRunning(commandLine, 1000);
    };
    // Tried before the lock, so a start that finds a listening copy ends without touching the lock
    // file.
    if (handOver()) {
        claim.outcome = StartClaim::Outcome::HandedOver;
        return claim;
    }
    ProgramFolderLock::State state = ProgramFolderLock::State::Unavailable;
    std::string reason;
    // The limit is checked only after a lock attempt and a hand-off attempt, so a waitMs of 0
    // still gets one of each. An attempt under way is not cut short, so the total can exceed
    // waitMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        claim.lock = ProgramFolderLock::Take(programFolder, &state, &reason);
        // Leaves with the lock when it was taken, or with a null lock when it is unavailable. Both
        // keep the default outcome Run.
        if (state != ProgramFolderLock::State::HeldByAnother) break;
        // A copy that is still starting listens a moment later.
        if (handOver()) {
            claim.outcome = StartClaim::Outcome::HandedOver;
            return claim;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            claim.outcome = StartClaim::Outcome::Refused;
            claim.notes.push_back(reason);
            if (claim.socketPath.empty())
                claim.notes.push_back("no private folder for the hand-off channel");
            return claim;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (state == ProgramFolderLock::State::Unavailable)
        claim.notes.push_back(reason + "; a second copy on this folder cannot be told from this one");
    if (claim.socketPath.empty())
        claim.notes.push_back(
            "no private folder for the hand-off channel (runtime, temporary and cache folders refused): later "
            "starts cannot hand over their songs, and a start on this program folder is refused while it runs");
    return claim;
}

std::string BuildHandoffCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::error_code ec;
        // Existence is tested in the sender's working folder. Started in /home/u, a.mid becomes
        // /home/u/a.mid, while an option that names nothing on disk passes unchanged. No quotes
        // are added around blanks, as the receiver reads the whole line as one path.
        if (!a.empty() && a.front() != '/' && fs::exists(fs::path(a), ec)) a = fs::absolute(fs::path(a), ec).string();
        if (i) line += ' ';
        line += a;
    }
    return line;
}

std::optional<std::string> PassedFileFromCommandLine(std::string_view commandLine) {
    std::string path;
    path.reserve(commandLine.size());
    for (char c : commandLine)
        if (c != '"') path += c;
    // Shorter text would make the start of the substr below wrap around. A zero byte would end the
    // path early for the system, so the ending checked here would not belong to the file looked
    // up.
    if (path.size() < 3 || path.find('\0') != std::string::npos) return std::nullopt;
    std::string ext = path.substr(path.size() - 3);
    for (char& c : ext) c = AsciiUpper(c);
    if (ext != "MP3" && ext != "WAV" && ext != "MID" && ext != "KAR" && ext != "YTB") return std::nullopt;
    std::error_code ec;
    // A folder whose name ends in MID is turned down here; a link to a regular file is accepted.
    if (!fs::is_regular_file(fs::path(path), ec)) return std::nullopt;
    return path;
}

SingleInstance::SingleInstance(std::string socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    // Null when this object was only used for sending or when Listen failed.
    if (server_) server_->close();  // removes the socket file
}

bool SingleInstance::SendToRunning(const std::string& commandLine, int timeoutMs) {
    // The same limit as the receiver's, so an oversized line fails here before connecting.
    if (socketPath_.empty() || commandLine.size() > kMaxHandoffBytes) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath_));
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray msg(kHeaderBytes, '\0');
    // A line of 300 bytes gets the header 00 00 01 2C, and 304 bytes are sent in all.
    qToBigEndian<quint32>(static_cast<quint32>(commandLine.size()), msg.data());
    msg.append(commandLine.data(), static_cast<qsizetype>(commandLine.size()));
    qsizetype written = socket.write(msg);
    if (written != msg.size()) return false;
    // write only queues the data, and this function does not depend on an event loop, so the waits
    // push it out. The timeout applies to each wait, not to the whole call.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    // The socket may already have closed at once, and Qt warns about waiting for a disconnect in
    // the unconnected state.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::Listen(MessageHandler onMessage) {
    if (socketPath_.empty()) return false;
    onMessage_ = std::move(onMessage);
    // Two starts at the same moment: only one of them replaces the socket.
    QLockFile lock(QString::fromStdString(socketPath_ + ".lock"));
    // This lock covers only the length of Listen and is released on return, so unlike the program
    // folder's lock it may go stale by age.
    lock.setStaleLockTime(10000);
    lock.tryLock(3000);
    // Lets Listen be called again. An earlier server of this object has to be gone first, or it
    // would answer the probe below and look like another live copy.
    delete server_;
    server_ = new QLocalServer(this);
    // No socket options: with them Qt binds elsewhere and renames the socket
    // over ours, which would steal the channel of a running copy. The private
    // folder already keeps other users out.
    const QString name = QString::fromStdString(socketPath_);
    if (!server_->listen(name)) {
        // A socket left by a copy that crashed: nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(name);
        // The system completes the connection even while the owner's event loop is busy, so this
        // shows that someone listens. The owner sees a connection without a message.
        if (probe.waitForConnected(500)) {
            probe.abort();
            delete server_;
            server_ = nullptr;
            return false;  // a live copy owns it
        }
        // Must come after the failed probe, since removing the socket file of a live copy would
        // cut it off from later starts.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            delete server_;
            server_ = nullptr;
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
    return true;
}

bool SingleInstance::IsListening() const { return server_ && server_->isListening(); }

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            // Needed explicitly, because the disconnected signal is connected to deleteLater only
            // further down.
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(kStalledConnectionMs, socket, [socket] { socket->abort(); });
        // Bytes that arrived before readyRead was connected raise no signal of their own, so they
        // are read here.
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket) {
    // A stream keeps no message boundaries. A 10-byte text may arrive as 6 and then 8 bytes: after
    // the first read 6 is below 4 + 10, so the buffer is stored, and after the second the 14 bytes
    // are complete.
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer.append(socket->readAll());
    if (buffer.size() >= kHeaderBytes) {
        const quint32 size = qFromBigEndian<quint32>(buffer.constData());
        // Checked as soon as the header is there, before the announced text is collected. Exactly
        // 1048576 bytes still pass.
        if (size > kMaxHandoffBytes) {
            socket->abort();
            return;
        }
        if (buffer.size() >= kHeaderBytes + static_cast<qsizetype>(size)) {
            // Takes just the announced length, so bytes beyond it are ignored and a length of 0
            // delivers an empty message.
            const std::string message(buffer.constData() + kHeaderBytes, size);
            // Cleared so that further data on this socket cannot deliver the same message again.
            socket->setProperty(kBufferProperty, QByteArray());
            socket->disconnectFromServer();
            // Called last, once the connection is being closed, so a slow handler does not keep
            // the sender waiting.
            if (onMessage_) onMessage_(message);
            return;
        }
    }
    socket->setProperty(kBufferProperty, buffer);
}

}  // namespace zv::platform
