// The per-song settings store on a library of 200,000 songs (fixed seed):
// the save of a MIDI and of an audio song, the two loads, the next-song
// information, and the decode plus encode of a whole MIDI row. Random IDs,
// warm cache; each benchmark reports median, p95 and max of its runs as
// counters (ms, or µs for the codec). ZV_SONGS sets the library size;
// the connection runs with synchronous as the library service sets it
// (FULL), ZV_SYNC_FULL=0 with NORMAL for comparison.
//
// run.sh in this folder prints them beside the sqlite3 shell's timings of the
// same SELECT and UPDATE.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "songsettings/song_settings.h"
#include "songsettings/songs_cell_codec.h"
#include "songsettings/songsettings_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zv;
using Clock = std::chrono::steady_clock;

// Times the song settings code against a generated library that all the database benchmarks share.
// Lib builds or reopens the library file on first use, each Rig then opens its own connection to
// it, and Timed runs the given call and turns the samples into counters. A Rig is made before the
// timed loop, so the library build is not measured. The codec benchmark works on cells in memory
// and needs neither. ZV_SONGS has a floor of 100, which also catches text that atoi reads as 0.
int SongCount() {
    const char* n = std::getenv("ZV_SONGS");
    return n ? std::max(100, std::atoi(n)) : 200000;
}

// Sixteen bytes, each left at 0xFF with a chance of three in four and otherwise set to a value
// from 1 to 120. The generator is passed in, so the result depends on every draw made before it.
std::string Blob16(std::mt19937& rng) {
    std::string b(16, '\xFF');
    for (char& c : b)
        if (rng() % 4 == 0) c = static_cast<char>(1 + rng() % 120);
    return b;
}

// One library file for the whole run, made by the library's own code.
struct Library {
    std::string path;
    int songs = 0;

