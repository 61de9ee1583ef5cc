/*
 * Turns a ".ytb" file into a checked video reference or one of its stored lines. ReadYtbFile does
 * the disk work: a bounded read, the decoding, then the split at CR LF. YtbVideoRef and YtbLine
 * work on that result alone, so a caller who wants several lines can read the file once; the forms
 * that take a path do both steps. Failures come back as an unreadable YtbFile or an empty string,
 * with no reason given.
 */
#include "online/ytb.h"

#include "platform/text_codec.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::online {

namespace {

constexpr std::array<signed char, 256> MirrorTable() {
    std::array<signed char, 256> t{};
    // -1 marks a byte outside the alphabet; 0 could not, being the position of 'A'.
    for (auto& v : t) v = -1;
    for (std::size_t p = 0; p < ScrambleAlphabet.size(); ++p)
        t[static_cast<unsigned char>(ScrambleAlphabet[p])] = static_cast<signed char>(p);
    return t;
}
constexpr std::array<signed char, 256> kPosition = MirrorTable();
static_assert(ScrambleAlphabet.size() == 44, "the alphabet has positions 0 to 43");

bool IdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
bool QueryChar(char c) { return IdChar(c) || c == '.' || c == '=' || c == '&' || c == '%'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads at most kMaxYtbBytes of a regular file; FIFOs and devices are never
// read (a FIFO would block the caller).
bool ReadBounded(const std::filesystem::path& path, std::string& out) {
    // O_NONBLOCK lets the open of a FIFO return at once, so that fstat can then turn it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.assign(kMaxYtbBytes, '\0');
    std::size_t got = 0;
    bool ok = true;
    // One read may give less than asked for, so this goes on until end of file or a full buffer.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return ok;
}

}  // namespace

std::string ScrambleText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const int p = kPosition[static_cast<unsigned char>(c)];
        // The mirror of position 2, 'C', is 43 - 2 = 41, 'u'. The static_assert on the alphabet's
        // size keeps the 43 right.
        if (p >= 0) c = ScrambleAlphabet[static_cast<std::size_t>(43 - p)];
    }
    return out;
}

bool IsValidVideoReference(std::string_view ref) {
    // Without a '?' q is npos, and substr(0, npos) takes the whole text as the id.
    const std::size_t q = ref.find('?');
    const std::string_view id = ref.substr(0, q);
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!IdChar(c)) return false;
    if (q == std::string_view::npos) return true;
    const std::string_view query = ref.substr(q + 1);
    // "abc?" is refused here; a second '?' is refused below, since QueryChar does not allow it.
    if (query.empty() || query.size() > 200) return false;
    for (char c : query)
        if (!QueryChar(c)) return false;
    return true;
}

YtbFile ReadYtbFile(const std::filesystem::path& path) {
    YtbFile f;
    std::string bytes;
    if (!ReadBounded(path, bytes)) return f;
    f.readable = true;
    f.text = platform::DecodeLineFileText(bytes);
    if (f.text.find("\r\n") == std::string::npos) return f;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = f.text.find("\r\n", start);
        if (end == std::string::npos) {
            // What follows the last CR LF is a part even when empty: two lines that both end in CR
            // LF give three parts.
            f.parts.push_back(f.text.substr(start));
            break;
        }
        f.parts.push_back(f.text.substr(start, end - start));
        start = end + 2;
    }
    return f;
}

std::string YtbVideoRef(const YtbFile& file) {
    if (!file.readable) return {};
    const std::string_view line0 = file.parts.empty() ? std::string_view(file.text) : std::string_view(file.parts[0]);
    // Trimming must follow unscrambling, because the blank is in the alphabet: a stored 'B'
    // becomes a blank, a stored blank becomes 'B'.
    const std::string ref(TrimBlanks(ScrambleText(line0)));
    return IsValidVideoReference(ref) ? ref : std::string();
}

std::string ReadYtbVideoRef(const std::filesystem::path& path) { return YtbVideoRef(ReadYtbFile(path)); }

std::string YtbLine(const YtbFile& file, int index) {
    // Fewer than three parts (no CR LF, or a reference and a title only)
    // give nothing, as does a line the file lacks.
    if (file.parts.size() < 3 || index < 0 || static_cast<std::size_t>(index) >= file.parts.size()) return {};
    return file.parts[static_cast<std::size_t>(index)];
}

std::string ReadYtbLine(const std::filesystem::path& path, int index) { return YtbLine(ReadYtbFile(path), index); }

}  // namespace zv::online
