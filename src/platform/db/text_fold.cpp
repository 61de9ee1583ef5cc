/*
 * Folds UTF-8 text so that spellings a person takes as equal compare equal, and offers the result
 * to SQLite as collations, a function and a replacement for LIKE. Text is decoded one code point
 * at a time, each is folded to zero or more code points, and FoldCursor hands these out one by one
 * to the comparison, the string folds and the pattern matcher. The human fold also drops accents
 * and plain-spells quotes and ligatures; the case fold changes case only. Both read a table built
 * on first use for low code points and ask ICU for the rest.
 */
#include "platform/db/text_fold.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zv::platform::db {

namespace {

// Stands in for each byte that cannot be decoded, so malformed text still folds and compares
// without an error.
constexpr char32_t kReplacement = 0xFFFD;

// Full case folding of one code point (at most three code points out).
int FullFold(char32_t c, char32_t* out) {
    if (c < 0x80) {
        out[0] = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        return 1;
    }
    // ICU works on UTF-16, so the code point goes in as one or two units. If it cannot be encoded
    // or ICU fails, it is returned unchanged.
    UChar src[2];
    int32_t srcLen = 0;
    UBool err = false;
    U16_APPEND(src, srcLen, 2, static_cast<UChar32>(c), err);
    if (err) {
        out[0] = c;
        return 1;
    }
    UChar dst[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len = u_strFoldCase(dst, 8, src, srcLen, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status) || len <= 0) {
        out[0] = c;
        return 1;
    }
    int n = 0;
    // The limit of 4 is the size callers may rely on for out. U+00DF, for example, folds to "ss"
    // and gives n = 2.
    for (int32_t i = 0; i < len && n < 4;) {
        UChar32 cp;
        U16_NEXT(dst, i, len, cp);
        out[n++] = static_cast<char32_t>(cp);
    }
    return n;
}

// The no-break space as a blank, the typographic quotes as the plain ones.
char32_t PlainPunctuation(char32_t c) {
    switch (c) {
        case 0x00A0: return U' ';
        case 0x2018: case 0x2019: case 0x02BC: return U'\'';
        case 0x201C: case 0x201D: return U'"';
        default: return c;
    }
}

// Steps 2 to 5 of the human-text fold for one decoded code point.
int FoldUncached(char32_t c, char32_t* out) {
    c = PlainPunctuation(c);  // step 2
    // A quote or blank that has just become ASCII needs no decomposition: U+2019 is now an
    // apostrophe and leaves here.
    if (c < 0x80) return FullFold(c, out);
    // Step 3: canonical decomposition without the non-spacing marks.
    char32_t parts[8];
    int nParts = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar dec[16];
    // ICU returns a negative length when the code point has no decomposition; it is then kept
    // whole as the single part.
    int32_t decLen = U_SUCCESS(status) ? unorm2_getDecomposition(nfd, static_cast<UChar32>(c), dec, 16, &status) : -1;
    if (U_FAILURE(status) || decLen < 0) {
        parts[nParts++] = c;
    } else {
        for (int32_t i = 0; i < decLen && nParts < 8;) {
            UChar32 cp;
            U16_NEXT(dec, i, decLen, cp);
            parts[nParts++] = static_cast<char32_t>(cp);
        }
    }
    int n = 0;
    for (int p = 0; p < nParts; ++p) {
        // U+00E9 decomposes to "e" and U+0301, and the mark is skipped, leaving "e". A mark
        // standing alone is skipped as well, so this function can return 0.
        if (u_charType(static_cast<UChar32>(parts[p])) == U_NON_SPACING_MARK) continue;
        char32_t folded[4];
        const int k = FullFold(parts[p], folded);  // step 4
        for (int j = 0; j < k; ++j) {
            // A case fold can bring out a typographic quote ("ŉ" folds to
            // U+02BC and "n"): it becomes the plain one too, so a fold folds
            // to itself and "ŉ" compares like "'n".
            const char32_t f = PlainPunctuation(folded[j]);
            // Tested after decomposition and case folding, so capitals and accented forms arrive
            // here too: U+01FC becomes U+00C6 plus an accent, then U+00E6, then "ae".
            if (f == 0x00E6) {  // step 5
                out[n++] = U'a';
                out[n++] = U'e';
            } else if (f == 0x0153) {
                out[n++] = U'o';
                out[n++] = U'e';
            } else {
                out[n++] = f;
            }
        }
    }
    return n;
}

// The folds of the first 2048 code points, where nearly all library text
// lies, computed once.
struct FoldTable {
    static constexpr char32_t kSize = 0x800;
    struct Entry {
        uint8_t n;
        char32_t cp[6];
    };
    std::vector<Entry> fold, caseFold;
    // The table is filled through FoldUncached and FullFold, not through TextFold::foldCodePoint,
    // which would ask for this same table while it is still being built.
    FoldTable() : fold(kSize), caseFold(kSize) {
        char32_t tmp[TextFold::kMaxExpansion];
        for (char32_t c = 0; c < kSize; ++c) {
            int n = FoldUncached(c, tmp);
            // The true length is stored even if it exceeds the six slots, so that foldCodePoint
            // can see that the entry is incomplete.
            fold[c].n = static_cast<uint8_t>(n);
            for (int i = 0; i < n && i < 6; ++i) fold[c].cp[i] = tmp[i];
            n = FullFold(c, tmp);
            caseFold[c].n = static_cast<uint8_t>(n);
            for (int i = 0; i < n && i < 6; ++i) caseFold[c].cp[i] = tmp[i];
        }
    }
};

const FoldTable& Table() {
    // A function-local static is built by the first caller, with other threads waiting, and is
    // read-only afterwards, so connections on different threads can share it.
    static const FoldTable table;
    return table;
}

// Walks the folded code points of a text, one input code point at a time.
template <bool kHuman>
class FoldCursor {
public:
    // Keeps only a view: the text must outlive the cursor.
    explicit FoldCursor(std::string_view s) : s_(s) {}
    // The next folded code point; false at the end.
    bool next(char32_t& c) {
        // A loop and not a single test, because an input code point may fold to nothing; the
        // cursor then reads on until it has output or the text ends.
        while (at_ == n_) {
            if (pos_ >= s_.size()) return false;
            const char32_t in = TextFold::decode(s_, pos_);
            at_ = 0;
            n_ = kHuman ? TextFold::foldCodePoint(in, buf_) : TextFold::foldCaseCodePoint(in, buf_);
        }
        c = buf_[at_++];
        return true;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
    char32_t buf_[TextFold::kMaxExpansion];
    int at_ = 0, n_ = 0;
};

// Returns -1, 0 or 1 by the value of the first differing folded code point, not by any language's
// alphabet. UTF-8 keeps code point order, so the sign agrees with a bytewise comparison of the two
// folded strings.
template <bool kHuman>
int CompareWith(std::string_view a, std::string_view b) {
    // Library text is mostly ASCII, whose fold is its lower case, one code
    // point for one: compare byte by byte while both texts stay ASCII, and
    // fold the rest (a trailing mark folds to nothing, so a text that goes
    // on is not longer yet).
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        // Stops when either byte is not ASCII. Everything before was ASCII in both texts, so i
        // lies on a character boundary in each, and decoding can start there.
        if ((x | y) & 0x80) break;
        const unsigned char fx = x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x + 32) : x;
        const unsigned char fy = y >= 'A' && y <= 'Z' ? static_cast<unsigned char>(y + 32) : y;
        if (fx != fy) return fx < fy ? -1 : 1;
    }
    if (i == a.size() && i == b.size()) return 0;
    // For "cafe" against "cafe" plus U+0301, i is 4 and only the mark is left. The human fold
    // drops it and the result is 0; the case fold keeps it and the result is -1.
    FoldCursor<kHuman> ca(a.substr(i)), cb(b.substr(i));
    for (;;) {
        char32_t x = 0, y = 0;
        const bool hx = ca.next(x);
        const bool hy = cb.next(y);
        if (!hx || !hy) return hx ? 1 : (hy ? -1 : 0);
        if (x != y) return x < y ? -1 : 1;
    }
}