    Library() {
        songs = SongCount();
        path = (std::filesystem::temp_directory_path() / "zv_bench_songsettings.zv6pro").string();
        App app;
        // A file left by an earlier run is kept when its song count matches, which saves the
        // rebuild. Only the count is compared: after a change to the rows generated below, delete
        // the file by hand or the old rows stay in use.
        if (std::filesystem::exists(path)) {
            if (app.db.songDb.bind(path) &&
                app.db.songDb.ui().db().execAndGet("SELECT count(*) FROM Songs").getInt() == songs)
                return;
            // The connection is closed before its file is removed and a new library is created
            // under the same path.
            app.db.songDb.close();
            std::filesystem::remove(path);
        }
        // Aborts because every database benchmark depends on this file.
        if (!CreateEmptyLibrary(path, DefaultSongListNames(app.core.lang)) || !app.db.songDb.bind(path)) std::abort();
        SQLite::Database& db = app.db.songDb.ui().db();
        // The fixed seed gives the same rows on each build. Adding, removing or reordering a draw
        // in the loop changes all the values after it.
        std::mt19937 rng(20261218);
        {  // the statement and the transaction end before the library closes
        // One transaction for all rows; otherwise SQLite would commit, and sync, after each
        // INSERT.
        SQLite::Transaction t(db);
        SQLite::Statement q(db,
                            "INSERT INTO Songs (Songlist, Title, Interpreter, Author, File, Type, Tempo, TempoP, "
                            "Transpose, Volume, ChOff, TrackVol, TrackPan, TrackPCG) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
        for (int i = 0; i < songs; ++i) {
            const bool midi = rng() % 4 != 0;
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            q.reset();
            q.bind(1, static_cast<int>(1 + rng() % 40));
            q.bind(2, "Song " + std::to_string(i));
            q.bind(3, "Artist " + std::to_string(rng() % 5000));
            q.bind(4, "Author " + std::to_string(rng() % 3000));
            q.bind(5, "/library/" + std::to_string(i) + (midi ? ".kar" : ".mp3"));
            q.bind(6, midi ? "KAR" : "MP3");
            const int tempo = 60 + static_cast<int>(rng() % 140);
            q.bind(7, tempo);
            // Stays within 10 of the base tempo: a draw of 0 gives tempo - 10, a draw of 20 gives
            // tempo + 10.
            q.bind(8, tempo + static_cast<int>(rng() % 21) - 10);
            q.bind(9, static_cast<int>(rng() % 7) - 3);
            q.bind(10, static_cast<int>(50 + rng() % 51));
            q.bind(11, rng() % 5 == 0 ? std::string("2,10") : std::string());
            const std::string vol = Blob16(rng), pan = Blob16(rng), pcg = Blob16(rng);
            // The form with pointer and size stores a BLOB; binding the std::string itself would
            // store TEXT.
            q.bind(12, vol.data(), 16);
            q.bind(13, pan.data(), 16);
            q.bind(14, pcg.data(), 16);
            q.exec();
        }
        t.commit();
        }
        app.db.songDb.close();
    }
};

Library& Lib() {
    // Built on the first call and kept until the program ends, so a run filtered to the codec
    // benchmark never creates the file.
    static Library lib;
    return lib;
}

// Times each run and reports median, p95 and max.
template <class F>
void Timed(benchmark::State& state, F run, double scale = 1e3, const char* unit = "ms") {
    std::vector<double> t;
    t.reserve(4096);
    for (auto _ : state) {
        const auto a = Clock::now();
        run();
        const auto b = Clock::now();
        // Stored after the second clock reading, so growth of the vector never falls inside a
        // sample.
        t.push_back(std::chrono::duration<double>(b - a).count() * scale);
    }
    std::sort(t.begin(), t.end());
    if (t.empty()) return;
    const std::string u = unit;
    // Positions in the sorted samples: with 1,000 runs the median is t[500] and p95 is t[950],
    // which leaves 49 slower runs above it.
    state.counters["median_" + u] = t[t.size() / 2];
    state.counters["p95_" + u] = t[std::min(t.size() - 1, t.size() * 95 / 100)];
    state.counters["max_" + u] = t.back();
}

struct Rig {
    App app;
    // Every Rig starts from the same seed, so benchmarks that draw nothing but IDs visit the same
    // songs in the same order. BM_SaveMidi also draws a pan value each run and so follows another
    // sequence.
    std::mt19937 rng{7};
    Rig() {
        if (!app.db.songDb.bind(Lib().path)) std::abort();
        const char* full = std::getenv("ZV_SYNC_FULL");
        // Applies to this connection alone, as SQLite does not store the setting in the file. Only
        // a value starting with 0 selects it; unset or anything else keeps what bind set up.
        if (full && *full == '0') app.db.songDb.ui().db().exec("PRAGMA synchronous=NORMAL");
    }
    ~Rig() { app.db.songDb.close(); }
    // Gives 1 to the song count, which relies on the rows having consecutive IDs from 1. It
    // ignores the row's type, so a MIDI benchmark also lands on MP3 rows.
    std::int64_t RandomId() { return 1 + static_cast<std::int64_t>(rng() % static_cast<unsigned>(Lib().songs)); }
};

void BM_SaveMidi(benchmark::State& state) {
    Rig r;
    r.app.media.SongKind = kKindMidi;
    r.app.songset.SongBaseTempo = 120;
    Timed(state, [&] {
        r.app.play.CurrentSong.ID = r.RandomId();
        // A new pan from 0 to 126 each run, so that successive saves do not all carry the same
        // settings.
        r.app.seq.ChPan[3] = static_cast<int>(r.rng() % 127);
        r.app.seq.ChPanByUser[3] = -1;
        benchmark::DoNotOptimize(songset::SaveSongParameters(r.app));
    });
}
BENCHMARK(BM_SaveMidi)->Iterations(1000);

void BM_SaveAudio(benchmark::State& state) {
    Rig r;
    r.app.media.SongKind = kKindAudio;
    Timed(state, [&] {
        r.app.play.CurrentSong.ID = r.RandomId();
        benchmark::DoNotOptimize(songset::SaveSongParameters(r.app));
    });
}
BENCHMARK(BM_SaveAudio)->Iterations(1000);

void BM_LoadMidi(benchmark::State& state) {
    Rig r;
    Timed(state, [&] {
        r.app.play.CurrentSong.ID = r.RandomId();
        songset::LoadMidiSongParameters(r.app);
    });
}
BENCHMARK(BM_LoadMidi)->Iterations(2000);

void BM_LoadMidiFirstAfterOpen(benchmark::State& state) {
    Rig r;
    Timed(state, [&] {
        // The library opened afresh before each load: cold statement, cold cache pages.
        state.PauseTiming();
        r.app.db.songDb.close();
        if (!r.app.db.songDb.bind(Lib().path)) std::abort();
        state.ResumeTiming();
        r.app.play.CurrentSong.ID = r.RandomId();
        songset::LoadMidiSongParameters(r.app);
    });
}
BENCHMARK(BM_LoadMidiFirstAfterOpen)->Iterations(200);

void BM_LoadMedia(benchmark::State& state) {
    Rig r;
    Timed(state, [&] {
        r.app.play.CurrentSong.ID = r.RandomId();
        songset::LoadMediaSongParameters(r.app);
    });
}
BENCHMARK(BM_LoadMedia)->Iterations(2000);

void BM_ShowNextSongInfo(benchmark::State& state) {
    Rig r;
    Timed(state, [&] {
        // Only the ID varies. The path is a filler that matches no generated row, since those are
        // named by number.
        r.app.play.NextSong = {"x", "/library/x.kar", "KAR", r.RandomId()};
        songset::ShowNextSongInfo(r.app);
    });
}
BENCHMARK(BM_ShowNextSongInfo)->Iterations(2000);

// Decode of every cell of a full MIDI row, then its encode.
void BM_MidiRowCodec(benchmark::State& state) {
    using namespace songset;
    std::mt19937 rng(3);
    std::vector<Cell> cells;
    for (int i = 0; i < 15; ++i) cells.push_back(Cell::Blob(Blob16(rng)));
    const Cell bank = Cell::Blob(std::string(32, '\x05')), drum = Cell::Blob(std::string(32, '\xFF')),
               ex = Cell::Blob(std::string("\x02\x03\x50\x64\x28\x03\xFF\x01\x0A\x0C\x64\x08") + std::string(20, '\xFF'));
    Timed(
        state,
        [&] {
            const PerChannel<int> vol = DecodeTrackVol(cells[0], 75);
            FlaggedChannels f[5] = {DecodeFlagged(cells[1], 0), DecodeFlagged(cells[2], 64), DecodeFlagged(cells[3], 0),
                                    DecodeFlagged(cells[4], 0), DecodeFlagged(cells[14], 254)};
            const PerChannel<int> key = DecodeTrackKey(cells[5]);
            PerChannel<int> c[8];
            // Takes cells 6 to 13. With 0 to 5 and 14 used above, each of the 15 random cells is
            // decoded exactly once.
            for (int i = 0; i < 8; ++i) c[i] = DecodeCentered(cells[static_cast<std::size_t>(6 + i)]);
            const Banks b = DecodeTrackBank(bank);
            std::array<DrumEditEntry, 13> edits{};
            DecodeDrumEdit(drum, edits);
            const Extras e = DecodeDrumEx1(ex, true);
            // Encoding takes the same 75 as the decode of this cell; keep the two equal so that
            // the pair works on one basis.
            std::string out = EncodeTrackVol(vol, 75);
            for (const auto& x : f) out += EncodeFlagged(x);
            out += EncodeTrackKey(key);
            for (const auto& x : c) out += EncodeCentered(x);
            out += EncodeTrackBank(b, f[4].byUser) + EncodeDrumEdit(edits) + EncodeDrumEx1(e, true);
            // Keeps the compiler from dropping the encoding as unused work.
            benchmark::DoNotOptimize(out);
        },
        1e6, "us");
}
BENCHMARK(BM_MidiRowCodec)->Iterations(5000);

}  // namespace
