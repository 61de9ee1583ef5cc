/*
 * Turns RTF bytes into paragraphs of formatted text runs in a single forward pass. ReadRtf checks
 * the signature and hands over to Reader::Run, whose loop treats braces as group push and pop,
 * sends backslashes to ControlWord and other bytes to Text. Shown characters, however they were
 * written, end up in Emit, where the destination of the innermost group decides whether they
 * become document text, part of a font name, a colour separator or nothing. Font and colour
 * numbers refer to tables read on the way, so a colour table has to come before the text that uses
 * it.
 */
#include "core/rtf_reader.h"

#include "platform/text_codec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

namespace zv {

namespace {

constexpr size_t kMaxDepth = 256;
// Longer words are still consumed whole but stored cut to 32 letters. The longest word that Word()
// knows has 18, so a cut word cannot match one by accident.
constexpr size_t kMaxWordLetters = 32;

// Character formatting in force at one point of the text. Colours stay table indices here and are
// looked up only when a run is made.
struct CharFormat {
    bool bold = false, italic = false, underline = false;
    int fontHalfPoints = 0;
    int font = -1;
    int color = 0;       // colour-table index; 0 = default
    int background = 0;  // colour-table index; 0 = none
};

struct GroupState {
    CharFormat fmt;
    RtfAlign align = RtfAlign::Left;
    int ucSkip = 1;
    enum class Dest { Text, Skip, FontTable, ColorTable } dest = Dest::Text;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    // Keeps only a view, so the bytes must outlive the reader.
    explicit Reader(std::string_view in) : in_(in) {}

    // Meant for one call per Reader, since the document is moved out at the end. The first
    // GroupState and the first paragraph are added before the loop, so stack_.back() and
    // paragraphs.back() always exist.
    RtfDocument Run(size_t start) {
        pos_ = start;
        stack_.push_back(GroupState{});
        doc_.paragraphs.emplace_back();
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                // Beyond the deepest kept level the text is read at that level.
                if (stack_.size() < kMaxDepth) stack_.push_back(stack_.back());
                else ++overflow_;
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                // Has to come before the pop, while the destination is still known; it stores a
                // last font name that had no closing semicolon.
                if (stack_.back().dest == GroupState::Dest::FontTable) FlushFontName();
                // Closing braces first use up the openings that were only counted, so the two stay
                // paired. With 300 nested groups 255 are pushed and 45 counted; the first 45
                // closings lower the count and the next 255 pop.
                if (overflow_ > 0) --overflow_;
                else if (stack_.size() > 1) stack_.pop_back();  // unbalanced braces are tolerated
                groupStart_ = false;
                continue;
            }
            const bool atGroupStart = groupStart_;
            groupStart_ = false;
            if (c == '\\') {
                ControlWord(atGroupStart);
                continue;
            }
            ++pos_;
            // Raw line breaks only wrap the source; paragraphs come from \par or an escaped line
            // break.
            if (c == '\r' || c == '\n') continue;
            Text(static_cast<unsigned char>(c));
        }
        FlushFontName();
        // The \par that ends the last paragraph has already opened an empty one. Just that one is
        // dropped, so further blank lines at the end survive.
        if (doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty()) doc_.paragraphs.pop_back();
        return std::move(doc_);
    }

private:
    GroupState& G() { return stack_.back(); }

    // Bytes from 0x80 up are read as code page 1252 whatever the file declares, since no word for
    // another code page or font charset is handled.
    void Text(unsigned char byte) {
        std::string utf8;
        if (byte < 0x80) utf8 += static_cast<char>(byte);
        else utf8 = platform::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
        Emit(utf8);
    }

    void Emit(const std::string& utf8) {
        GroupState& g = G();
        switch (g.dest) {
        case GroupState::Dest::Skip: return;
        case GroupState::Dest::FontTable:
            // Expects one character per call: a semicolon ends the font name only when it arrives
            // alone.
            if (utf8 != ";") fontName_ += utf8;
            else FlushFontName();
            return;
        case GroupState::Dest::ColorTable:
            if (utf8 == ";") {
                // Packed with red in the high byte, unlike the colour options: 255, 128, 0 gives
                // 16744448. An entry without components, such as the usual empty first one, is
                // stored as -1, so later indices still line up.
                colors_.push_back(haveColor_ ? (int64_t(r_) << 16 | int64_t(g_) << 8 | b_) : -1);
                haveColor_ = false;
                r_ = g_ = b_ = 0;
            }
            return;
        case GroupState::Dest::Text: break;
        }
        RtfParagraph& para = doc_.paragraphs.back();
        para.align = g.align;
        RtfRun run;
        run.bold = g.fmt.bold;
        run.italic = g.fmt.italic;
        run.underline = g.fmt.underline;
        run.fontHalfPoints = g.fmt.fontHalfPoints;
        run.font = g.fmt.font;
        run.color = ColorAt(g.fmt.color);
        run.background = ColorAt(g.fmt.background);
        // Text arrives one character at a time, so it joins the previous run while the format is
        // equal; otherwise each letter would be a run of its own. Colours are compared as looked
        // up, not by index.
        if (!para.runs.empty()) {
            RtfRun& last = para.runs.back();
            if (last.bold == run.bold && last.italic == run.italic && last.underline == run.underline &&
                last.fontHalfPoints == run.fontHalfPoints && last.font == run.font && last.color == run.color &&
                last.background == run.background) {
                last.text += utf8;
                return;
            }
        }
        run.text = utf8;
        para.runs.push_back(std::move(run));
    }

