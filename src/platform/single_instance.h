#pragma once
// One running copy per program folder. A second start on the same program
// folder hands its command line to the running copy over a local socket and
// ends; the running copy receives it on its event loop. Two program folders
// are two separate setups (options, library, lock files), so each has its own
// channel, named after the folder's canonical path, and their players run
// side by side.
//
// The socket lives in $XDG_RUNTIME_DIR/zavora, else in a private (0700)
// folder of the temporary directory, else in a private folder under the
// user's cache folder (someone else may have made the temporary one first),
// and a connection from another user is refused (peer credentials), so
// nobody else can make the program open files. Messages are length-prefixed
// and capped; a connection that sends nothing useful is dropped.
//
// The program folder's lock file is held for the whole run besides: a start
// that finds it held by a live copy and cannot hand over is refused, so two
// copies never write one folder's files, even where no private folder for
// the channel exists.

#include "platform/paths.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace zv::platform {

// The channel name of a program folder: "zavora-" and a digest of its
// canonical path (a folder not made yet counts by the path it will have), so
// every spelling of one folder (a link, "./", a trailing separator) meets on
// one channel and the socket path stays short.
std::string HandoffChannelName(const std::filesystem::path& programFolder);

// The socket path for a channel name in the first private folder (0700, the
// user's own) where it fits a local socket's address: $XDG_RUNTIME_DIR/zavora,
// else $TMPDIR/zavora-<uid> (or /tmp), else $XDG_CACHE_HOME/zavora/run (or
// ~/.cache/zavora/run); "" when there is none.
std::string HandoffSocketPath(std::string_view channelName, const EnvLookup& env = SystemEnv);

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

// The program folder's lock, held from the start to the end of a run. A lock
// left by a copy that crashed (its process is gone) is taken over.
class ProgramFolderLock {
public:
    enum class State { Taken, HeldByAnother, Unavailable };
    // Takes the lock of the folder (made when missing); `reason` says why
    // it is not Taken.
    static std::unique_ptr<ProgramFolderLock> Take(const std::filesystem::path& programFolder, State* state,
                                                   std::string* reason = nullptr);
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

    static constexpr const char* kFileName = ".zavora.lock";

private:
    ProgramFolderLock() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What a start does about a copy already running on its program folder.
struct StartClaim {
    enum class Outcome {
        Run,         // this start is the running copy: listen on socketPath, keep lock
        HandedOver,  // the running copy took the command line: end without a window
        Refused,     // a live copy holds the folder and cannot be reached: end
    };
    Outcome outcome = Outcome::Run;
    std::string socketPath;                   // the channel to listen on ("" none)
    std::unique_ptr<ProgramFolderLock> lock;  // held while the copy runs (may be null)
    std::vector<std::string> notes;           // for the debug list (or the refusal)
};

// A second start on the folder hands over; a first start takes the lock and
// the channel. While the lock is held by a copy that is still starting the
// hand-off is tried again for up to waitMs.
StartClaim ClaimProgramFolder(const std::filesystem::path& programFolder, const std::string& commandLine,
                              const EnvLookup& env = SystemEnv, int waitMs = 3000);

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
