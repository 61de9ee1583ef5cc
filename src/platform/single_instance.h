#pragma once
// One running copy per user. A second start hands its command line to the
// running copy over a per-user local socket and ends; the running copy
// receives it on its event loop.
//
// The socket lives in $XDG_RUNTIME_DIR/zavora, else in a private (0700)
// folder of the temporary directory, and a connection from another user is
// refused (peer credentials), so nobody else can make the program open files.
// Messages are length-prefixed and capped; a connection that sends nothing
// useful is dropped.

#include "platform/paths.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace zv::platform {

// The per-user socket path for a channel name ("" when no private folder can
// be made).
std::string HandoffSocketPath(std::string_view channelName = "zavora-handoff",
                              const EnvLookup& env = SystemEnv);

// The command line a second start sends: its arguments joined by blanks, an
// argument that names an existing file or folder made absolute first (the
// running copy has its own working folder).
std::string BuildHandoffCommandLine(const std::vector<std::string>& args);

// The receiver's check of a handed command line: double quotes are stripped;
// the rest is accepted only when it names an existing file whose last three
// letters are MP3, WAV, MID, KAR or YTB (any case). Nothing else is ever
// opened or run.
std::optional<std::string> PassedFileFromCommandLine(std::string_view commandLine);

// Largest message accepted (a command line is far smaller).
inline constexpr size_t kMaxHandoffBytes = 1 << 20;

class SingleInstance : public QObject {
public:
    using MessageHandler = std::function<void(const std::string& commandLine)>;

    explicit SingleInstance(std::string socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Hands the command line to a running copy. True when one was listening
    // and took the whole message: the caller then ends without a window.
    bool SendToRunning(const std::string& commandLine, int timeoutMs = 3000);

    // Becomes the running copy: listens for hand-offs, each passed whole to
    // onMessage on the event loop. A socket left by a copy that crashed is
    // replaced. False when the socket cannot be made.
    bool Listen(MessageHandler onMessage);

    bool IsListening() const;
    const std::string& socketPath() const { return socketPath_; }

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    std::string socketPath_;
    MessageHandler onMessage_;
    QLocalServer* server_ = nullptr;
};

}  // namespace zv::platform
