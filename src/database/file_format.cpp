/*
 * Judges a chosen database file by its first 20 bytes, tells whether two paths lead to one file,
 * and words the two refusal and failure boxes. The check runs stat, open, fstat and read in that
 * order and leaves with Unreadable at the first of the opening steps that fails. The functions
 * share no state, and no descriptor stays open after the check returns.
 */
#include "database/file_format.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace fs = std::filesystem;

DbFileFormat CheckDbFileFormat(const fs::path& path) {
    if (path.empty()) return {DbFileKind::Unreadable, kReasonUnreadable};
    // stat first: opening a FIFO for reading would wait for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {DbFileKind::Unreadable, kReasonUnreadable};
    // O_NONBLOCK keeps this open from waiting if a FIFO took the file's place after the stat, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {DbFileKind::Unreadable, kReasonUnreadable};
    // The path may have changed between the stat and the open.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {DbFileKind::Unreadable, kReasonUnreadable};
    }
    char head[20] = {};
    std::size_t got = 0;
    // One read may return fewer bytes than asked, so reading goes on until 20 bytes or the end of
    // the file. An empty file leaves got at 0, fails both length tests below and comes out
    // Unsupported.
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    static constexpr char kSqlite[] = "SQLite format 3";  // with its NUL: 16 bytes
    if (got >= 16 && std::memcmp(head, kSqlite, 16) == 0) return {DbFileKind::Sqlite, ""};
    // Four bytes before the text and 15 characters of it make the 19 bytes that must really have
    // been read.
    if (got >= 19 && (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 ||
                      std::memcmp(head + 4, "Standard ACE DB", 15) == 0))
        return {DbFileKind::Jet, ""};
    return {DbFileKind::Unsupported, kReasonForeign};
}

bool IsMainFile(const fs::path& chosen, const fs::path& mainFile) {
    if (chosen.empty()) return false;
    std::error_code ec;
    const bool chosenExists = fs::exists(chosen, ec) && !ec;
    ec.clear();
    const bool mainExists = fs::exists(mainFile, ec) && !ec;
    if (chosenExists && mainExists) {
        ec.clear();
        const bool same = fs::equivalent(chosen, mainFile, ec);
        // When the comparison itself fails, the test falls through to comparing the spelled paths.
        if (!ec) return same;
    }
    if (chosenExists != mainExists && mainExists) return false;
    // Not on disk (or not comparable by inode): the real folder plus the name.
    auto spelled = [](const fs::path& p) {
        std::error_code e;
        // A bare file name has no parent path, so the current folder stands in for it.
        fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
        fs::path real = fs::weakly_canonical(folder, e);
        if (e) real = fs::absolute(folder, e).lexically_normal();
        return real / p.filename();
    };
    return spelled(chosen) == spelled(mainFile);
}

std::string RefusedFileText(const std::string& path, const std::string& reason) {
    return "Not supported file -" + path + "\r\n" + reason;
}

std::string FailedText(int code, const std::string& message) {
    return "Failed - Error #" + std::to_string(code) + "\r\n" + message;
}

}  // namespace zv