    int64_t ColorAt(int index) const {
        // Index 0 means the default colour, and an index outside the table gives the same -1
        // instead of reading past the end.
        if (index <= 0 || static_cast<size_t>(index) >= colors_.size()) return -1;
        return colors_[static_cast<size_t>(index)];
    }

    void FlushFontName() {
        // A negative index means no font entry is open, so calling this again after the semicolon,
        // at the brace or at the end of input does nothing.
        if (fontIndex_ < 0) return;
        while (!fontName_.empty() && fontName_.back() == ' ') fontName_.pop_back();
        // The cap keeps a huge font number from forcing a huge table. Numbers that were passed
        // over get empty names: \f3 alone makes four entries.
        const size_t i = static_cast<size_t>(std::min(fontIndex_, 4095));
        if (doc_.fonts.size() <= i) doc_.fonts.resize(i + 1);
        doc_.fonts[i] = fontName_;
        fontName_.clear();
        fontIndex_ = -1;
    }

    void NewParagraph() {
        if (G().dest != GroupState::Dest::Text) return;
        // The alignment is taken again here because \qc may follow the text, and an empty
        // paragraph has had no Emit to set it.
        doc_.paragraphs.back().align = G().align;
        doc_.paragraphs.emplace_back();
        doc_.paragraphs.back().align = G().align;
    }

    // Skips the fallback characters after \uN: ucSkip characters, each a
    // plain byte or one \'hh escape.
    void SkipFallback(int count) {
        while (count > 0 && pos_ < in_.size()) {
            const char c = in_[pos_];
            // A brace or another control word ends the fallback early and is left for the main
            // loop, so the group stack stays balanced.
            if (c == '{' || c == '}') return;
            if (c == '\\') {
                // Four bytes for one escape such as \'97, held to the end of the input if it is
                // cut short.
                if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') pos_ = std::min(in_.size(), pos_ + 4);
                else return;
            } else {
                ++pos_;
            }
            --count;
        }
    }

