#pragma once
// The folds under which the song library compares text.
//
// Human text (titles, artists, authors, list names) compares without regard
// to case or accents: `fold` decodes UTF-8 (an invalid byte becomes U+FFFD),
// maps the no-break space to a blank and the typographic quotes to the plain
// ones, decomposes canonically and drops the non-spacing marks, applies full
// case folding ("ß" and "ẞ" become "ss"), and writes "æ" as "ae" and "œ" as
// "oe". File paths compare without regard to case only (`foldCase`: decode
// and full case folding), so "Perché.mid" and "Perche.mid" stay two files.
//
// Both are computed one code point at a time, so the collations can walk two
// texts side by side without building the folded strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace zv::platform::db {

class TextFold {
public:
    // The folded text, UTF-8.
    static std::string fold(std::string_view utf8);
    static std::string foldCase(std::string_view utf8);

    // The folded code points of one input code point; returns how many were
    // written into out (at most kMaxExpansion).
    static constexpr int kMaxExpansion = 64;
    static int foldCodePoint(char32_t c, char32_t* out);
    static int foldCaseCodePoint(char32_t c, char32_t* out);

    // Decodes one code point at s[pos], advancing pos; an invalid or cut
    // sequence yields U+FFFD and consumes one byte.
    static char32_t decode(std::string_view s, size_t& pos);
    static void appendUtf8(std::string& out, char32_t c);
};

// Compares the folds of a and b code point by code point (<0, 0, >0),
// allocating nothing; 0 exactly when fold(a) == fold(b).
int CompareFolded(std::string_view a, std::string_view b);
int CompareCaseFolded(std::string_view a, std::string_view b);

// Registers on a connection: the collations ZVFOLD and ZVCASE, the function
// zvfold(x), and like(x,y) / like(x,y,esc) matching folded text. Returns the
// SQLite result code of the first failure, or SQLITE_OK.
int RegisterTextFold(sqlite3* db);

// The folded LIKE: `%` any run, `_` one folded code point, esc (if not 0)
// makes the next pattern character literal.
bool FoldedLike(std::string_view pattern, std::string_view text, char32_t esc);

}  // namespace zv::platform::db