template <bool kHuman>
std::string FoldWith(std::string_view s) {
    std::string out;
    // Only a first estimate: dropped marks make the result shorter, while a malformed byte grows
    // to the three bytes of U+FFFD.
    out.reserve(s.size());
    FoldCursor<kHuman> cur(s);
    char32_t c;
    while (cur.next(c)) TextFold::appendUtf8(out, c);
    return out;
}

// Gives the matcher random access to the folded text, which it needs to step back after a failed
// attempt.
std::u32string FoldedCodePoints(std::string_view s) {
    std::u32string out;
    FoldCursor<true> cur(s);
    char32_t c;
    while (cur.next(c)) out.push_back(c);
    return out;
}

// --- SQLite glue -------------------------------------------------------------------

std::string_view ArgText(sqlite3_value* v) {
    // The text must be fetched before the byte count: this call may convert the value to UTF-8,
    // and the count has to be that of the converted text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!p) return {};
    return {p, static_cast<size_t>(sqlite3_value_bytes(v))};
}

// SQLite passes lengths in bytes and no terminator is assumed. Indexes built with a collation
// depend on its order, so changing the fold makes existing ones inconsistent until they are
// rebuilt.
int CollateFold(void*, int na, const void* a, int nb, const void* b) {
    return CompareFolded({static_cast<const char*>(a), static_cast<size_t>(na)},
                         {static_cast<const char*>(b), static_cast<size_t>(nb)});
}