    // Entered with pos_ on the backslash; leaves it after the word, its number and one delimiting
    // space.
    void ControlWord(bool atGroupStart) {
        ++pos_;  // the backslash
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            ControlSymbol(c, atGroupStart);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
            if (word.size() < kMaxWordLetters) word += in_[pos_];
            ++pos_;
        }
        bool hasParam = false, negative = false;
        int64_t param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            hasParam = true;
            // Stopping at INT32_MAX + 1 keeps any run of digits from overflowing, yet lets
            // -2147483648 through; the clamp below trims the positive case.
            param = std::min<int64_t>(param * 10 + (in_[pos_] - '0'), int64_t(INT32_MAX) + 1);
            ++pos_;
        }
        if (negative) param = -param;
        param = std::clamp<int64_t>(param, INT32_MIN, INT32_MAX);
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
        Word(word, hasParam, static_cast<int32_t>(param), atGroupStart);
    }

    void ControlSymbol(char c, bool atGroupStart) {
        switch (c) {
        case '\\': case '{': case '}': Emit(std::string(1, c)); break;
        case '~': Emit("\xC2\xA0"); break;
        case '_': Emit("\xE2\x80\x91"); break;
        case '-': break;  // optional hyphen: not shown
        case '*':
            // \* marks a destination that readers may ignore, so the group's text is dropped until
            // its closing brace restores the outer state.
            if (atGroupStart) G().dest = GroupState::Dest::Skip;
            break;
        case '\'': {
            if (pos_ + 1 >= in_.size()) {
                pos_ = in_.size();  // an escape cut off by the end of the file
                break;
            }
            // pos_ is on the first digit here. \'e9 gives 14 * 16 + 9 = 233, which is é; if either
            // digit is not hex, only the \' is dropped and the rest is read as text.
            const int hi = HexValue(in_[pos_]), lo = HexValue(in_[pos_ + 1]);
            if (hi >= 0 && lo >= 0) {
                pos_ += 2;
                Text(static_cast<unsigned char>(hi * 16 + lo));
            }
            break;
        }
        case '\n': case '\r': NewParagraph(); break;
        default: break;
        }
    }

    void Word(const std::string& w, bool hasParam, int32_t n, bool atGroupStart) {
        (void)atGroupStart;
        GroupState& g = G();
        CharFormat& f = g.fmt;
        // A switch word without a number turns the format on: \b and \b1 start bold, \b0 ends it.
        const bool on = !hasParam || n != 0;
        if (w == "rtf" || w == "ansi" || w == "deff") return;
        if (w == "par") return NewParagraph();
        if (w == "line") return Emit("\n");
        if (w == "tab") return Emit("\t");
        if (w == "pard") { g.align = RtfAlign::Left; return; }
        if (w == "plain") { f = CharFormat{}; return; }
        if (w == "ql") { g.align = RtfAlign::Left; return; }
        if (w == "qc") { g.align = RtfAlign::Center; return; }
        if (w == "qr") { g.align = RtfAlign::Right; return; }
        if (w == "qj") { g.align = RtfAlign::Justify; return; }
        if (w == "b") { f.bold = on; return; }
        if (w == "i") { f.italic = on; return; }
        if (w == "ul") { f.underline = on; return; }
        if (w == "ulnone") { f.underline = false; return; }
        // Sizes are in half points, so \fs24 is 12 pt; a missing, zero or negative size becomes 0,
        // the value for not set.
        if (w == "fs") { f.fontHalfPoints = hasParam && n > 0 ? std::min(n, 3276) : 0; return; }
        if (w == "f") {
            if (g.dest == GroupState::Dest::FontTable) {
                // Inside the table \f opens a new entry, so the previous name is stored first in
                // case it had no semicolon.
                FlushFontName();
                fontIndex_ = std::max(0, n);
            } else {
                f.font = std::max(0, n);
            }
            return;
        }
        if (w == "cf") { f.color = n; return; }
        if (w == "highlight" || w == "cb") { f.background = n; return; }
        if (w == "uc") { g.ucSkip = std::clamp(n, 0, 16); return; }
        if (w == "u") return Unicode(n);
        if (w == "fonttbl") { g.dest = GroupState::Dest::FontTable; return; }
        if (w == "colortbl") {
            g.dest = GroupState::Dest::ColorTable;
            colors_.clear();
            haveColor_ = false;
            return;
        }
        if (w == "red" || w == "green" || w == "blue") {
            const int v = std::clamp(n, 0, 255);
            (w == "red" ? r_ : w == "green" ? g_ : b_) = v;
            haveColor_ = true;
            return;
        }
        if (w == "pict" || w == "object" || w == "info" || w == "stylesheet" || w == "listtable" ||
            w == "listoverridetable" || w == "header" || w == "footer" || w == "headerl" || w == "headerr" ||
            w == "footerl" || w == "footerr" || w == "fldinst" || w == "themedata" || w == "colorschememapping" ||
            w == "latentstyles" || w == "datastore" || w == "xmlnstbl" || w == "rsidtbl" || w == "generator") {
            // These groups hold data, not body text. Skip lasts until the group closes.
            g.dest = GroupState::Dest::Skip;
            return;
        }
        if (w == "emdash") return Emit("\xE2\x80\x94");
        if (w == "endash") return Emit("\xE2\x80\x93");
        if (w == "lquote") return Emit("\xE2\x80\x98");
        if (w == "rquote") return Emit("\xE2\x80\x99");
        if (w == "ldblquote") return Emit("\xE2\x80\x9C");
        if (w == "rdblquote") return Emit("\xE2\x80\x9D");
        if (w == "bullet") return Emit("\xE2\x80\xA2");
        // Other words (and \fldrslt, whose text is shown as it stands) are ignored.
    }

    void Unicode(int32_t n) {
        // RTF writes the number as signed 16 bit, so values above 32767 come as negatives: -10179
        // stands for 55357, which is 0xD83D.
        int64_t v = n < 0 ? int64_t(n) + 65536 : n;
        uint32_t cp = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 0x10FFFF));
        // Done before the surrogate checks, because each half of a pair carries its own fallback
        // characters, which must not show even when the half emits nothing.
        SkipFallback(G().ucSkip);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            pendingHigh_ = cp;
            return;
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            if (pendingHigh_ == 0) return;
            // 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A low half with
            // no high half waiting is dropped above.
            cp = 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (cp - 0xDC00);
        }
        pendingHigh_ = 0;
        std::string out;
        platform::AppendUtf8(out, static_cast<char32_t>(cp));
        Emit(out);
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<GroupState> stack_;
    size_t overflow_ = 0;
    bool groupStart_ = false;
    RtfDocument doc_;
    std::vector<int64_t> colors_;
    bool haveColor_ = false;
    int r_ = 0, g_ = 0, b_ = 0;
    int fontIndex_ = -1;
    std::string fontName_;
    // The first half of a surrogate pair, waiting for the second; 0 when none, which no real half
    // can equal.
    uint32_t pendingHigh_ = 0;
};

}  // namespace

// A \line break is also '\n' inside a run, so the result does not tell it from a paragraph end.
std::string RtfDocument::PlainText() const {
    std::string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i) out += '\n';
        for (const RtfRun& r : paragraphs[i].runs) out += r.text;
    }
    return out;
}

// Gives nullopt only when the signature is absent; after that, damaged or cut-off input still
// yields whatever could be read.
std::optional<RtfDocument> ReadRtf(std::string_view bytes) {
    size_t start = 0;
    // A UTF-8 byte order mark and leading white space are stepped over, since either would hide
    // the signature.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
    if (bytes.substr(start, 5) != "{\\rtf") return std::nullopt;
    return Reader(bytes).Run(start);
}

}  // namespace zv
