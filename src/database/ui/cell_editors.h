#pragma once
// The database grid's in-place editors: the text box TextFlex, the list,
// yes/no and key combos, the slider frame FrameEdit, the file pickers and
// the clearing of a cell. Each editor is bound to the song (ID) and column
// it was opened on and writes there, whatever re-query, sort, scroll or row
// change happens meanwhile; a song that leaves the grid closes its editor
// unwritten. Writes go by ID (SaveCellById) and the row is read back, so
// the cell shows what is stored.

#include <QObject>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace zv {
struct App;
}

namespace zv::db {

class DataBaseW;
class DataGrid;
class DbGridModel;

// An open editor's song and grid column; id 0 when closed.
struct EditorBinding {
    std::int64_t id = 0;
    int col = 0;
    bool open() const { return id != 0; }
};

class CellEditors : public QObject {
    Q_OBJECT
public:
    CellEditors(App& app, DataBaseW& window);
    ~CellEditors() override;

    // Opens the editor of the grid's current cell (quick_ is not read).
    void editcell(bool quick = false);
    // Writes value into the current cell's song and column.
    void SaveGridCell(const std::string& value);
    // Writes value into column col (grid 2-6, 8-17) of song id and reads the
    // row back; a refusal shows why and leaves the stored value shown. True
    // when written.
    bool SaveCellById(std::int64_t id, int col, const std::string& value);
    void HideCellEditors();
    void RestoreMarkedRowHeight();

    // The pickers and the clearing of a cell, on the current cell.
    void PickTextFile();
    void PickMediaFile();
    void RemoveContents();

    // A frame editor (slider, mute) makes the current row and column its
    // size; HideCellEditors gives the column its earlier width back.
    void EnlargeCurrentCell(int heightTwips, int widthTwips);
    // Where an editor's top-left goes over grid cell (row, col), in the
    // window's pixels; and the cell's size.
    QPoint CellTopLeft(int row, int col) const;
    QSize CellSize(int row, int col) const;

    // After a re-query or a scroll: each open editor follows its song, and
    // closes unwritten when the song is no longer shown.
    void FollowSongs();

    // The grid's DblClick, in either mode: the editors close, then the
    // current cell's opens.
    void DataGrid_DblClick();

    // The slider's events (the widget raises them; tests may too).
    void GeneralSlider_Change(int value);
    void GeneralSlider_Reset();
    void GeneralSlider_EndOfChange();
    void CmdOKEdit_Click();

    // The bindings of the open editors.
    EditorBinding text, list, yesNo, key, slider, mute;
    // The mute frame's opening (CanaliMuti at the cell) and what its
    // closing by HideCellEditors must undo; the frame's widgets live there.
    std::function<void()> openMuteFrame;
    std::function<void()> closeMuteFrame;

    QLineEdit* TextFlex() const { return textFlex_; }
    QComboBox* ListCombo() const { return listCombo_; }
    QComboBox* YNCombo() const { return ynCombo_; }
    QComboBox* KeyCombo() const { return keyCombo_; }
    QSlider* GeneralSlider() const { return slider_; }
    QLabel* GeneralDesk() const { return desk_; }
    QLabel* EditNumeric() const { return numeric_; }
    QPushButton* CmdOKEdit() const { return okEdit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenTextEditor(std::int64_t id, int col);
    void OpenListEditor(std::int64_t id);
    void OpenYesNoEditor(std::int64_t id);
    void OpenKeyEditor(std::int64_t id);
    void OpenSliderEditor(std::int64_t id, int col, int lowest, int highest, const std::string& caption);
    void PlaceOver(QWidget* editor, int row, int col, int raiseTwips, bool cellSize);
    // Hides an editor without its focus loss counting as a validation.
    void Conceal(QWidget* editor);
    void CommitText();
    void TextArrow(int step);
    void ListChoice(int entry);
    void YesNoChoice(int entry);
    void KeyChoice(const std::string& text);
    void ShowPreview();

    App& app_;
    DataBaseW& w_;
    DataGrid& grid_;
    DbGridModel& model_;
    QLineEdit* textFlex_ = nullptr;
    QComboBox* listCombo_ = nullptr;
    QComboBox* ynCombo_ = nullptr;
    QComboBox* keyCombo_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* desk_ = nullptr;
    QLabel* numeric_ = nullptr;
    QPushButton* okEdit_ = nullptr;
    QWidget* viewport_ = nullptr;
    QWidget* keyLine_ = nullptr;
    bool concealing_ = false;
    // The release that ends a double click is no Click of the grid.
    bool swallowRelease_ = false;
    int sliderPressValue_ = 0;
    // Columns a frame editor widened, with their earlier width in twips.
    std::map<int, int> widened_;
    std::int64_t enlargedId_ = 0;
};

}  // namespace zv::db
