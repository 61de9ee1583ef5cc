#pragma once
// ctrSottotitoli: the main window's subtitle panel. The performer edits the
// ticker's text, font, colours and speed here, switches the ticker on or
// off, and opens the karaoke monitor. Typing changes nothing on the monitor
// until a button sends the text. After each action the keyboard goes back
// to the main window.

#include <QtWidgets/QWidget>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace zv {

struct App;
class KarMonitor;
namespace shell {
class Mainw;
}

// What the panel needs of the main window.
class SubtitlePanelHost {
public:
    virtual ~SubtitlePanelHost() = default;
    // The karaoke monitor, made hidden on first use.
    virtual KarMonitor& Monitor() = 0;
    // The menus' monitor toggle (KaraMon).
    virtual void ToggleMonitor() = 0;
    // The keyboard back to Picture1 while the main window is visible.
    virtual void FocusMain() = 0;
    virtual void SaveOptions() = 0;
    // The panel's size or visibility changed: the window's layout keeps it.
    virtual void PanelChanged(int width, int height, bool visible) = 0;
};

class SubtitlePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 488;
    static constexpr int kHeight = 193;
    static constexpr int kFoldedHeight = 21;

    SubtitlePanel(App& app, QWidget* parent);
    void SetHost(SubtitlePanelHost* host) { host_ = host; }

    // Starts the ticker from the saved settings (start-up; makes the monitor
    // hidden when it does not exist yet).
    void SHOW_SUBTITLE();
    // Sends the text box's text to the ticker, line breaks as spaces.
    void ApplySubtitleText();

    // The controls' actions (public so tests and the window reach them).
    void ButtonSubEnable_Press();
    void CmdRfsh_Click();
    void CmdSubCol_Click();
    void CmbSubFore_Click();
    void cmdFont_Click();
    void sldspd_Change();
    void ButtonKarMon_Click();
    void LabelMaximize_Click();
    void Labelminimize_Click();
    void LabelClose_Click();
    // Hides the panel (the monitor's close image does); the options are saved.
    void HidePanel();

    QPlainTextEdit& text1() { return *text1_; }
    QSlider& slider() { return *sldspd_; }
    QLabel& speedLabel() { return *lblspd_; }
    QPushButton& enableButton() { return *buttonSubEnable_; }
    QLabel& maximizeSymbol() { return *labelMaximize_; }
    QLabel& minimizeSymbol() { return *labelMinimize_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SendText(const std::string& text, bool show);
    void ShowEnableCaption(bool on);
    void ShowSwatches();
    // The colour and font row laid out for the captions' font.
    void PlaceColourRow();
    void AfterAction();
    void Save();

    App& app_;
    SubtitlePanelHost* host_ = nullptr;
    QLabel* barPic_ = nullptr;
    QLabel* labelCaption_ = nullptr;
    QLabel* labelMaximize_ = nullptr;
    QLabel* labelMinimize_ = nullptr;
    QLabel* labelClose_ = nullptr;
    QPlainTextEdit* text1_ = nullptr;
    QPushButton* cmdRfsh_ = nullptr;
    QPushButton* buttonSubEnable_ = nullptr;
    QLabel* backCaption_ = nullptr;
    QLabel* foreCaption_ = nullptr;
    QLabel* fontCaption_ = nullptr;
    QLabel* subColor_ = nullptr;
    QLabel* subFore_ = nullptr;
    QPushButton* cmdSubCol_ = nullptr;
    QPushButton* cmbSubFore_ = nullptr;
    QPushButton* cmdFont_ = nullptr;
    QSlider* sldspd_ = nullptr;
    QLabel* lblspd_ = nullptr;
    QPushButton* buttonKarMon_ = nullptr;
    bool loading_ = false;
};

// The panel ctrSottotitoli1 on the main window, with the window as its host
// and the monitor's close image hiding it. Made once.
SubtitlePanel& InstallSubtitlePanel(shell::Mainw& w, App& app);
// popSubtitle: shows the panel.
void ShowSubtitlePanel(shell::Mainw& w, App& app);

}  // namespace zv
