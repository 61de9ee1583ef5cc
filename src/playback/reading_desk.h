#pragma once
// The reading desk: a rich-text view laid over the lyric area that shows a
// text sheet. The main window has one and the karaoke monitor its twin; the
// running order fills both through this interface.

#include "core/rtf_reader.h"

#include <string>

namespace zv {

struct App;

// A sheet read from disk: plain text (UTF-8, paragraphs ended by "\n") or an
// RTF document.
struct SheetContent {
    bool rtf = false;
    std::string text;
    RtfDocument doc;
};

struct DeskFont {
    std::string name;
    int size = 16;  // points
    bool bold = false, italic = false;
};

// Scroll requests, as the standard vertical-scroll codes.
enum : int { kDeskLineUp = 0, kDeskLineDown = 1, kDeskPageUp = 2, kDeskPageDown = 3 };

class IReadingDesk {
public:
    virtual ~IReadingDesk() = default;
    virtual void SetDeskFont(const DeskFont& font) = 0;
    // Pixels in the window that hosts it.
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    // Replaces the contents (runs without font or size take the desk font).
    virtual void Load(const SheetContent& sheet) = 0;
    // Replaces the contents with a plain message.
    virtual void SetPlainText(const std::string& text) = 0;
    virtual void SetBackColor(int rgb) = 0;
    // Characters [start, start + length) of the contents, clipped to them.
    virtual void ColorRange(int start, int length, int rgb) = 0;
    virtual void CenterRange(int start, int length) = 0;
    // The caret at `start` with `length` characters selected.
    virtual void Select(int start, int length) = 0;
    virtual void SetShown(bool shown) = 0;
    virtual bool Shown() const = 0;
    virtual void Scroll(int code) = 0;
};

// Reads a sheet: ".rtf" through the RTF reader (nothing when it is not RTF),
// anything else as plain text, UTF-8 when valid (a BOM dropped), else the
// code page of `fontCharset`. CR LF, LF and CR end a paragraph. Nothing when
// the file cannot be read.
bool ReadSheet(const std::string& path, int fontCharset, SheetContent& out);
// The text of a plain sheet's bytes as above.
std::string DecodeSheetText(std::string_view bytes, int fontCharset);

// The text and picture songs.
void LoadTextDocument(App& app, const std::string& path);
void LoadPictureDocument(App& app, const std::string& path);
// Fills and shows the main desk (and the monitor's by option).
void LoadReadingDeskText(App& app, const std::string& path);
// One line or one page, on the main desk and on the monitor's when shown.
void ScrollDeskDown(App& app, bool byPage);
void ScrollDeskUp(App& app, bool byPage);
// StopSong's step: both desks hidden, and the tablet button unless its place
// is fixed.
void HideReadingDesks(App& app);

}  // namespace zv
