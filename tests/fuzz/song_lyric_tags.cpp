// Bytes as an audio file through the SYLT and Lyrics3 readers, the block
// search and reads, and the audio lyric detector.

#include "core/app.h"
#include "song/file_search.h"
#include "song/lyric_tags.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

// Feeds the same bytes straight from memory to two syllable parsers that share one result, and
// through a scratch file to the readers that take a path. No result is checked, so only a crash
// fails a run. The App outlives each input, so state may carry over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto app = std::make_unique<zv::App>();
    static const std::string path = "/tmp/zv_fuzz_lyric_tags_" + std::to_string(::getpid()) + ".mp3";
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zv::SyncSyllables s;
    zv::ParseSyltSyllables(bytes, s);
    zv::ParseLyrics3Syllables(bytes, s);
    {
        // The stream closes with this block, so the bytes are written out before the readers open
        // the path.
        std::ofstream o(path, std::ios::binary | std::ios::trunc);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    zv::SearchFileBytes(*app, path, "<ZV5SYNCT>", 0);
    zv::FindInFile(*app, path, "/<ZV5SYNCT>", 0);
    zv::ReadLyrics3Block(*app, path, size / 3, size / 2, true);
    zv::DetectAudioLyricsKind(*app, path);
    zv::ParseSyncLyrics(*app, path);
    zv::ReadChordBlock(*app, path);
    zv::LoadMp3LyricsTag(*app, path);
    return 0;
}
