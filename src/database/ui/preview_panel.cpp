/*
 * Shows the grid's current row as text fields and a picture, takes edits back to the library and
 * plays the song. ShowSongInPreview copies the row's cells into the fields and may ask loader_ for
 * the picture, whose result arrives in ShowPicture. Edits hang on the focus: gaining it runs
 * Field_GotFocus, which notes the old text and the song, and losing it runs Field_Validate, which
 * judges the new text against those notes. Play reads path, type and ID back out of the fields, so
 * it acts on the song shown; winding instead follows the kind of song loaded in the player.
 */
#include "database/ui/preview_panel.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/editor_choice.h"
#include "database/grid_model.h"
#include "database/number_readers.h"
#include "database/ui/cell_editors.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "media/video/video_songs.h"
#include "playback/playback_state.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <filesystem>
#include <system_error>

namespace zv::db {

namespace {

constexpr int kFileNotFoundSlot = 149;
constexpr int kPictureNotShownSlot = 1042;

QLabel* Caption(QFrame* frame, const char* text, int x, int y, int w) {
    auto* l = new QLabel(text, frame);
    l->setGeometry(x, y, w, 16);
    return l;
}

}  // namespace

PreviewPanel::PreviewPanel(App& app, DataBaseW& window, CellEditors& editors,
                           platform::BoundedPictureLoader::Mode pictures)
    : QObject(&window), app_(app), w_(window), editors_(editors), loader_(pictures) {
    setObjectName("PreviewPanel");
    QFrame* frame = w_.Frame2();
    // One entry for each preview field. edited decides both whether the user can type in it and
    // whether its focus changes are watched.
    struct Place {
        PreviewField field;
        const char* name;
        int x, y, w;
        bool edited;
    };
    static constexpr Place kPlaces[] = {
        {PreviewField::ID, "LabelID", 320, 14, 50, false},
        {PreviewField::Title, "LabelTitle", 66, 14, 250, true},
        {PreviewField::Info, "LabelINFO", 46, 36, 40, false},
        {PreviewField::Tone, "LabelTone", 168, 58, 34, true},
        {PreviewField::Tempo, "LabelTempo", 46, 58, 40, true},
        {PreviewField::TempoOr, "LabelTempoOr", 98, 58, 40, false},
        {PreviewField::CH, "LabelCH", 326, 58, 80, true},
        {PreviewField::Vol, "LabelVol", 232, 58, 36, true},
        {PreviewField::Perc, "LabelPerc", 118, 36, 252, false},
    };
    for (const Place& p : kPlaces) {
        auto* e = new QLineEdit(frame);
        e->setObjectName(p.name);
        e->setGeometry(p.x, p.y, p.w, 20);
        e->setReadOnly(!p.edited);
        if (p.edited) e->installEventFilter(this);
        // Stored by enum value, so the order of the table above is free, but each PreviewField
        // needs an entry or Field returns null for it.
        fields_[static_cast<size_t>(p.field)] = e;
    }
    // Each caption ends before the box beside it and shows whole.
    Caption(frame, "Preview", 4, 0, 60);
    Caption(frame, "Title - ID", 4, 16, 60);
    Caption(frame, "INFO", 4, 38, 40);
    Caption(frame, "File", 90, 38, 26);
    Caption(frame, "Tempo", 4, 60, 40);
    Caption(frame, "/", 88, 60, 8);
    Caption(frame, "Key", 142, 60, 24);
    Caption(frame, "Vol", 206, 60, 24);
    Caption(frame, "CH - OFF", 270, 60, 55);
    image_ = new QLabel(frame);
    image_->setObjectName("ImageInfo");
    image_->setGeometry(412, 4, 96, 90);
    image_->setScaledContents(true);
    notice_ = new QLabel(frame);
    notice_->setObjectName("LabelPictureNotice");
    notice_->setGeometry(210, 80, 198, 16);
    struct Button {
        const char* name;
        const char* caption;
        void (PreviewPanel::*click)();
    };
    static constexpr Button kButtons[] = {{"vbkRw", "<<", &PreviewPanel::vbkRw_Click},
                                          {"vbkPlay", ">", &PreviewPanel::vbkPlay_Click},
                                          {"vbkPause", "||", &PreviewPanel::vbkPause_Click},
                                          {"vbkSTOP", "[]", &PreviewPanel::vbkSTOP_Click},
                                          {"vbkFF", ">>", &PreviewPanel::vbkFF_Click}};
    int x = 4;
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(b.caption, frame);
        button->setObjectName(b.name);
        button->setGeometry(x, 78, 38, 20);
        // Without focus of their own the buttons leave it in the field being edited, so pressing
        // one does not end and validate the edit.
        button->setFocusPolicy(Qt::NoFocus);
        const auto click = b.click;
        QObject::connect(button, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        // Buttons are 38 wide at steps of 40, so they start at 4, 44, 84, 124 and 164 with a gap
        // of 2.
        x += 40;
    }
    for (const auto& [f, t] : PreviewStartTexts()) Field(f)->setText(QString::fromStdString(t));
}

// Maps the five editable fields to their boxes. The focus handlers use the result without a null
// test, so a new EditableField needs a case here.
QLineEdit* PreviewPanel::Edited(EditableField f) const {
    switch (f) {
    case EditableField::Title: return Field(PreviewField::Title);
    case EditableField::Tempo: return Field(PreviewField::Tempo);
    case EditableField::Tone: return Field(PreviewField::Tone);
    case EditableField::Vol: return Field(PreviewField::Vol);
    case EditableField::CH: return Field(PreviewField::CH);
    }
    return nullptr;
}

void PreviewPanel::ShowSongInPreview() {
    DataGrid& grid = w_.grid();
    const int row = grid.Row();
    // Row 0 or below and rows past the end are no song; the panel then keeps what it showed
    // before.
    if (row <= 0 || row >= grid.Rows()) return;
    std::array<std::string, 18> cells;
    // Index and grid column are the same number, so cells[0] stays empty and columns 1 to 17 fill
    // the rest.
    for (int c = 1; c <= 17; ++c) cells[static_cast<size_t>(c)] = grid.TextMatrix(row, c).toStdString();
    for (const auto& [f, t] : PreviewRowTexts(cells)) Field(f)->setText(QString::fromStdString(t));
    const std::string& media = cells[14];
    switch (PreviewPictureStep(media)) {
    case PictureStep::Keep:
        break;
    case PictureStep::Clear:
        // Cancelling comes first, since a load begun for an earlier row has no business in the box
        // being emptied.
        loader_.Cancel();
        picture_ = QImage();
        image_->clear();
        notice_->clear();
        break;
    case PictureStep::Load:
        // The previous picture and notice stay up until the result comes in; ShowPicture then
        // replaces or clears them.
        loader_.LoadPictureBounded(media, kPreviewPictureLimit,
                                   [this](const platform::BoundedPicture& r) { ShowPicture(r); });
        break;
    }
}

// Receives the outcome of a load. picture_ and the label change together, so Picture() is null
// whenever the box was emptied.
void PreviewPanel::ShowPicture(const platform::BoundedPicture& r) {
    if (r.image) {
        picture_ = *r.image;
        image_->setPixmap(QPixmap::fromImage(picture_));
        notice_->clear();
        return;
    }
    // Showing a row never writes: the picture box empties and one line says
    // why.
    picture_ = QImage();
    image_->clear();
    // Only a missing file has a text of its own; every other failure shares the second one.
    const int slot = r.failure == platform::PictureFailure::Missing ? kFileNotFoundSlot : kPictureNotShownSlot;
    notice_->setText(QString::fromStdString(Ui(app_.core.lang, slot)));
}

// Notes the song at the moment the focus arrives, because showing another row refills the ID, type
// and tempo boxes while the edit is still open. An ID text that is no number gives 0, which
// Field_Validate takes as nothing to write to.
void PreviewPanel::Field_GotFocus(EditableField f) {
    DataBaseWState& s = w_.state();
    s.PreviewOldText = Edited(f)->text().toStdString();
    const auto id = WholeTextNumber(Field(PreviewField::ID)->text().toStdString());
    editId_ = id ? static_cast<std::int64_t>(*id) : 0;
    editType_ = Field(PreviewField::Info)->text().toStdString();
    editTempoOr_ = Field(PreviewField::TempoOr)->text().toStdString();
}

// ValidatePreviewEdit decides and this carries it out. Unchanged text touches nothing, a refused
// one is replaced by the text handed back, and an accepted one is shown in its returned form and
// saved under the id noted on focus.
void PreviewPanel::Field_Validate(EditableField f) {
    DataBaseWState& s = w_.state();
    QLineEdit* e = Edited(f);
    const PreviewEdit edit = ValidatePreviewEdit(f, e->text().toStdString(), s.PreviewOldText, editType_, editTempoOr_);
    switch (edit.kind) {
    case PreviewEdit::Kind::Unchanged:
        return;
    case PreviewEdit::Kind::Refused:
        e->setText(QString::fromStdString(edit.text));
        return;
    case PreviewEdit::Kind::Write:
        e->setText(QString::fromStdString(edit.text));
        // The accepted text becomes the new old text, so validating again without further typing
        // compares with what was just accepted and not with the first value.
        s.PreviewOldText = edit.text;
        if (editId_ > 0) editors_.SaveCellById(editId_, edit.gridColumn, edit.text);
        return;
    }
}

// Watches only the five edited fields and returns false throughout, so each box still does its own
// focus handling. Once the window is unloaded nothing is noted or written.
bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t != QEvent::FocusIn && t != QEvent::FocusOut) || w_.Unloaded()) return false;
    for (EditableField f : {EditableField::Title, EditableField::Tempo, EditableField::Tone, EditableField::Vol,
                            EditableField::CH}) {
        if (watched != Edited(f)) continue;
        if (t == QEvent::FocusIn) {
            Field_GotFocus(f);
        } else {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another application validates nothing.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Field_Validate(f);
        }
    }
    return false;
}

