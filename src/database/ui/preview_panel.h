#pragma once
// The preview panel Frame2: the current row's song, its picture, five
// fields that edit the row (title, tempo, key, volume, muted channels) and
// the transport buttons that play the song with its stored settings. A
// field's edit goes to the song shown when the field got the focus; the
// picture is decoded off the UI thread, and one that cannot be shown never
// touches the library.

#include "database/preview.h"
#include "platform/surface/picture_loader.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {
struct App;
}

namespace zv::db {

class CellEditors;
class DataBaseW;

// Pictures above this size are not decoded.
inline constexpr std::int64_t kPreviewPictureLimit = 32 * 1024 * 1024;

class PreviewPanel : public QObject {
    Q_OBJECT
public:
    PreviewPanel(App& app, DataBaseW& window, CellEditors& editors,
                 platform::BoundedPictureLoader::Mode pictures = platform::BoundedPictureLoader::Mode::Worker);

    void ShowSongInPreview();
    // A field's GotFocus and Validate (the focus moves to another control
    // of this window).
    void Field_GotFocus(EditableField f);
    void Field_Validate(EditableField f);

    void vbkPlay_Click();
    void vbkPause_Click();
    void vbkSTOP_Click();
    void vbkFF_Click();
    void vbkRw_Click();

    QLineEdit* Field(PreviewField f) const { return fields_[static_cast<size_t>(f)]; }
    QLineEdit* Edited(EditableField f) const;
    QLabel* ImageInfo() const { return image_; }
    // The one-line notice under the picture ("File Not Found.", ...).
    QLabel* Notice() const { return notice_; }
    // The picture shown now (null when none).
    const QImage& Picture() const { return picture_; }
    platform::BoundedPictureLoader& pictures() { return loader_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Wind(bool forward);
    void ShowPicture(const platform::BoundedPicture& r);

    App& app_;
    DataBaseW& w_;
    CellEditors& editors_;
    std::array<QLineEdit*, kPreviewFieldCount> fields_{};
    QLabel* image_ = nullptr;
    QLabel* notice_ = nullptr;
    QImage picture_;
    platform::BoundedPictureLoader loader_;
    // The song, type and own tempo of the row shown when a field got the
    // focus: its edit goes there.
    std::int64_t editId_ = 0;
    std::string editType_, editTempoOr_;
};

}  // namespace zv::db
