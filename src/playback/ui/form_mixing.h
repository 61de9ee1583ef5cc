#pragma once
// The mixing editor: the active incoming and outgoing curves as two polylines
// of five draggable points over a black plot, the mixing time on a slider,
// the five presets as buttons with editable names, and OK / Discard. Every
// change acts on the active set at once; OK also writes the preset file and
// the options.

#include "platform/time/timer_service.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace zv {

struct App;

class FormMixing : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPlotWidth = 410;
    static constexpr int kPlotHeight = 150;
    static constexpr int kPointWidth = 11;
    static constexpr int kPointHeight = 14;
    static constexpr int kScale = kPlotHeight - 20;  // pixels for 100 units
    static constexpr int kTypedNameLength = 8;

    explicit FormMixing(App& app, QWidget* parent = nullptr);
    ~FormMixing() override;

    // The ten points at the positions of the active curves.
    void PlaceCurvePoints();
    // MixTimeMs := the slider's value.
    void ReadMixTime();

    // Handlers, public for the keyboard, the DJ panel and tests.
    void ButtonMixP_Click(int index);
    void CdmDefault_Click();
    void Command2_Click();
    void Command3_Click();
    void OK_save_Click();
    void Discard_Click();
    // The performer's change of the slider (not a change made by code).
    void SliderMixing_Change(int value);
    void Timer1_Timer();

    // curve 0: S1, the outgoing curve; 1: S2, the incoming curve.
    QLabel* Point(int curve, int index) const { return points_[static_cast<size_t>(curve)][static_cast<size_t>(index)]; }
    QWidget* PictureMix = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* LabelMixTime = nullptr;
    QLabel* Label1 = nullptr;
    QSlider* SliderMixing = nullptr;
    QPushButton* CdmDefault = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    std::array<QPushButton*, 5> ButtonMixP{};
    std::array<QLineEdit*, 5> TextPres{};
    QPushButton* OK_save = nullptr;
    QPushButton* Discard = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void SetSliderQuietly(int value);
    void SetCurves(const std::array<int, 5>& in, const std::array<int, 5>& out);
    void MovePoint(int curve, int index, int top);
    void StopTimer1();
    void Close(bool store);

    App& app_;
    bool FirstShow = true;
    bool can_move = false;
    int MixVertex = 0;
    int dragCurve_ = 0;
    bool closing_ = false;
    std::array<std::array<QLabel*, 5>, 2> points_{};
    // Exact values of points not dragged since they were placed.
    std::array<std::array<int, 5>, 2> values_{};
    std::array<std::array<bool, 5>, 2> dragged_{};
    platform::TimerId timer1_ = 0;
};

}  // namespace zv
