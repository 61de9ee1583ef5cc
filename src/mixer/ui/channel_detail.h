#pragma once
// The channel detail panel ChannelDetailInterface: three pages in the main
// window's stacked place beside the mixer strip. "Channel Manager" (Frame1)
// sets one channel's sound, controllers, key, solo and restore; "Drum
// Editing" (Frame2) replaces drum sounds; "Sound Editor" (Frame3) edits the
// user sounds. The panel keeps no copy of channel values: every control is
// filled from the channel tables and every edit writes them at once.
//
// "At the left edge" of the original panel is the stacked widget's current
// page here; a page brought to the front sets the panel's width to its own.

#include "core/app.h"
#include "mixer/drum_edit.h"
#include "mixer/mixer_state.h"
#include "mixer/channel_manager.h"
#include "mixer/sound_editor.h"
#include "platform/time/timer_service.h"

#include "core/ui/controls.h"
#include "core/ui/zv_check_button.h"
#include "core/ui/zv_fader.h"

#include <QObject>
#include <QSlider>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QLineEdit;
class QStackedWidget;
class QWidget;

namespace zv {

struct App;

namespace mixer {

// What the panel needs of the main window and the mixer strip.
class IChannelPanelHost {
public:
    virtual ~IChannelPanelHost() = default;
    virtual bool MixerShown() const = 0;  // FrameMixer
    // The panel's Visible: the main window shows or hides the place, and
    // the panel's Show or Hide steps run.
    virtual bool PanelShown() const = 0;
    virtual void ShowPanel(bool shown) = 0;
    virtual void SetPanelWidth(int pixels) = 0;
    virtual void FocusKeySink() = 0;  // Picture1
    // The strip's instrument cell text PCNG(c).
    virtual std::string InstrumentCellText(int channel) const = 0;
    // A menu of the main window at a point of it (pixels), and at the mouse
    // cursor; answers the item chosen ("" none).
    virtual std::string PopUp(const std::string& menu, int x, int y) = 0;
    virtual std::string PopUpAtCursor(const std::string& menu) = 0;
};

// The panel's pages with their widths in pixels, and the slots of its parts.
struct PanelGeometry {
    int managerWidth, drumWidth, editorWidth, height;
};
const PanelGeometry& ChannelPanelGeometry();

class ChannelDetailInterface : public QObject {
public:
    // host: the stacked place ChannelDetailInterface of the main window.
    ChannelDetailInterface(App& app, QStackedWidget* host, IChannelPanelHost& peer);
    ~ChannelDetailInterface() override;
    // The panel's own members (the solo, the sound editor's bank and test
    // note, the drum page's picked row and the song's drum notes).
    ChannelPanelState& PanelState() { return panel_; }
    // The instrument and drum-kit name tables the family menus and the user
    // banks show (258 entries each); none until they are given.
    void SetNameTables(std::span<const std::string> instruments, std::span<const std::string> kits) {
        instrumentNames_ = instruments;
        drumKitNames_ = kits;
    }
    // Keeps the host for as long as the panel lives.
    void AdoptHost(std::shared_ptr<IChannelPanelHost> host) { ownedHost_ = std::move(host); }

    // Public members called by name from the strip and the menus.
    void UserControl_Show();
    void UserControl_FirstPage();
    void CmdDrumEdit_Click();
    void CmdGoUser_Click();
    bool Visible() const;
    void SetVisible(bool shown);
    // An opener's Visible false and back to true: the Hide and Show steps
    // run, and the page the opener brought to the front stays there.
    void ShowAgain();
    int Width() const;
    PanelPage PageInFront() const;
    bool IsPageInFront(PanelPage page) const { return PageInFront() == page; }

    // The two refresh timers' ticks (200 ms and 100 ms).
    void CheckTimer_Tick();
    void CheckTimer2_Tick();
    // The panel's keys (the sound editor's test note).
    void Panel_KeyDown(int key);
    void Panel_KeyUp(int key);

    // Every named control of the pages.
    QWidget* Control(const std::string& name) const;
    ZvFader* Fader(const std::string& name) const;
    const std::map<std::string, QWidget*>& Controls() const { return controls_; }

    // Channel Manager page.
    void cmbCh_Click(int index);
    void CmdClose_Click();
    void Activer_MouseDown();
    void CheckNoTranspose_MouseDown();
    void CmdSolo_Click();
    void cmdRestore_Click();
    void Slider_Value(ChannelSlider slider, int value);
    void Slider_Reset(ChannelSlider slider);
    void Family_Press(int f);
    void EditPc_Click();
    void CmdOK_Click();
    void Discard_Click();
    void PCTEST_MouseDown();
    void PCTEST_MouseUp();
    void LabelDevice_Click();
    void SetFamilyCaptions(int kind);
    void RefreshDeviceAndSoundKind();

    // Drum Editing page.
    void DmKey_Click(int row);
    void DMfromSelector_Click(int note);
    void DMkeyTo_Click(int row, int note);
    void DMdyn_Value(int row, int value);
    void DMdyn_Reset(int row);
    void PrWOld_Click(int row);
    void PrWNew_Click(int row);
    void ResetNote_Click();
    void ShowDrumEditRows();
    // What the drum view drew last (tests read it).
    const std::vector<DrumViewItem>& DrumViewShown() const { return drumView_; }

    // Sound Editor page.
    void EditFam_Click(int bankIndex);
    void USERPROG_Click(int index);
    void CmdSaveSound_Click();
    void PictureTest_MouseDown(int x, int y);
    void PictureTest_MouseUp();
    void SoundSlider_Reset(int k);  // Slider6 + k
    SoundEditorFields EditorFields() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildManagerPage();
    void BuildDrumPage();
    void BuildEditorPage();
    void BringToFront(PanelPage page);
    void OnShown();
    void OnHidden();
    void RefreshSliders();
    void SetLabel(const std::string& name, const std::string& text);
    std::string BoxText(const std::string& name) const;
    void NumberBoxChanged(const std::string& name, int lo, int hi);
    void SelectUserBank(int bankIndex);
    void SelectFirstUserProgram();
    void ShowUserProgram(int record);
    void DrawDrumView();
    int Channel() const;
    template <class W>
    W* Add(QWidget* parent, const std::string& name, W* w, int x, int y, int width, int height);

    App& app_;
    QStackedWidget* host_;
    IChannelPanelHost& peer_;
    std::shared_ptr<IChannelPanelHost> ownedHost_;
    ChannelPanelState& panel_ = app_.mixer.panel;   // the mixer state holds the one copy
    std::span<const std::string> instrumentNames_, drumKitNames_;
    std::span<const std::string> InstrumentNames() const { return instrumentNames_; }
    std::span<const std::string> DrumKitNames() const { return drumKitNames_; }
    std::map<std::string, QWidget*> controls_;
    std::array<QFrame*, 3> pages_{};
    QWidget* drumViewWidget_ = nullptr;
    QScrollArea* drumViewScroll_ = nullptr;
    std::vector<DrumViewItem> drumView_;
    platform::TimerId checkTimer_ = 0, checkTimer2_ = 0;
    bool shown_ = false;
};

}  // namespace mixer
}  // namespace zv