// ---- The buttons ---------------------------------------------------------------

void PreviewPanel::vbkPlay_Click() {
    // The box named Perc holds the song's path.
    const std::string path = Field(PreviewField::Perc)->text().toStdString();
    const std::string type = NormalType(Field(PreviewField::Info)->text().toStdString());
    const PlayRoute route = PreviewPlayRoute(path, type);
    if (route == PlayRoute::Nothing) return;
    DataBaseWState& s = w_.state();
    // Autostart is forced to 1 only around the load, so the preview starts whatever the user's
    // option says. The old value must be put back before leaving, so a new early return between
    // here and the restore would change the user's setting.
    s.PreviewSavedAutostart = app_.core.opt.Autostart;
    app_.core.opt.Autostart = 1;
    SongEntry& current = app_.play.CurrentSong;
    // Keeps at most three characters; a shorter type passes whole.
    current.Type = type.substr(0, 3);
    const auto id = WholeTextNumber(Field(PreviewField::ID)->text().toStdString());
    current.ID = id ? static_cast<std::int64_t>(*id) : 0;
    bool ok = true;
    switch (route) {
    case PlayRoute::Midi:
        // MGV grooves play through the MIDI loader too.
        ok = CheckSongFile(app_, path);
        if (ok) LoadSong(app_, path, false, false);
        break;
    case PlayRoute::Audio: {
        std::error_code ec;
        // The error_code form does not throw: a path that cannot be examined counts as not there
        // and ends in the same message.
        ok = std::filesystem::exists(path, ec);
        if (ok) LoadAudio(app_, path);
        break;
    }
    case PlayRoute::Youtube:  // online songs are not built yet
    case PlayRoute::Nothing:
        break;
    }
    app_.core.opt.Autostart = s.PreviewSavedAutostart;
    if (!ok)
        ShowMessage(app_.core.services, Ui(app_.core.lang, 123), "Error during preview for :" + path, MsgIcon::None);
}