int CollateCase(void*, int na, const void* a, int nb, const void* b) {
    return CompareCaseFolded({static_cast<const char*>(a), static_cast<size_t>(na)},
                             {static_cast<const char*>(b), static_cast<size_t>(nb)});
}

void FnFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string f = TextFold::fold(ArgText(argv[0]));
    // SQLITE_TRANSIENT makes SQLite take its own copy, as f is destroyed on return.
    sqlite3_result_text(ctx, f.data(), static_cast<int>(f.size()), SQLITE_TRANSIENT);
}

void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(pattern, text[, escape]), as SQLite calls it for "text LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // 0 means that no escape character is in force.
    char32_t esc = 0;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const std::string_view e = ArgText(argv[2]);
        size_t pos = 0;
        esc = e.empty() ? 0 : TextFold::decode(e, pos);
        // The escape must be exactly one code point, so decoding has to end at the end of the
        // text. For "ab" it stops at 1 of 2 bytes and the call is an error.
        if (e.empty() || pos != e.size()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    sqlite3_result_int(ctx, FoldedLike(ArgText(argv[0]), ArgText(argv[1]), esc) ? 1 : 0);
}

}  // namespace

// Requires pos < s.size() and moves pos forward by at least one byte, so loops over it end.
// Malformed input consumes a single byte, which lets decoding resume at the next valid character.
char32_t TextFold::decode(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    char32_t c = 0;
    char32_t min = 0;
    // The lead byte gives the length, its payload bits and the smallest value that length may
    // encode. E2 80 99 starts with c = 2, becomes 0x80 after the second byte and 0x2019 after the
    // third.
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; c = b0 & 0x1F; min = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; c = b0 & 0x0F; min = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; c = b0 & 0x07; min = 0x10000; }
    else { ++pos; return kReplacement; }
    if (pos + static_cast<size_t>(len) > s.size()) { ++pos; return kReplacement; }
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80) { ++pos; return kReplacement; }
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, surrogates and values beyond Unicode. E0 80 80 yields 0, below its
    // minimum of 0x800, and ends up as three replacements, one for each byte.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++pos; return kReplacement; }
    pos += static_cast<size_t>(len);
    return c;
}

// Does no range check of its own and expects a valid code point. U+00E9 is written as C3 A9.
void TextFold::appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The out buffer needs room for kMaxExpansion code points. The result may be 0, when the code
// point is a mark.
int TextFold::foldCodePoint(char32_t c, char32_t* out) {
    if (c < 0x80) {
        out[0] = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        return 1;
    }
    if (c < FoldTable::kSize) {
        const auto& e = Table().fold[c];
        // An entry longer than its six slots was cut when stored, so it is computed afresh below.
        if (e.n <= 6) {
            for (int i = 0; i < e.n; ++i) out[i] = e.cp[i];
            return e.n;
        }
    }
    return FoldUncached(c, out);
}

