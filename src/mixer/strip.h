#pragma once
// The mixer strip: the sixteen channel rows (activity light, instrument,
// song volume and output device), the drum-group and metronome switches and
// the melody buttons. The strip keeps no data of its own: it edits the
// sequencer's channel tables and redraws its cells from them on every display
// tick. It reaches its widgets through IMixerStripView and the channel
// detail panel through IChannelDetailPanel; both are set on app.mixer when
// the main window exists.

#include <cstdint>
#include <string>

namespace zv {

struct App;
struct SequencerState;
struct SoundNameTables;

namespace mixer {

// The device cell's text for a port with no device present.
inline constexpr int kUiTextNotConnected = 920;  // "(not connected)"

// Windows colour values: red in the low byte.
constexpr std::uint32_t WinRgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}
inline constexpr std::uint32_t kMutedText = WinRgb(192, 0, 0);
inline constexpr std::uint32_t kAudibleText = WinRgb(224, 224, 224);
inline constexpr std::uint32_t kVolumeBack = WinRgb(64, 64, 64);
inline constexpr std::uint32_t kVolumePressed = WinRgb(128, 0, 0);
inline constexpr std::uint32_t kNameHighlight = WinRgb(66, 100, 113);
inline constexpr std::uint32_t kLedLit = WinRgb(0, 192, 0);
inline constexpr std::uint32_t kLedIdle = WinRgb(48, 63, 44);
inline constexpr std::uint32_t kInputIndicator = WinRgb(64, 0, 0);

// The three cells of a channel row.
enum class StripCell { Name, Volume, Device };  // PCNG, ChVol, DevOut

struct CellBox {
    int left = 0, top = 0, width = 0, height = 0;  // main-window pixels
};

// What only the widgets of the strip can do.
class IMixerStripView {
public:
    virtual ~IMixerStripView() = default;
    virtual void SetCellText(StripCell cell, int channel, const std::string& text) = 0;
    virtual void SetCellToolTip(StripCell cell, int channel, const std::string& text) = 0;
    virtual void SetCellForeColor(StripCell cell, int channel, std::uint32_t color) = 0;
    // The instrument cell's own background is the system's menu-text colour:
    // restoreDefault puts it back.
    virtual void SetCellBackColor(StripCell cell, int channel, std::uint32_t color) = 0;
    virtual void RestoreCellBackColor(StripCell cell, int channel) = 0;
    virtual void SetLed(int channel, std::uint32_t color) = 0;
    virtual void SetInputIndicator(std::uint32_t color) = 0;
    // The loaded song's locator button CmdLoc1(index), 0..9: shown or hidden in turn.
    virtual void FlipLocatorButton(int index) = 0;
    // A check button's value, without its handler (vbkMic, vbkMic2, CheckDrum(k), ...).
    virtual void SetButtonValue(const std::string& name, int value) = 0;
    virtual CellBox CellRect(StripCell cell, int channel) const = 0;
    // Opens a pop-up menu of the main window at (x, y), main-window pixels,
    // with its default item ("" none), and runs the command of the item the
    // performer chose; returns when the menu has closed and that has run.
    virtual void PopUpMenu(const std::string& menu, int x, int y, const std::string& defaultItem) = 0;
    virtual void SetMenuItemCaption(const std::string& item, const std::string& caption) = 0;
    // LabelUseKey hidden, FrameMixer shown or hidden in turn.
    virtual void HideMixerKeysLabel() = 0;
    virtual void ToggleMixerFrame() = 0;
    virtual bool WindowVisible() const = 0;
    // The keyboard back to the main window's Picture1; failures ignored.
    virtual void FocusPicture1() = 0;
};

// The channel detail panel, as the strip drives it.
class IChannelDetailPanel {
public:
    virtual ~IChannelDetailPanel() = default;
    // Refresh for SelectedChannel.
    virtual void UserControl_Show() = 0;
    // The "Channel Manager" page in front.
    virtual void UserControl_FirstPage() = 0;
    virtual void SetVisible(bool visible) = 0;
};

// ---- Pure parts ------------------------------------------------------------
// The instrument cell's caption of a channel: the kit or instrument name of
// its program and bank, with "(n,m,l)" before it when the bank information
// shows (n counted from 1 with pcFrom1).
std::string ChannelCaption(const SequencerState& s, const SoundNameTables& names, int channel, bool bankInfo,
                           bool pcFrom1);
// The name of an extra voice of a sound bank by program and bank.
std::string FindExtraVoiceName(int program, int msb, int lsb);
// A device cell's caption and tooltip for a channel whose port is user-chosen.
struct DeviceLabel {
    std::string caption, toolTip;
};
DeviceLabel UserPortLabel(const SequencerState& s, int port, const std::string& notConnected);

// ---- Handlers and procedures -------------------------------------------------
// Volume cell: the mute toggle of channel 1..16 (also the channel keys' and
// vbkMic's), and the press feedback.
void ChVol_Click(App& app, int channel);
void ChVol_MouseDown(App& app, int channel);
void ChVol_MouseMove(App& app, int channel, int x, int y, int width, int height);
void ChVol_MouseUp(App& app, int channel);
// Instrument cell.
void PCNG_Click(App& app, int channel);
void PCNG_DblClick(App& app, int channel);
void PCNG_MouseDown(App& app, int channel);
// Device cell.
void DevOut_Click(App& app, int channel);
void DevOut_MouseDown(App& app, int channel);

// The cells of a channel whose mute changed elsewhere (unmute-all, solo,
// song loads): the mute colours only.
void ShowMuteState(App& app, int channel, bool muted);
// The display tick's refresh of lights, names and volumes, and the blink of
// a pending locator.
void DRAW_MIDI_LED_INFO(App& app);
void DrawChannelName(App& app, int channel);
void ShowChannelDevices(App& app);

// Buttons; value is the button's value after the click.
void CheckDrum_Click(App& app, int group, int value);
void ChkMetromomo_Click(App& app, int value);
void vbkMic_Click(App& app);
void vbkMic2_Click(App& app);
void CheckMixer_Click(App& app);

}  // namespace mixer
}  // namespace zv
