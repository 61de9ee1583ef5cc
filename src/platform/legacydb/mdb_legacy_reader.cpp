/*
 * Runs the dump program as a child process for each listing or row read and parses what it writes
 * to a pipe. open stores the path and fills the table list, which readRows needs to find its
 * table, so open has to come first. Both go through run, which forks, feeds the pipe's bytes to
 * the parser, reaps the child and turns the way it ended into success or an error message. A
 * cancel stays in force until the next open.
 */
#include "platform/legacydb/mdb_legacy_reader.h"

#include "platform/legacydb/mdb_stream.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zv::platform::legacydb {

MdbDumpCommand DefaultMdbDumpCommand() {
    std::error_code ec;
    // The link names the running executable, so the dump program is looked for beside it:
    // /opt/x/player leads to /opt/x/zv-mdb-dump.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    MdbDumpCommand c;
    c.program = ec ? std::string("zv-mdb-dump") : (self.parent_path() / "zv-mdb-dump").string();
    return c;
}

MdbLegacyReader::MdbLegacyReader(MdbDumpCommand command, const MonotonicClock& clock, MdbReaderLimits limits)
    : command_(std::move(command)), clock_(clock), limits_(limits) {}

bool MdbLegacyReader::open(const std::string& path, const std::string& /*password*/, std::string* error) {
    path_ = path;
    tables_.clear();
    cancelled_ = false;
    if (!run({"list", path}, nullptr, error)) {
        // Tables listed before the failure are dropped, so readRows cannot work from a partial
        // list.
        tables_.clear();
        return false;
    }
    return true;
}

bool MdbLegacyReader::readRows(const std::string& table, const std::function<bool(const LegacyRow&)>& onRow,
                               std::string* error) {
    const LegacyTableInfo* info = FindLegacyTable(tables_, table);
    if (!info) {
        if (error) *error = "no table " + table;
        return false;
    }
    // Passes the name as the file spells it, not as the caller did: the lookup here ignores case,
    // but the child compares exactly. A request for "songs" is sent as "Songs" if that is the
    // stored name.
    return run({"rows", path_, info->name}, &onRow, error);
}

namespace {

// Everything the child needs, made before fork: after it only
// async-signal-safe calls run.
struct ChildSetup {
    // argv and envp point into the strings of the two stores, so the stores must outlive them and
    // stay unchanged. Moving the struct keeps the pointers good; a copy would still point into the
    // original.
    std::vector<std::string> argStore;
    std::vector<char*> argv;
    std::vector<std::string> envStore;
    std::vector<char*> envp;
};

ChildSetup MakeChildSetup(const MdbDumpCommand& cmd, const std::vector<std::string>& args) {
    ChildSetup s;
    s.argStore.push_back(cmd.program);
    for (const auto& a : cmd.leadingArgs) s.argStore.push_back(a);
    for (const auto& a : args) s.argStore.push_back(a);
    // Pointers are taken only once the store is full, because a push_back that reallocates would
    // move the strings.
    for (auto& a : s.argStore) s.argv.push_back(a.data());
    s.argv.push_back(nullptr);
    for (char** e = environ; e && *e; ++e) {
        const std::string_view v(*e);
        // Inherited settings are left out so that the values added below are the only ones the
        // child finds.
        if (v.starts_with("MDB_JET3_CHARSET=") || v.starts_with("MDBICONV=")) continue;
        s.envStore.emplace_back(v);
    }
    // Jet 3 (4.x) files hold their text in the writer's code page, which was
    // Windows-1252 for every library of ours; text reaches us as UTF-8.
    s.envStore.emplace_back("MDB_JET3_CHARSET=CP1252");
    s.envStore.emplace_back("MDBICONV=UTF-8");
    for (auto& e : s.envStore) s.envp.push_back(e.data());
    s.envp.push_back(nullptr);
    return s;
}

}  // namespace

