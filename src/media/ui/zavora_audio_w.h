#pragma once
// "Zavora Audio Settings": the master gains of the players, the fine tuning
// of audio songs, and the compressor and filter enhancer of the two decks.
// Every change acts at once; OK also writes the options file, Cancel only
// closes (what was applied stays, and the next save writes it).

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace zv {

struct App;

class ZavoraAudioW : public QDialog {
public:
    explicit ZavoraAudioW(App& app, QWidget* parent = nullptr);
    ~ZavoraAudioW() override;

    QSlider* SliderCHGain;
    QSlider* SliderCHGain2nd;
    QComboBox* ComboTuning;
    QCheckBox* CheckAudioComp;
    QCheckBox* CheckEnhancer;
    std::array<QSlider*, 3> ZSECSl{};
    std::array<QLabel*, 3> LabelZSEC{};
    std::array<QSlider*, 3> ZSEENSl{};
    std::array<QLabel*, 3> LabelEnh{};
    QPushButton* cmdOK;
    QPushButton* CMDAnnulla;

    // The reset event of a slider of either array (a double click on it).
    void ResetCompressorSlider(int index);
    void ResetEnhancerSlider(int index);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void Closing();

    App& app_;
    bool filling_ = false;
    bool closed_ = false;
};

// The menu item popZavoraAudio: opens the dialog modally over `parent`.
void ShowZavoraAudioDialog(App& app, QWidget* parent);

}  // namespace zv
