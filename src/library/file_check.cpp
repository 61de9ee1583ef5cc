/*
 * Works out a song's type code and karaoke flag from the last three characters of its path,
 * falling back on lyric detection when the old flag is empty. The check reaches the disk and the
 * detectors through the probes it is handed; AppFileCheckProbes binds them to the running program.
 * The channel list conversion shares nothing with the check.
 */
#include "library/file_check.h"

#include "core/app.h"
#include "core/helpers.h"
#include "song/lyric_tags.h"
#include "song/song_load.h"

#include <QString>

namespace zv::library {

std::string ChannelMaskToList(std::uint32_t mask) {
    std::string out;
    for (int c = 1; c <= 16; ++c) {
        // Channel c is bit c - 1, so mask 5 (bits 0 and 2) gives "1,3"; bits 16 and up are
        // ignored.
        if (mask & (1u << (c - 1))) {
            if (!out.empty()) out += ',';
            out += std::to_string(c);
        }
    }
    return out;
}

FileCheckProbes AppFileCheckProbes(App& app) {
    FileCheckProbes p;
    p.fileExists = [](const std::string& path) { return FileExists(path); };
    // The probes hold a reference to app, so it must outlive them.
    p.midiLyricsKind = [&app](const std::string& path) { return DetectMidiLyricsKind(app, path); };
    p.audioLyricsKind = [&app](const std::string& path) { return DetectAudioLyricsKind(app, path); };
    return p;
}

namespace {

// The path with its last three characters (not bytes) replaced.
std::string WithLastThree(const QString& path, const char* ext) {
    return (path.left(path.size() - 3) + QLatin1String(ext)).toStdString();
}

}  // namespace

void checkfromZv47(const std::string& path, const std::string& flag, FileCheckResult& result,
                   const FileCheckProbes& probes) {
    result[kFileCheckKaraoke] = "N";
    result[kFileCheckStatus] = "";
    const QString qpath = QString::fromStdString(path);
    const QString ext = qpath.right(3).toUpper();
    const std::string e = ext.toStdString();
    // An old flag wins without the detector being called. With no flag, a missing detector counts
    // as "N".
    auto flagOr = [&](const std::function<std::uint8_t(const std::string&)>& detect) {
        if (!flag.empty()) return flag;
        return detect && detect(path) > 0 ? std::string("Y") : std::string("N");
    };

    if (e == "MID" || e == "KAR") {
        result[kFileCheckType] = e;
        result[kFileCheckKaraoke] = flagOr(probes.midiLyricsKind);
    } else if (e == "MP3" || e == "CDG" || e == "WAV") {
        result[kFileCheckType] = e;
        if (e == "CDG") return;
        // The companion graphics file; Windows found it whatever its case,
        // so both spellings of the extension count here.
        const bool companion = probes.fileExists && qpath.size() >= 3 &&
                               (probes.fileExists(WithLastThree(qpath, "CDG")) ||
                                probes.fileExists(WithLastThree(qpath, "cdg")));
        // The companion outranks the old flag: an MP3 flagged "N" with a graphics file beside it
        // still becomes type "CDG" with "Y".
        if (companion) {
            result[kFileCheckType] = "CDG";
            result[kFileCheckKaraoke] = "Y";
        } else {
            result[kFileCheckKaraoke] = flagOr(probes.audioLyricsKind);
        }
    } else if (e == "MPG" || e == "AVI" || e == "FLV" || e == "MP4" || e == "WMV") {
        result[kFileCheckType] = e;
    } else if (e == "TXT" || e == "RTF") {
        result[kFileCheckType] = e;
        result[kFileCheckKaraoke] = "Y";
    } else {
        result[kFileCheckType] = e;
    }
}

}  // namespace zv::library