void PreviewPanel::vbkPause_Click() { pause_resume(app_); }

void PreviewPanel::vbkSTOP_Click() { StopSong(app_); }

// Moves the loaded song on or back by its kind; with any other kind the buttons do nothing.
void PreviewPanel::Wind(bool forward) {
    switch (app_.media.SongKind) {
    case kKindMidi: {
        // The clock is stopped before the position is read, so the target is reckoned from a
        // position that no longer advances. It is started again only if it was running, which
        // leaves a paused song paused at its new place.
        const bool running = ClockRunning(app_.seq);
        if (running) StopClock(app_.seq);
        const auto pos = static_cast<std::int32_t>(app_.seq.SongPos.load());
        const double tpb = app_.seq.TicksPerBeat;
        std::int32_t target = forward ? ForwardTarget(pos, tpb) : RewindTarget(pos, tpb);
        if (forward) FastForwardTo(app_, target);
        else RewindTo(app_, target);
        if (running) StartClock(app_);
        break;
    }
    case kKindAudio:
        forward ? FastForwardAudio(app_) : RewindAudio(app_);
        break;
    case kKindVideo:
        forward ? VideoForward(app_) : VideoRewind(app_);
        break;
    default:
        break;
    }
}

void PreviewPanel::vbkFF_Click() { Wind(true); }

void PreviewPanel::vbkRw_Click() { Wind(false); }

}  // namespace zv::db
