#pragma once
// The main window's controls as a table of geometry and state, and the pure
// layout passes that move and stretch them from the client size. The window
// has no layout manager: Mainw copies this table onto its widgets after every
// pass, and reads visibility back before one.
//
// Units: a control placed on the window itself is in pixels; a control inside
// a frame panel (its `parent`) is in twips, 15 to a pixel. Values are kept as
// floating point (a 4000-twip list is 281.67 pixels); the widgets round them
// half to even when they are applied. A line keeps its end points in
// left/top (x1, y1) and width/height (x2, y2).

#include <array>
#include <map>
#include <string>
#include <vector>

namespace zv {

struct LanguageState;
struct Settings;
struct ShellViewFlags;

inline constexpr double kTwipsPerPixel = 15.0;

struct Control {
    double left = 0, top = 0, width = 0, height = 0;
    std::string parent;  // "" the window (pixels), else the frame (twips)
    bool line = false;
    bool visible = true;
    bool enabled = true;
    std::string caption;
    std::string toolTip;
    int value = 0;       // check buttons 0/1, sliders
    double fontSize = 0; // 0: the widget's own
    int foreColor = -1;  // RGB as stored in options (red low byte), -1 own
    int backColor = -1;
};

// "quickIco(3)": the objectName of an element of a control array.
std::string ArrayName(const std::string& base, int index);

class Controls {
public:
    // The control by name; a name not in the table throws std::out_of_range,
    // which a guarded step treats as a failing statement.
    Control& at(const std::string& name) { return items_.at(name); }
    const Control& at(const std::string& name) const { return items_.at(name); }
    bool has(const std::string& name) const { return items_.count(name) != 0; }
    Control& add(const std::string& name, const Control& c) { return items_[name] = c; }
    const std::map<std::string, Control>& all() const { return items_; }
    std::map<std::string, Control>& all() { return items_; }

private:
    std::map<std::string, Control> items_;
};

// Every control of the main window with its design extent and parent.
Controls DesignControls();

// The transport buttons of the loaded song's row, in the order they stand.
const std::vector<std::string>& TransportButtonNames();

// The captions and tool tips of the window's labels and buttons in the
// interface language: the menu-bar labels, the remote, background-song and
// YouTube controls, the transport buttons and every picture button.
void ApplyMainCaptions(Controls& c, const LanguageState& lang);

// The frame panels that hold twip-measured children.
const std::vector<std::string>& FramePanels();

// The client width W and height H (pixels) and the outer width OW (twips).
// Negative values (a minimised window) count as 0.
struct LayoutSize {
    double W = 0, H = 0, OW = 0;
};
LayoutSize ClampedSize(double W, double H, double OW);

// The chord bar's shape, made by FormatChordGrid.
struct ChordGridFormat {
    double height = 0;      // pixels
    double width = 0;       // pixels
    double fontSize = 0;    // points, every cell but cell 1 in scrolling mode
    int columns = 0;
    std::vector<double> colWidths;  // twips
    double rowHeight = 0;   // twips
    std::vector<int> cellBack;      // per column
    std::vector<int> cellFore;      // per column, -1 the grid's own
    std::vector<double> cellFont;   // per column
    bool selectionAlways = false;
    int selectionColor = -1;
};

// Chord-bar sizes held to the range whose texts always fit.
int ChordBarCellsValid(int cells);
int ChordBarSizeValid(int size);

ChordGridFormat FormatChordGrid(const Settings& opt, double OW);

// Upper panels: status bar, quick icons, notifications, song list and search
// panel, text/video picture, key sink, YouTube frame. In layout 1 it leaves
// SlistWidth alone (the resize handler writes it).
void Dim_FINESTRE(Controls& c, const Settings& opt, const LayoutSize& s);
// The song list clear of a shown mixer frame, so that no column of it lies
// under the frame: at the left it starts at the frame's edge, across the bottom
// it starts there and narrows, and the search panel beside it moves along.
// Run by the resize and by every show or hide of the mixer frame.
void PlaceSongListBesideMixer(Controls& c, const Settings& opt);

// Bottom and full-height panels and the chord grid's format. The lyric font
// is applied by the caller afterwards.
void DIM_FIxedKarw(Controls& c, const Settings& opt, const LayoutSize& s, ChordGridFormat& chord);

// Places the chord bar above what occupies the bottom of the window.
void Move_barraAccordi(Controls& c, ChordGridFormat& chord, const Settings& opt,
                       const ShellViewFlags& view, const LayoutSize& s);

// The resize handler's own placements (logo, status-bar labels from the
// right, list label, status message), steps 7 to 10.
void PlaceResizeLabels(Controls& c, const LayoutSize& s);

// The score panel by PosMelodybar, given the height it asks for.
void Move_MelodySheet(Controls& c, const Settings& opt, const LayoutSize& s, double sheetHeight);

// The high-contrast look of the status labels; nothing when it is off.
void ApplyHighContrastLayout(Controls& c, const Settings& opt);

// No size below 0 and nothing that is not a number.
void ClampSizes(Controls& c);

}  // namespace zv