int TextFold::foldCaseCodePoint(char32_t c, char32_t* out) {
    if (c < FoldTable::kSize) {
        const auto& e = Table().caseFold[c];
        // No length test is needed here: FullFold produces at most four code points, which fit the
        // entry.
        for (int i = 0; i < e.n; ++i) out[i] = e.cp[i];
        return e.n;
    }
    return FullFold(c, out);
}

std::string TextFold::fold(std::string_view utf8) { return FoldWith<true>(utf8); }
std::string TextFold::foldCase(std::string_view utf8) { return FoldWith<false>(utf8); }

int CompareFolded(std::string_view a, std::string_view b) { return CompareWith<true>(a, b); }
int CompareCaseFolded(std::string_view a, std::string_view b) { return CompareWith<false>(a, b); }

// Matches the whole text, not a part of it. Both sides are folded first, so '_' stands for one
// folded code point: a text of U+00E6 is "ae" and needs two of them.
bool FoldedLike(std::string_view pattern, std::string_view text, char32_t esc) {
    // The pattern as items: a folded literal code point, '%' or '_'.
    enum Kind : char { Lit, Any, One };
    struct Item {
        Kind kind;
        char32_t c;
    };
    std::vector<Item> items;
    char32_t buf[TextFold::kMaxExpansion];
    for (size_t pos = 0; pos < pattern.size();) {
        char32_t c = TextFold::decode(pattern, pos);
        // The escape is compared as typed, before folding. The character after it skips the
        // wildcard tests and becomes a literal, so an escaped '%' matches only a percent sign.
        if (esc != 0 && c == esc) {
            if (pos >= pattern.size()) return false;  // a trailing escape matches nothing
            c = TextFold::decode(pattern, pos);
        } else if (c == U'%') {
            // A run of '%' is stored as one item, since it matches the same texts.
            if (items.empty() || items.back().kind != Any) items.push_back({Any, 0});
            continue;
        } else if (c == U'_') {
            items.push_back({One, 0});
            continue;
        }
        // One pattern character may give several literals or none: U+00DF gives two "s" items, so
        // it also finds "ss".
        const int n = TextFold::foldCodePoint(c, buf);
        for (int i = 0; i < n; ++i) items.push_back({Lit, buf[i]});
    }
    const std::u32string t = FoldedCodePoints(text);
    // Iterative match with one back-tracking point for the last '%'.
    size_t pi = 0, ti = 0, starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < items.size() && (items[pi].kind == One || (items[pi].kind == Lit && items[pi].c == t[ti]))) {
            ++pi;
            ++ti;
        } else if (pi < items.size() && items[pi].kind == Any) {
            // The '%' first tries to match nothing, remembering where it stands in the pattern and
            // in the text.
            starP = pi++;
            starT = ti;
        } else if (starP != std::u32string::npos) {
            // On a mismatch the last '%' swallows one more code point and matching resumes behind
            // it. For "%ab" on "aab", the first try fails at the second "a", starT becomes 1, and
            // "ab" then matches. Earlier '%' items need no retry, because the last one can absorb
            // whatever they would have.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < items.size() && items[pi].kind == Any) ++pi;
    // Items left over once the text is used up mean no match, as with pattern "ab" on text "a".
    return pi == items.size();
}

// Stops at the first failure and returns its code; what was registered before it stays on the
// connection.
int RegisterTextFold(sqlite3* db) {
    int rc = sqlite3_create_collation_v2(db, "ZVFOLD", SQLITE_UTF8, nullptr, CollateFold, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "ZVCASE", SQLITE_UTF8, nullptr, CollateCase, nullptr);
    // Deterministic lets these functions be used in indexes; innocuous lets a schema call them
    // even where trusted_schema is off.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zvfold", 1, flags, nullptr, FnFold, nullptr, nullptr, nullptr);
    // LIKE calls like() with two arguments and LIKE with ESCAPE calls it with three, so both forms
    // are replaced to keep them consistent.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, FnLike, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, FnLike, nullptr, nullptr, nullptr);
    return rc;
}

}  // namespace zv::platform::db
