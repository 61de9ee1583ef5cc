/*
 * Both entry points put the damaged data at DamagedCopyPath, one by renaming, the other by
 * atomically writing bytes its caller already holds, and then pass the outcome to Report. Report
 * adds one debug entry on success and failure alike, and the returned bool tells the caller which
 * it was.
 */
#include "core/damaged_files.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/atomic_file.h"

#include <system_error>

namespace zv {

namespace {

void Report(App& app, const std::filesystem::path& path, std::string_view reason, bool kept,
            const std::string& error) {
    const std::string name = path.filename().string();
    std::string text = name + " is damaged (" + std::string(reason) + "); ";
    text += kept ? "kept as " + DamagedCopyPath(path).filename().string() + ", the defaults are in use for what could not be read"
                 : "it could not be kept aside (" + error + "), the defaults are in use for what could not be read";
    app.core.debug.Add("Program folder", text);
}

}  // namespace

std::filesystem::path DamagedCopyPath(const std::filesystem::path& path) {
    std::filesystem::path bad = path;
    // Appends to the full name and keeps the extension: songs.ini becomes songs.ini.bad.
    bad += ".bad";
    return bad;
}

bool MoveDamagedFileAside(App& app, const std::filesystem::path& path, std::string_view reason) {
    std::error_code ec;
    // The error_code overload turns a failed rename into a false result instead of an exception.
    std::filesystem::rename(path, DamagedCopyPath(path), ec);
    Report(app, path, reason, !ec, ec.message());
    return !ec;
}

bool CopyDamagedFileAside(App& app, const std::filesystem::path& path, std::string_view bytes,
                          std::string_view reason) {
    std::string error;
    const bool kept = platform::WriteFileAtomic(DamagedCopyPath(path), bytes, &error);
    Report(app, path, reason, kept, error);
    return kept;
}

}  // namespace zv
