#pragma once
// The main-window lyric styles other than the default one, as one family:
// each is a style descriptor (which slot stands on which row and shows which
// line, when the rows are drawn again, which slots are overpainted, where the
// ball goes, how audio songs and other song kinds are treated) run by one
// frame, plus the few steps of its own (style 0's smaller next line, the
// reduced rows and chords of styles 2 and 3). Every pixel comes from the
// shared steps of style 1 (gatekeeping, sheet mode, line drawing, overpaint,
// ball, chord bar).
//
//   style 0  current line on row 2, the next line smaller below it
//   style 6  current and next line at full size on rows 0 and 1 (also while a
//            side panel takes the lower part of the window)
//   style 2  pages of four lines on rows 0-3, the next four reduced on rows 4-5
//   style 3  style 2 with chord names over the lines, and no ball
//   style 5  six lines on rows 0-5, pages of four

#include <array>

namespace zv {

struct App;

// The current line's slot, its row and its line, in a style's page.
struct MainStyleSlot {
    int slot = 0;
    int row = 0;          // LyricRowRect index the slot's text stands on
    int centreRow = 0;    // LyricRowRect index the slot is centred on
    int lineOffset = 0;   // from the page's base line
    int dy = 0;           // shadow offset of text effect 1
};

struct MainStyleDescriptor {
    const char* name = "";
    int slotCount = 0;
    std::array<MainStyleSlot, 6> slots{};
    // Pages of four (base = 4 × Int(line / 4), threshold max(old + 4, base + 4))
    // or one line at a time (base = line, threshold line + 1).
    bool paged = false;
    // Overpaint: every slot 0..row (paged), or only this slot.
    int currentSlot = -1;
    bool emptyTakesWidthBelow = false;   // MIDI: an empty line stands where the one below would
    bool djPanelGates = true;
    bool audioBlinkAndTitle = true;      // audio: BeatBlink on every call, the title while unsynchronised
    bool audioNeedsSync = false;         // audio with SyncCount 0: nothing at all
    bool otherKindsPage = false;         // other song kinds: a page of line 0
    bool otherKindsOverpaint = false;    // other song kinds: no page, slot 0 overpainted
    bool audioUnsungSet0 = false;        // audio: unsung text in colour set 0
    bool ball = true;
};

const MainStyleDescriptor& MainStyle0();
const MainStyleDescriptor& MainStyle2();
const MainStyleDescriptor& MainStyle3();
const MainStyleDescriptor& MainStyle5();
const MainStyleDescriptor& MainStyle6();

void DrawLyricsMode0(App& app);
// Styles 2 and 3, by LyricDisplayStyle.
void DrawLyricsMode2(App& app);
void DrawLyricsMode5(App& app);
void DrawLyricsMode6(App& app);

// Registers styles 0, 2, 3, 5 and 6 in app.kar.renderers.main.
void RegisterMainStyleRenderers(App& app);

}  // namespace zv
