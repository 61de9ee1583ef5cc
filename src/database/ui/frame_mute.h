#pragma once
// The mute-channel frame FrameMute: sixteen boxes, one per MIDI channel,
// and OK. Opened at the ChOff cell by the cell editor or centred for the
// selection by the grid's pop-up; OK writes the checked channels (never
// anything but a channel list) to the song it was opened on, or to the
// selection after a question.

#include <QObject>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QEvent;
class QLabel;
class QPushButton;

namespace zv {
struct App;
}

namespace zv::db {

class CellEditors;
class DataBaseW;

class MuteFrame : public QObject {
    Q_OBJECT
public:
    MuteFrame(App& app, DataBaseW& window, CellEditors& editors);

    // Opens the frame over the current cell (center false) or centred for
    // the selection (center true).
    void CanaliMuti(bool center);
    void muteCh_Click(int index);
    // A key on a box closes the frame without writing.
    void muteCh_KeyDown(int index);
    void CmdOKMute_Click();
    // Event 10 of OK, a right click: the current row alone.
    void CmdOKMute_Event10();
    // The mute list into ChOff of the selection (every shown row under
    // select-all), after a question.
    void ApplyMuteChannelsToSelection();

    QCheckBox* muteCh(int index) const { return boxes_[static_cast<size_t>(index)]; }
    QPushButton* CmdOKMute() const { return ok_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteCurrentRow();
    void Close();

    App& app_;
    DataBaseW& w_;
    CellEditors& editors_;
    QLabel* label_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::array<QCheckBox*, 16> boxes_{};
};

}  // namespace zv::db
