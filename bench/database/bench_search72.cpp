// The searches a host types, side by side with SQLite's own full-text
// engine: 72 queries (one to three words, titles and artists, accents,
// partial words, text that looks like SQL) over 100,000 and 1,000,000
// generated songs, each through the database window's search (the folded
// contains as the grid's ID query, sorted), the search panel's query of
// list 43 "All lists", and the bare FTS5 trigram phrase on the same folded
// text and the same connection (the floor). Counters: p50, p95 and max of
// the 72 queries per path, in milliseconds, over 5 rounds, and the ratio
// of the window's p95 to the floor's.
//
//   bench_database --benchmark_filter=BM_Search72

#include "bench/bench_stats.h"
#include "bench/database/library_setup.h"
#include "database/search_index.h"
#include "database/statements.h"
#include "songlists/list_query.h"

#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using zv::SearchField;
using Clock = std::chrono::steady_clock;

struct Query {
    SearchField field;
    const char* text;
};

// Titles are one to four words of the generator's vocabulary, artists a
// first and a last name.
const Query kQueries[] = {
    // One title word, whole.
    {SearchField::Title, "amore"}, {SearchField::Title, "perché"}, {SearchField::Title, "straße"},
    {SearchField::Title, "città"}, {SearchField::Title, "cœur"}, {SearchField::Title, "yesterday"},
    {SearchField::Title, "corazón"}, {SearchField::Title, "mädchen"}, {SearchField::Title, "noël"},
    {SearchField::Title, "fräulein"}, {SearchField::Title, "œuvre"}, {SearchField::Title, "l'amour"},
    // Cases and accents typed otherwise than stored.
    {SearchField::Title, "PERCHE"}, {SearchField::Title, "strasse"}, {SearchField::Title, "Coeur"},
    {SearchField::Title, "CORAZON"}, {SearchField::Title, "mañana"}, {SearchField::Title, "manana"},
    {SearchField::Title, "GRÜSSE"}, {SearchField::Title, "francais"}, {SearchField::Title, "DÉJÀ"},
    // Partial words.
    {SearchField::Title, "amo"}, {SearchField::Title, "ter"}, {SearchField::Title, "stra"},
    {SearchField::Title, "ancor"}, {SearchField::Title, "liber"}, {SearchField::Title, "dre"},
    {SearchField::Title, "mus"}, {SearchField::Title, "ight"}, {SearchField::Title, "eart"},
    // Two and three words.
    {SearchField::Title, "love night"}, {SearchField::Title, "rock love"}, {SearchField::Title, "my way"},
    {SearchField::Title, "sole mare"}, {SearchField::Title, "cuore notte"}, {SearchField::Title, "blue river"},
    {SearchField::Title, "dance fire"}, {SearchField::Title, "amour lune"}, {SearchField::Title, "fire dream heart"},
    {SearchField::Title, "sole mare ancora"}, {SearchField::Title, "my way river"}, {SearchField::Title, "love ni"},
    // Quotes, percent, underscore, operators: literal.
    {SearchField::Title, "don't"}, {SearchField::Title, "it's"}, {SearchField::Title, "\"live\""},
    {SearchField::Title, "50%"}, {SearchField::Title, "fast_lane"}, {SearchField::Title, "' OR 1=1 --"},
    {SearchField::Title, "NEAR(a b)"}, {SearchField::Title, "rock*"},
    // Artists.
    {SearchField::Interpreter, "Dalla"}, {SearchField::Interpreter, "Piaf"}, {SearchField::Interpreter, "Édith"},
    {SearchField::Interpreter, "edith piaf"}, {SearchField::Interpreter, "Jürgen"},
    {SearchField::Interpreter, "jurgen"}, {SearchField::Interpreter, "Müller"}, {SearchField::Interpreter, "Zoë"},
    {SearchField::Interpreter, "zoe"}, {SearchField::Interpreter, "Grönemeyer"},
    {SearchField::Interpreter, "Lucio Dalla"}, {SearchField::Interpreter, "Frank Sinatra"},
    {SearchField::Interpreter, "celen"}, {SearchField::Interpreter, "Ángela"}, {SearchField::Interpreter, "angela"},
    {SearchField::Interpreter, "Carrà"}, {SearchField::Interpreter, "Ríos"}, {SearchField::Interpreter, "RENÉE"},
    {SearchField::Interpreter, "Björn Ulvaeus"}, {SearchField::Interpreter, "Céline Dion"},
    {SearchField::Interpreter, "igle"}, {SearchField::Interpreter, "Raffaella Carrà"},
};
static_assert(sizeof kQueries / sizeof kQueries[0] == 72);

const char* Column(SearchField f) { return f == SearchField::Interpreter ? "Interpreter" : "Title"; }

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::size_t Rows(SQLite::Database& db, const zv::SqlCondition& c) {
    SQLite::Statement q(db, c.sql);
    zv::BindValues(q, c.params);
    std::size_t n = 0;
    while (q.executeStep()) ++n;
    return n;
}

void BM_Search72(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    zv::platform::db::Connection c(zv::bench::Generated(songs).file, zv::platform::db::OpenMode::WorkerRead);
    SQLite::Database& db = c.db();
    std::vector<double> window, panel, floor;
    std::size_t found = 0;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            for (const Query& q : kQueries) {
                auto t0 = Clock::now();
                const zv::SqlCondition w = zv::SearchIndex::FoldedContains(q.field, q.text);
                found +=
                    zv::QueryIds(db, zv::SongDbStatements::FoundGridIds(" WHERE " + w.sql, {{1, false}}), w.params)
                        .size();
                window.push_back(Ms(Clock::now() - t0));

                t0 = Clock::now();
                zv::ListQuery lq;
                lq.list = 43;
                if (q.field == SearchField::Interpreter) lq.filter.interpreter = q.text;
                else lq.filter.title = q.text;
                found += Rows(db, lq.ToSql());
                panel.push_back(Ms(Clock::now() - t0));

                t0 = Clock::now();
                const std::string folded = zv::SearchIndex::SearchFold(q.text);
                SQLite::Statement f(db, std::string("SELECT rowid FROM SongContains WHERE ") + Column(q.field) +
                                            " MATCH ? ORDER BY rowid");
                f.bind(1, zv::SearchIndex::FtsPhrase(folded));
                while (f.executeStep()) ++found;
                floor.push_back(Ms(Clock::now() - t0));
            }
        }
    }
    benchmark::DoNotOptimize(found);
    using zv::bench::Quantile;
    for (auto [name, v] : {std::pair{"window", &window}, std::pair{"panel", &panel}, std::pair{"fts", &floor}}) {
        state.counters[std::string(name) + "_p50_ms"] = Quantile(*v, 0.5);
        state.counters[std::string(name) + "_p95_ms"] = Quantile(*v, 0.95);
        state.counters[std::string(name) + "_max_ms"] = Quantile(*v, 1.0);
    }
    const double f95 = Quantile(floor, 0.95);
    state.counters["window_to_fts_p95"] = f95 > 0 ? Quantile(window, 0.95) / f95 : 0;
    state.counters["panel_to_fts_p95"] = f95 > 0 ? Quantile(panel, 0.95) / f95 : 0;
}
BENCHMARK(BM_Search72)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
