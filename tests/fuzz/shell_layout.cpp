// Random option values and window sizes (0 x 0 to 20000 x 20000) through the
// main window's layout passes: every rectangle finite, no negative size.

#include "core/options.h"
#include "shell/layout.h"
#include "shell/shell_state.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Lays raw bytes over fourteen 32-bit integers, spreads them into settings, view flags and control
// visibility, and runs the layout passes in turn on one shared set of controls. The chord format
// is filled along the way and checked with the controls at the end.
struct Input {
    std::int32_t gridLayout, posTxtVid, tabletPos, melodyMon, searchPos, slistWidth, gridColumns, chordCells,
        chordSize, posMelodybar, W, H, OW, flags;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{};
    // A short input leaves the remaining fields at zero, and bytes past the struct are ignored.
    std::memcpy(&in, data, size < sizeof in ? size : sizeof in);
    zv::Settings opt;
    opt.GridLayout = in.gridLayout;
    opt.PosTxtVid = in.posTxtVid;
    opt.TabletPosMode = in.tabletPos;
    opt.MelodyBarMON = in.melodyMon;
    opt.SearchPanelPosition = in.searchPos;
    opt.SlistWidth = in.slistWidth;
    opt.MainGridColumns = in.gridColumns;
    opt.ChordBarCells = in.chordCells;
    opt.Chrdbarsize = in.chordSize;
    opt.PosMelodybar = in.posMelodybar;
    // Going through unsigned keeps negative input inside 0 to 20000: -1 becomes 4294967295, which
    // gives 12558.
    auto dim = [](std::int32_t v) { return static_cast<double>(static_cast<std::uint32_t>(v) % 20001u); };
    const zv::LayoutSize s = zv::ClampedSize(dim(in.W), dim(in.H), dim(in.OW) * 15);
    zv::ShellViewFlags view;
    view.MediaExplorerVisible = in.flags & 1;
    view.EditViewVisible = in.flags & 2;
    zv::Controls c = zv::DesignControls();
    c.at("FrameList").visible = in.flags & 4;
    c.at("FrameMixer").visible = in.flags & 8;
    c.at("MelodyBarPICALL").visible = in.flags & 16;
    zv::ChordGridFormat chord;
    zv::Dim_FINESTRE(c, opt, s);
    zv::DIM_FIxedKarw(c, opt, s, chord);
    zv::PlaceResizeLabels(c, s);
    zv::Move_MelodySheet(c, opt, s, 120);
    zv::Move_barraAccordi(c, chord, opt, view, s);
    // Runs after the passes, so the checks below see the clamped sizes.
    zv::ClampSizes(c);
    for (const auto& [name, ctl] : c.all()) {
        for (double v : {ctl.left, ctl.top, ctl.width, ctl.height})
            if (!std::isfinite(v)) std::abort();
        // Controls marked as lines may have a negative width or height, but their values must
        // still be finite.
        if (!ctl.line && (ctl.width < 0 || ctl.height < 0)) std::abort();
    }
    for (double w : chord.colWidths)
        if (!std::isfinite(w) || w < 0) std::abort();
    if (chord.height <= 0 || chord.fontSize <= 0) std::abort();
    return 0;
}
