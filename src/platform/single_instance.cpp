#include "platform/single_instance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zv::platform {

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kStalledConnectionMs = 5000;
const char* const kBufferProperty = "zvHandoffBuffer";

bool PeerIsSameUser(const QLocalSocket& socket) {
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0) return false;
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string HandoffSocketPath(std::string_view channelName, const EnvLookup& env) {
    const std::string runtime = env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        const fs::path dir = fs::path(runtime) / "zavora";
        if (MakePrivateFolder(dir)) return (dir / std::string(channelName)).string();
    }
    std::string tmp = env("TMPDIR");
    if (tmp.empty() || tmp.front() != '/') tmp = "/tmp";
    const fs::path dir = fs::path(tmp) / ("zavora-" + std::to_string(::getuid()));
    if (!MakePrivateFolder(dir)) return {};
    return (dir / std::string(channelName)).string();
}

std::string BuildHandoffCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::error_code ec;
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
    if (path.size() < 3 || path.find('\0') != std::string::npos) return std::nullopt;
    std::string ext = path.substr(path.size() - 3);
    for (char& c : ext) c = AsciiUpper(c);
    if (ext != "MP3" && ext != "WAV" && ext != "MID" && ext != "KAR" && ext != "YTB") return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(path), ec)) return std::nullopt;
    return path;
}

SingleInstance::SingleInstance(std::string socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();  // removes the socket file
}

bool SingleInstance::SendToRunning(const std::string& commandLine, int timeoutMs) {
    if (socketPath_.empty() || commandLine.size() > kMaxHandoffBytes) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath_));
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray msg(kHeaderBytes, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(commandLine.size()), msg.data());
    msg.append(commandLine.data(), static_cast<qsizetype>(commandLine.size()));
    qsizetype written = socket.write(msg);
    if (written != msg.size()) return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::Listen(MessageHandler onMessage) {
    if (socketPath_.empty()) return false;
    onMessage_ = std::move(onMessage);
    // Two starts at the same moment: only one of them replaces the socket.
    QLockFile lock(QString::fromStdString(socketPath_ + ".lock"));
    lock.setStaleLockTime(10000);
    lock.tryLock(3000);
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
        if (probe.waitForConnected(500)) {
            probe.abort();
            delete server_;
            server_ = nullptr;
            return false;  // a live copy owns it
        }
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
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(kStalledConnectionMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket) {
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer.append(socket->readAll());
    if (buffer.size() >= kHeaderBytes) {
        const quint32 size = qFromBigEndian<quint32>(buffer.constData());
        if (size > kMaxHandoffBytes) {
            socket->abort();
            return;
        }
        if (buffer.size() >= kHeaderBytes + static_cast<qsizetype>(size)) {
            const std::string message(buffer.constData() + kHeaderBytes, size);
            socket->setProperty(kBufferProperty, QByteArray());
            socket->disconnectFromServer();
            if (onMessage_) onMessage_(message);
            return;
        }
    }
    socket->setProperty(kBufferProperty, buffer);
}

}  // namespace zv::platform
