#pragma once
// The journal of writes in progress: what a killed write leaves behind is
// found and removed at the next start.
//
// A write whose temporary file could outlive a kill (the atomic writer's
// ".<name>.XXXXXX", the library's saved copy beside a chosen destination,
// the import's ".zvpart" parts and the copies it placed for rows not yet
// committed) records the full path of each such file in a journal file of
// its own, written and flushed before the file is created. The journals sit
// in one folder in the program folder, one per write in progress; a write
// that ends (well or badly, having removed its own temporary files) deletes
// its journal. The next start reads every journal left behind, removes each
// file it names that is still there, and deletes the journals.
//
// Format: one record a line, each field as its byte length in decimal, a
// blank and the bytes (so any path is taken literally), fields separated by
// a blank:
//   T <temp>                      a temporary file; the finished target never
//                                 has this name
//   P <part> <copy> <library> <row>
//                                 a copy being placed through <part> at
//                                 <copy> for the row whose File is <row> in
//                                 <library>: <part> goes, and <copy> goes
//                                 unless that row is there
// A record cut short by a kill is ignored: it was written before its file
// was made, so that file was never made.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zv::platform::fsops {

// The folder's name inside the program folder.
inline constexpr const char* kJournalFolderName = "Journal";
inline constexpr const char* kJournalSuffix = ".zvj";

// Where new journals go: set once the start has cleaned up and made the
// folder; empty (the default, and every test that does not set it), or a
// folder that is gone, records nothing.
void SetJournalFolder(const std::filesystem::path& folder);
std::filesystem::path JournalFolder();

// One write's journal. Nothing is created until the first record.
class WriteJournal {
public:
    WriteJournal();  // in JournalFolder(), or none when it is not set
    explicit WriteJournal(std::filesystem::path folder);
    ~WriteJournal();  // the write is over: its journal goes
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    bool Enabled() const { return !folder_.empty(); }
    // False (errno set) when the record could not be written and flushed:
    // the caller must not create the file then.
    bool Temp(const std::filesystem::path& temp);
    bool Placing(const std::filesystem::path& part, const std::filesystem::path& copy,
                 const std::filesystem::path& library, const std::string& rowFile);
    // Everything recorded so far is settled (renamed into place, committed,
    // or removed): the journal is emptied.
    void Settled();
    const std::filesystem::path& file() const { return file_; }

private:
    bool Append(const std::string& record);

    std::mutex mutex_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    int fd_ = -1;
};

// One record as read back.
struct JournalRecord {
    char kind = 0;  // 'T' or 'P'
    std::vector<std::string> fields;
};
// The whole records of a journal's bytes, in order.
std::vector<JournalRecord> ParseJournal(const std::string& bytes);

struct JournalCleanup {
    int removed = 0;   // files removed
    int kept = 0;      // placed copies kept because their row is there (or could not be asked)
    int journals = 0;  // journals read and deleted
};

// Whether `library` holds a row whose File is `rowFile`: true, false, or
// nothing when it cannot be told (the copy is then kept).
using RowLookup = std::function<std::optional<bool>(const std::string& library, const std::string& rowFile)>;

// Reads every journal in folder, removes what they name as above, deletes
// the journals. Run at the start, before anything writes.
JournalCleanup CleanJournals(const std::filesystem::path& folder, const RowLookup& rowThere);

}  // namespace zv::platform::fsops