// A null onRow marks a listing. Returns true after a complete stream with exit status 0, or when
// onRow chose to stop.
bool MdbLegacyReader::run(const std::vector<std::string>& args, const std::function<bool(const LegacyRow&)>* onRow,
                          std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (cancelled_) return fail("cancelled");

    bool tooManyTables = false;
    std::string dumpFailure;
    MdbStreamParser::Handlers h;
    // An empty reason is replaced so that a non-empty dumpFailure shows that a failure frame came.
    h.onFailure = [&](const std::string& reason) { dumpFailure = reason.empty() ? "cannot be read" : reason; };
    h.onListed = [&](const LegacyTableInfo& t) {
        if (tables_.size() >= limits_.maxTables) {
            // This handler returns nothing and so cannot stop the parser itself; the read loop
            // looks at the flag after each feed.
            tooManyTables = true;
            return;
        }
        tables_.push_back(t);
    };
    if (onRow) {
        h.onRow = *onRow;
    } else {
        h.onRow = [](const LegacyRow&) { return true; };
    }
    MdbStreamParser parser(std::move(h));

    ChildSetup setup = MakeChildSetup(command_, args);
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program that is started. dup2
    // clears the flag on its copy, so the child's standard output stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("cannot start the dump program: ") + std::strerror(errno));
    const rlimit as{limits_.addressSpace, limits_.addressSpace};
    const rlimit cpu{limits_.cpuSeconds, limits_.cpuSeconds};

    const pid_t pid = fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(std::string("cannot start the dump program: ") + std::strerror(errno));
    }
    if (pid == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 2);
        }
        dup2(fds[1], 1);
        // Set between fork and exec, so the limits bind the child alone and carry over into the
        // dump program.
        setrlimit(RLIMIT_AS, &as);
        setrlimit(RLIMIT_CPU, &cpu);
        execve(setup.argv[0], setup.argv.data(), setup.envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
        // from the parent, and 127 is the status tested for below.
        _exit(127);
    }
    ::close(fds[1]);
    // The parent's write end has to be closed by now, or read would not report end of file when
    // the child exits.
    const int fd = fds[0];

    enum class End { Eof, Refused, Stopped, Silent, Cancelled, TooLarge, ReadError } end = End::Eof;
    std::int64_t lastProgress = clock_.NowMs();
    std::uint64_t total = 0;
    std::string buf(64 * 1024, '\0');
    for (;;) {
        if (cancelled_) {
            end = End::Cancelled;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        // The timeout brings the loop round even when the child writes nothing, so a cancel or a
        // long silence is noticed.
        const int ready = poll(&p, 1, limits_.pollMs);
        if (ready < 0 && errno != EINTR) {
            end = End::ReadError;
            break;
        }
        if (ready > 0) {
            const ssize_t n = ::read(fd, buf.data(), buf.size());
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                end = End::ReadError;
                break;
            }
            if (n == 0) {
                end = End::Eof;
                break;
            }
            lastProgress = clock_.NowMs();
            total += static_cast<std::uint64_t>(n);
            // The limit is tested before parsing, so the chunk that crosses it is not handed to
            // the parser.
            if (total > limits_.maxStreamBytes) {
                end = End::TooLarge;
                break;
            }
            if (!parser.feed(std::string_view(buf.data(), static_cast<size_t>(n))) || tooManyTables) {
                // A false from onRow shows as stopped. Otherwise the stream was refused or the
                // table limit was passed.
                end = parser.stopped() ? End::Stopped : End::Refused;
                break;
            }
            continue;
        }
        // Reached when poll timed out or was interrupted. Silence counts from the last bytes
        // received, so a long dump that keeps writing is not cut off.
        if (clock_.NowMs() - lastProgress > limits_.silenceMs) {
            end = End::Silent;
            break;
        }
    }
    ::close(fd);

    int status = 0;
    // Without the kill, waitpid could block for as long as a hung child lives. After end of file
    // the child is left to exit, so its own status can be read.
    if (end != End::Eof) ::kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    switch (end) {
    case End::Cancelled: return fail("cancelled");
    case End::Stopped: return true;
    case End::Silent: return fail("the dump program stopped answering");
    case End::TooLarge: return fail("the dump program wrote too much");
    case End::ReadError: return fail("cannot read the dump program's output");
    case End::Refused:
        // The child's own reason comes first, as it says more than a general stream error.
        if (!dumpFailure.empty()) return fail(dumpFailure);
        return fail(tooManyTables ? std::string("too many tables") : "bad dump stream: " + parser.error());
    case End::Eof: break;
    }
    // Tested before the parser's verdict, because a crash can also cut the stream short and would
    // otherwise be reported as a bad stream.
    if (WIFSIGNALED(status)) {
        return fail("the dump program crashed (signal " + std::to_string(WTERMSIG(status)) + ")");
    }
    if (!parser.finish()) {
        // Status 127 comes from the failed execve above, so the message says the program did not
        // start.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return fail("cannot start the dump program");
        return fail("bad dump stream: " + parser.error());
    }
    // A complete stream is not enough: the child must also have exited with 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return fail("the dump program failed (exit " + std::to_string(WEXITSTATUS(status)) + ")");
    }
    return true;
}

}  // namespace zv::platform::legacydb
