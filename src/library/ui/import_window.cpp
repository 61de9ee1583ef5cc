/*
 * Body of a dialog with two frames, one shown at a time: one picks files and options for an
 * import, the other lists songs whose files are gone. The free functions at the top turn list
 * numbers, channel ticks and a file dialog's answer into text and paths without touching a widget.
 * Load fills the import controls from the settings and StoreImportOptions writes them back. The
 * orphan check reads the database on a worker thread and reaches the widgets only through calls
 * queued to this window. The ids it leaves behind feed the three buttons under the list, which
 * select those rows in the database window and then run an edit on that selection.
 */
#include "library/ui/import_window.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/dialog_service.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/grid_controller.h"
#include "database/song_db.h"
#include "database/ui/database_window.h"
#include "database/view_options.h"
#include "library/import/orphans.h"
#include "platform/db/connection.h"
#include "platform/paths.h"
#include "songlists/songlists_state.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>
#include <filesystem>

namespace zv::library {

namespace {

// Slot numbers for Ui(), which gives the text in the current language. Most controls are built
// without text and get it from these slots in ApplyCaptions.
constexpr int kUiSelect = 48, kUiMute = 49, kUiToImport = 50, kUiNameAsTitle = 51, kUiQuick = 52, kUiCheck = 53,
              kUiDelete = 54, kUiSelectTip = 59, kUiImportTip = 60, kUiCheckTip = 61, kUiDeleteTip = 62,
              kUiSupported = 119, kUiMidiSequence = 122, kUiInfo = 128, kUiSelected = 155, kUiImport = 166,
              kUiOrphansNotFound = 163, kUiNewPath = 195, kUiShow = 196, kUiCopyTo = 270, kUiWarning = 126,
              kUiOrphanCap = 300, kUiSkipExisting = 379, kUiMove = 400, kUiMaximize = 545, kUiMinimize = 546,
              kUiSingerFromFolder = 695, kUiEditFailed = 1126;

// Twips of the window's design at 96 dpi.
constexpr int kTwipsPerPixel = 15;
// Integer division, so a part pixel is dropped; the frame sizes below divide evenly by 15.
int Px(int twips) { return twips / kTwipsPerPixel; }
// 420 by 380 pixels.
constexpr int kFrameImportW = 6300, kFrameImportH = 5700;
// 480 by 420 pixels, which is also the smallest size LayoutOrphans gives the frame.
constexpr int kFrameOrfaniW = 7200, kFrameOrfaniH = 6300;
// The orphan list's top inside its frame.
constexpr int kListOrphTop = 1500;

// Indexed by list group. The order must match the numbers SelectImportListGroup makes from the
// boxes: 0 none, 1 Shift, 2 Ctrl, 3 both.
const char* const kGroupKeys[4] = {"F", "Shift+F", "Ctrl+F", "Shift+Ctrl+F"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

const char* kProgressStyle =
    "QProgressBar { background-color: rgb(34, 34, 34); border: 1px solid rgb(34, 34, 34); color: transparent; }"
    "QProgressBar::chunk { background-color: rgb(157, 211, 230); }";

// True for a bare file name. Separators of both kinds and the two dot names are turned down, so a
// name joined to its folder stays directly inside that folder.
bool PlainName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
           n.find('\\') == std::string::npos;
}

}  // namespace

// ---- Pure parts --------------------------------------------------------------------

std::vector<std::string> ImportListEntries(int group, const SongListsState& lists) {
    // Group 1 with k = 3 gives list 13 and the entry "Shift+F3 - 13 " followed by that list's
    // name. A group outside 0 to 3 gives no entries. Group 3 reads up to index 40, so
    // SongListNames must reach that far.
    std::vector<std::string> out;
    if (group < 0 || group > 3) return out;
    // Group 0 stops at list 9, because number 10 is the temporary list and is not offered as a
    // target.
    const int entries = group == 0 ? 9 : 10;
    for (int k = 1; k <= entries; ++k) {
        const int list = group * 10 + k;
        // SongListNames is indexed by the list's own number (0 is the
        // main list's caption, 10 the temporary list).
        out.push_back(std::string(kGroupKeys[group]) + std::to_string(k) + " - " + std::to_string(list) + " " +
                      lists.SongListNames[static_cast<std::size_t>(list)]);
    }
    return out;
}

// Lists 1 to 10 are group 0, 11 to 20 group 1, and so on. Zero and negative numbers count as list
// 1. There is no upper limit here: 41 gives 4, which the caller has to cap.
int ImportListGroupFor(int targetList) { return (std::max(targetList, 1) - 1) / 10; }

// Combo row for a list, by its place within its ten: list 13 is row 2. The target need not belong
// to the group, so showing group 2 with target 13 selects row 2, which is list 23.
int ImportListEntryFor(int group, int targetList) {
    const int pos = (std::max(targetList, 1) - 1) % 10;
    // List 10 would be row 9, but group 0 has only nine rows, so the first one is taken.
    if (group == 0 && pos == 9) return 0;
    return pos;
}

// Channel numbers count from 1 while the array counts from 0: ticks at 0 and 9 give "1,10". No
// ticks give an empty string.
std::string MuteChannelList(const std::array<bool, 16>& ticked) {
    std::string s;
    for (int i = 0; i < 16; ++i) {
        if (!ticked[static_cast<std::size_t>(i)]) continue;
        if (!s.empty()) s += ',';
        s += std::to_string(i + 1);
    }
    return s;
}

std::string ImportDialogFilterText(const LanguageState& lang) {
    // Caption and pattern pairs, each part closed by a bar. The closing bar of the last pair
    // matters: openCommonDialog drops a pair whose second bar is missing.
    return Ui(lang, kUiSupported) +
           " (*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf)|*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf|" +
           Ui(lang, kUiMidiSequence) + " (*.mid;*.kar)|*.mid;*.kar|" +
           "File AUDIO (*.mp3;*.cdg;*.wav)|*.mp3;*.cdg;*.wav|"
           "File VIDEO (*.mpg;*.avi;*.flv;*.mp4;*.wmv)|*.mpg;*.avi;*.flv;*.mp4;*.wmv|"
           "File MP3 (*.mp3)|*.mp3|"
           "File CDG (*.cdg)|*.cdg|"
           "File WAVE (*.wav)|*.wav|"
           "File AVI (*.avi)|*.avi|"
           "File MPG (*.mpg)|*.mpg|"
           "File FLV (*.flv)|*.flv|"
           "File MP4 (*.mp4)|*.mp4|"
           "File WindowsMediaVideo (*.wmv)|*.wmv|"
           "File TEXT (*.txt)|*.txt|"
           "File RTF (*.rtf)|*.rtf|";
}

// Takes either one full path or a folder followed by file names, with NUL between the parts. "/m",
// "a.mid" and "b.mid" joined that way give a list of those three and a count of 2, as the folder
// is not counted.
ImportPaths SplitImportPaths(const std::string& totfiles) {
    ImportPaths r;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The last part is pushed before the loop ends, so there is at least one part even for an
    // empty text.
    while (true) {
        const std::size_t nul = totfiles.find('\0', start);
        parts.push_back(totfiles.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
        if (nul == std::string::npos) break;
        start = nul + 1;
    }
    // With no NUL the whole text is one full path and is not put through PlainName. An empty text
    // still leaves one empty element, so callers must go by the count, not the list's size.
    if (parts.size() == 1) {
        r.list = parts;
        r.count = parts[0].empty() ? 0 : 1;
        return r;
    }
    r.list.push_back(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (PlainName(parts[i])) {
            r.list.push_back(parts[i]);
            continue;
        }
        // A trailing NUL gives an empty last part: nothing to report.
        if (parts[i].empty() && i + 1 == parts.size()) continue;
        // A refused name is reported with its folder and the remaining names are still taken. An
        // empty part between two others lands here too; only an empty last part is dropped
        // silently.
        r.refused.push_back(parts[0] + "/" + parts[i] + "*  - Not a plain file name");
    }
    // The folder is element 0 and does not count. If every name was refused, only the folder is
    // left and the count is 0.
    r.count = static_cast<int>(r.list.size()) - 1;
    // Keeps the rule that a count of 1 means a single full path. "/m" with "a.mid" and a refused
    // "../b" becomes the one element "/m/a.mid".
    if (r.count == 1) {
        // One file left of several: its full path is the one element.
        std::string folder = r.list[0];
        // A folder that already ends in a slash, such as the root, gets no second one.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        r.list = {folder + r.list[1]};
    }
    return r;
}

// ---- The window ----------------------------------------------------------------------

DataBaseF::DataBaseF(App& app, db::DataBaseW* dbw, QWidget* parent) : QDialog(parent), app_(app), dbw_(dbw) {
    setObjectName("DataBaseF");
    setWindowTitle("Database");
    // Closing only hides the dialog, so its object, chosen paths and orphan results outlive a
    // close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Both frames are built up front and start hidden; ShowImportFrame or ShowOrphanFrame then
    // picks one.
    BuildImportFrame();
    BuildOrphanFrame();
    frameImport_->hide();
    frameOrfani_->hide();
}

DataBaseF::~DataBaseF() {
    // The run reports to this window: it ends (its rows committed) first.
    if (running_) StopImportAndWait(app_);
    // The worker reads this flag and posts calls to this window, so it must have ended before the
    // members go. Calls it has queued but not yet delivered are dropped by Qt along with the
    // window.
    scanStop_ = true;
    if (scanThread_.joinable()) scanThread_.join();
}

// Looks in the map the two build methods fill, then among the child widgets by object name. Gives
// nullptr when neither knows the name.
QWidget* DataBaseF::Control(const std::string& name) const {
    auto it = controls_.find(name);
    return it != controls_.end() ? it->second : findChild<QWidget*>(Q(name));
}

// Builds the import frame's widgets at fixed pixel positions. The three helpers also enter each
// widget in controls_ under its name, which is how ApplyCaptions and Control find it later, so a
// widget made without them must be entered by hand.
void DataBaseF::BuildImportFrame() {
    frameImport_ = new QFrame(this);
    frameImport_->setObjectName("FrameImport");
    frameImport_->setToolTip("Importa Songs");
    frameImport_->resize(Px(kFrameImportW), Px(kFrameImportH));
    controls_["FrameImport"] = frameImport_;
    QWidget* f = frameImport_;
    auto button = [&](const char* name, int x, int y, int w, int h) {
        auto* b = new QPushButton(f);
        b->setObjectName(name);
        b->setGeometry(x, y, w, h);
        controls_[name] = b;
        return b;
    };
    auto label = [&](const char* name, const QString& text, int x, int y, int w, int h) {
        auto* l = new QLabel(text, f);
        l->setObjectName(name);
        l->setGeometry(x, y, w, h);
        controls_[name] = l;
        return l;
    };
    auto check = [&](const char* name, const QString& text, int x, int y, int w) {
        auto* c = new QCheckBox(text, f);
        c->setObjectName(name);
        c->setGeometry(x, y, w, 20);
        controls_[name] = c;
        return c;
    };
    connect(button("ADD", 8, 8, 90, 26), &QPushButton::clicked, this, [this] { ADD_Click(); });
    // Each caption ends where the control below or beside it starts.
    label("Label1", "", 104, 8, 180, 18);
    labelTotalSongs_ = label("LabelTotalSongs", "0", 290, 8, 110, 20);
    label("LabelSelected", "", 104, 26, 180, 16);
    label("Label3", "Song list :", 8, 44, 80, 20);
    cmbImportList_ = new QComboBox(f);
    cmbImportList_->setObjectName("cmbImportList");
    cmbImportList_->setGeometry(90, 42, 200, 24);
    controls_["cmbImportList"] = cmbImportList_;
    lsSh_ = check("LsSh", "+Shift", 296, 44, 60);
    lsCtrl_ = check("LsCtrl", "+Ctrl", 360, 44, 60);
    // The boxes are connected by clicked, which setChecked does not emit. Only the user's clicks
    // run the handlers, so code that ticks a box and wants the handler's effect must call it
    // itself.
    connect(lsSh_, &QCheckBox::clicked, this, [this] { LsSh_Click(); });
    connect(lsCtrl_, &QCheckBox::clicked, this, [this] { LsCtrl_Click(); });
    checkNomeTitolo_ = check("CheckNomeTitolo", "", 8, 72, 400);
    checkCheck_ = check("CheckCheck", "", 8, 94, 400);
    checkDuplicato_ = check("CheckDuplicato", "", 8, 116, 400);
    checkFolderInt_ = check("CheckFolderInt", "", 8, 138, 400);
    copyIn_ = check("CopyIn", "", 8, 164, 120);
    andDel_ = check("AndDel", "", 130, 164, 200);
    connect(copyIn_, &QCheckBox::clicked, this, [this] { CopyIn_Click(); });
    connect(andDel_, &QCheckBox::clicked, this, [this] { AndDel_Click(); });
    labelCopyPath_ = label("LabelCopyPath", "-", 8, 186, 400, 20);
    labelCopyPath_->setAutoFillBackground(true);
    label("Label2", "", 8, 212, 120, 20);
    // Two rows of eight. Box 10 is captioned 11 and sits at x = 8 + 2 * 50 = 108, y = 234 + 22 =
    // 256.
    for (int i = 0; i < 16; ++i) {
        const std::string name = "muteCh(" + std::to_string(i) + ")";
        auto* c = new QCheckBox(QString::number(i + 1), f);
        c->setObjectName(Q(name));
        c->setGeometry(8 + (i % 8) * 50, 234 + (i / 8) * 22, 48, 20);
        controls_[name] = c;
        muteCh_[static_cast<std::size_t>(i)] = c;
        connect(c, &QCheckBox::clicked, this, [this, i] { muteCh_Click(i); });
    }
    labelCH_ = label("labelCH", "", 8, 282, 400, 20);
    progressImport_ = new QProgressBar(f);
    progressImport_->setObjectName("ProgressBarImport");
    progressImport_->setGeometry(8, 308, 400, 14);
    progressImport_->setTextVisible(false);
    progressImport_->setStyleSheet(kProgressStyle);
    progressImport_->setValue(0);
    controls_["ProgressBarImport"] = progressImport_;
    connect(button("CmdImport", 8, 330, 120, 28), &QPushButton::clicked, this, [this] { CmdImport_Click(); });
    connect(button("CMDSTOP", 134, 330, 80, 28), &QPushButton::clicked, this, [this] { CMDSTOP_Click(); });
    // The cast relies on the button having been entered in controls_ on the line before. This
    // caption is fixed text and does not follow the language.
    static_cast<QPushButton*>(Control("CMDSTOP"))->setText("Stop");
    connect(button("CommandClose", 320, 330, 88, 28), &QPushButton::clicked, this, [this] { CommandClose_Click(); });
    static_cast<QPushButton*>(Control("CommandClose"))->setText("Close");
}

// Builds the orphan frame in the same way. The list gets no geometry here and the three buttons
// under it start at y = 0, because LayoutOrphans places them from the window's size.
void DataBaseF::BuildOrphanFrame() {
    frameOrfani_ = new QFrame(this);
    frameOrfani_->setObjectName("FrameOrfani");
    frameOrfani_->setToolTip("Controllo orfani");
    frameOrfani_->resize(Px(kFrameOrfaniW), Px(kFrameOrfaniH));
    controls_["FrameOrfani"] = frameOrfani_;
    QWidget* f = frameOrfani_;
    auto button = [&](const char* name, int x, int y, int w) {
        auto* b = new QPushButton(f);
        b->setObjectName(name);
        b->setGeometry(x, y, w, 26);
        controls_[name] = b;
        return b;
    };
    connect(button("CMDChekOrph", 8, 8, 120), &QPushButton::clicked, this, [this] { CMDChekOrph_Click(); });
    connect(button("CmdexpRid", 300, 8, 130), &QPushButton::clicked, this, [this] { CmdexpRid_Click(); });
    connect(button("Command1", 436, 8, 30), &QPushButton::clicked, this, [this] { Command1_Click(); });
    static_cast<QPushButton*>(Control("Command1"))->setText("x");
    auto* l4 = new QLabel("Song orfane:", f);
    l4->setObjectName("Label4");
    l4->setGeometry(8, 42, 100, 20);
    controls_["Label4"] = l4;
    label5_ = new QLabel("0 / 0", f);
    label5_->setObjectName("Label5");
    label5_->setGeometry(110, 42, 200, 20);
    controls_["Label5"] = label5_;
    progressOrphans_ = new QProgressBar(f);
    progressOrphans_->setObjectName("ProgressBarOrphans");
    progressOrphans_->setGeometry(8, 70, 460, 14);
    progressOrphans_->setTextVisible(false);
    progressOrphans_->setStyleSheet(kProgressStyle);
    progressOrphans_->setValue(0);
    controls_["ProgressBarOrphans"] = progressOrphans_;
    listOrph_ = new QListView(f);
    listOrph_->setObjectName("ListOrph");
    listOrph_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row instead of all of them, which keeps a long list quick to show.
    listOrph_->setUniformItemSizes(true);
    orphModel_ = new QStringListModel(this);
    listOrph_->setModel(orphModel_);
    controls_["ListOrph"] = listOrph_;
    connect(button("CmdNewPerc", 8, 0, 140), &QPushButton::clicked, this, [this] { CmdNewPerc_Click(); });
    connect(button("cmdShow", 154, 0, 150), &QPushButton::clicked, this, [this] { cmdShow_Click(); });
    connect(button("ComErase", 310, 0, 156), &QPushButton::clicked, this, [this] { ComErase_Click(); });
    // Must come last: it needs the list and the three buttons to exist.
    LayoutOrphans();
}

// Sets captions and tips from the current language. A name that finds no button or label is passed
// over, so a wrong name here shows up only as a missing text.
void DataBaseF::ApplyCaptions() {
    const LanguageState& lang = app_.core.lang;
    auto text = [&](const char* name, int slot) {
        QWidget* w = Control(name);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(Q(Ui(lang, slot)));
        else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Q(Ui(lang, slot)));
    };
    auto tip = [&](const char* name, int slot) {
        if (QWidget* w = Control(name)) w->setToolTip(Q(Ui(lang, slot)));
    };
    text("ADD", kUiSelect);
    tip("ADD", kUiSelectTip);
    text("CmdImport", kUiImport);
    tip("CmdImport", kUiImportTip);
    text("Label1", kUiToImport);
    text("LabelSelected", kUiSelected);
    text("CheckNomeTitolo", kUiNameAsTitle);
    text("CheckCheck", kUiQuick);
    text("CheckDuplicato", kUiSkipExisting);
    text("CheckFolderInt", kUiSingerFromFolder);
    text("CopyIn", kUiCopyTo);
    text("AndDel", kUiMove);
    text("Label2", kUiMute);
    text("CMDChekOrph", kUiCheck);
    tip("CMDChekOrph", kUiCheckTip);
    text("ComErase", kUiDelete);
    tip("ComErase", kUiDeleteTip);
    text("CmdNewPerc", kUiNewPath);
    tip("CmdNewPerc", kUiDeleteTip);
    text("cmdShow", kUiShow);
    tip("cmdShow", kUiDeleteTip);
    text("CmdexpRid", kUiMaximize);
    // A box takes clicks on its indicator and caption only: fit each to its
    // caption, in this language.
    for (QCheckBox* c : frameImport_->findChildren<QCheckBox*>()) c->adjustSize();
}

void DataBaseF::Load() {
    // While this is set the click handlers return at once, so filling the controls opens no folder
    // dialog and does not refill the list.
    controlsLoading_ = true;                                              // 1
    Settings& o = app_.core.opt;                                         // 2-4: the dialog's filter is built when it opens
    if (o.ImportTargetList < 1) o.ImportTargetList = 1;                   // 5
    // Fewer than two entries means the combo was never filled. On a later Load it is left alone,
    // so the group and list chosen in this window stay.
    if (cmbImportList_->count() < 2) {                                    // 6
        // Capped at 3 because a stored list above 40 would give a group that FillImportListCombo
        // ignores, leaving the combo empty. The two boxes are set to match: group 3 ticks both.
        const int group = std::min(ImportListGroupFor(o.ImportTargetList), 3);
        lsSh_->setChecked(group == 1 || group == 3);
        lsCtrl_->setChecked(group == 2 || group == 3);
        FillImportListCombo(group);
    }
    checkNomeTitolo_->setChecked(o.ImportNameAsTitle);                   // 7
    checkCheck_->setChecked(o.ImportQuickCheck);
    checkDuplicato_->setChecked(o.ImportSkipExisting);
    copyIn_->setChecked(o.ImportCopyTo);
    andDel_->setChecked(o.ImportMoveFiles);
    // An empty folder is shown as "-"; StoreImportOptions turns it back into an empty string.
    labelCopyPath_->setText(Q(o.ImportCopyFolder.empty() ? std::string("-") : o.ImportCopyFolder));
    checkFolderInt_->setChecked(o.ImportSingerFromFolder);
    ApplyCaptions();                                                      // 8
    // The view colours are applied only once the database window counts as loaded; until then the
    // label and combo keep their own look.
    if (app_.db.window.Loaded) {                                          // 9
        const auto& c = app_.db.view.DbColors;
        const ViewColor back = FromWindowsRgb(c[kDbExplorerBack]), fore = FromWindowsRgb(c[kDbExplorerFore]);
        const QString style = QString("background-color: rgb(%1,%2,%3); color: rgb(%4,%5,%6);")
                                  .arg(back.red).arg(back.green).arg(back.blue)
                                  .arg(fore.red).arg(fore.green).arg(fore.blue);
        labelCopyPath_->setStyleSheet(style);
        cmbImportList_->setStyleSheet(style);
    }
    move(0, 0);                                                           // 10
    controlsLoading_ = false;                                             // 12 (11: the bars' style is set when built)
}

void DataBaseF::ShowImportFrame() {
    frameOrfani_->hide();
    frameImport_->move(0, 0);
    frameImport_->show();
    // Frame plus a margin: 6390 / 15 = 426 by 5940 / 15 = 396 pixels.
    resize(Px(kFrameImportW + 90), Px(kFrameImportH + 240));
}

void DataBaseF::ShowOrphanFrame() {
    frameImport_->hide();
    frameOrfani_->move(0, 0);
    frameOrfani_->show();
    // 486 by 438 pixels. LayoutOrphans is called explicitly afterwards, because a resize to the
    // size the window already has brings no resize event.
    resize(Px(kFrameOrfaniW + 90), Px(kFrameOrfaniH + 270));
    LayoutOrphans();
}

// ---- Paths ---------------------------------------------------------------------------

int DataBaseF::openCommonDialog(const std::string& totfiles) {
    // Fills paths_ and refused_ from a given text, or from the file dialog when the text is empty,
    // and returns the number of files. Without a dialog service, or when the dialog is cancelled,
    // it returns 0 and leaves both members as they were.
    std::string text = totfiles;
    if (text.empty()) {
        IDialogs* dialogs = app_.core.services.dialogs.get();
        if (!dialogs) return 0;
        FileDialogRequest req;
        const std::string filter = ImportDialogFilterText(app_.core.lang);
        // "caption|patterns|" pairs into the service's filters.
        std::size_t pos = 0;
        // Each turn takes one pair: the text up to the first bar is the caption, the text up to
        // the second the patterns. An incomplete pair at the end stops the loop.
        while (pos < filter.size()) {
            const std::size_t bar1 = filter.find('|', pos);
            if (bar1 == std::string::npos) break;
            const std::size_t bar2 = filter.find('|', bar1 + 1);
            if (bar2 == std::string::npos) break;
            req.filters.push_back({filter.substr(pos, bar1 - pos), filter.substr(bar1 + 1, bar2 - bar1 - 1)});
            pos = bar2 + 1;
        }
        const std::vector<std::string> chosen = dialogs->OpenFiles(req);
        if (chosen.empty()) return 0;
        if (chosen.size() == 1) {
            text = chosen[0];
        } else {
            // Several files are joined into the form SplitImportPaths reads: "/m/a.mid" and
            // "/m/b.mid" become "/m", "a.mid" and "b.mid" with NULs between. The folder comes from
            // the first file alone, so all the files must lie in the same one.
            const std::size_t cut = chosen[0].find_last_of('/');
            text = chosen[0].substr(0, cut == std::string::npos ? 0 : cut);
            for (const std::string& c : chosen) {
                const std::size_t s = c.find_last_of('/');
                text += '\0';
                text += s == std::string::npos ? c : c.substr(s + 1);
            }
        }
    }
    // Also true for an empty text, so nothing but spaces or nothing at all ends here before paths_
    // is replaced.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; })) return 0;
    ImportPaths p = SplitImportPaths(text);
    paths_ = std::move(p.list);
    refused_ = std::move(p.refused);
    return p.count;
}

void DataBaseF::ADD_Click() { labelTotalSongs_->setText(QString::number(openCommonDialog(""))); }

// ---- Import frame handlers -----------------------------------------------------------

void DataBaseF::CopyIn_Click() {
    if (controlsLoading_) return;
    if (copyIn_->isChecked()) {
        IDialogs* dialogs = app_.core.services.dialogs.get();
        // A missing dialog service gives an empty folder and so acts like a cancelled dialog.
        const std::string folder = dialogs ? dialogs->BrowseForFolder("") : std::string();
        labelCopyPath_->setText(Q(folder));
        labelCopyPath_->setStyleSheet("background-color: black; color: white;");
        // Without a folder there is nowhere to copy or move to, so both boxes are cleared. This
        // does not run the handlers again, as setChecked emits no clicked signal.
        if (folder.empty()) {
            copyIn_->setChecked(false);
            andDel_->setChecked(false);
        }
    } else {
        labelCopyPath_->setText("");
    }
}

void DataBaseF::AndDel_Click() {
    if (controlsLoading_) return;
    // Moving needs a target folder, so ticking it alone turns copying on and asks for the folder.
    // If that is cancelled, CopyIn_Click clears both boxes.
    if (andDel_->isChecked() && !copyIn_->isChecked()) {
        copyIn_->setChecked(true);
        CopyIn_Click();
    }
}

// The box number is not needed: the whole text is made again from all sixteen boxes.
void DataBaseF::muteCh_Click(int) {
    std::array<bool, 16> ticked{};
    for (int i = 0; i < 16; ++i) ticked[static_cast<std::size_t>(i)] = muteCh_[static_cast<std::size_t>(i)]->isChecked();
    labelCH_->setText(Q(MuteChannelList(ticked)));
}

void DataBaseF::LsCtrl_Click() {
    if (!controlsLoading_) SelectImportListGroup();
}

void DataBaseF::LsSh_Click() {
    if (!controlsLoading_) SelectImportListGroup();
}

void DataBaseF::SelectImportListGroup() {
    const bool sh = lsSh_->isChecked(), ctrl = lsCtrl_->isChecked();
    // Both boxes give group 3, Ctrl alone 2, Shift alone 1 and neither 0, in the order of
    // kGroupKeys.
    FillImportListCombo(sh && ctrl ? 3 : ctrl ? 2 : sh ? 1 : 0);
}

void DataBaseF::FillImportListCombo(int group) {
    if (group < 0 || group > 3) return;
    // Set together with the combo's entries, since TargetList adds the two. A bad group returns
    // before either changes.
    groupBase_ = group * 10;
    cmbImportList_->clear();
    for (const std::string& e : ImportListEntries(group, app_.lists)) cmbImportList_->addItem(Q(e));
    cmbImportList_->setCurrentIndex(ImportListEntryFor(group, app_.core.opt.ImportTargetList));
}

// List number of the chosen row: row 2 in group 1 is 2 + 10 + 1 = 13. An empty combo reports -1,
// which counts as row 0.
int DataBaseF::TargetList() const { return std::max(cmbImportList_->currentIndex(), 0) + groupBase_ + 1; }

// The reverse of Load: an option added to one needs its line in the other, or it is lost between
// sessions of the window.
void DataBaseF::StoreImportOptions() {
    Settings& o = app_.core.opt;
    o.ImportTargetList = TargetList();
    o.ImportCopyTo = copyIn_->isChecked();
    o.ImportMoveFiles = andDel_->isChecked();
    o.ImportNameAsTitle = checkNomeTitolo_->isChecked();
    o.ImportQuickCheck = checkCheck_->isChecked();
    o.ImportSkipExisting = checkDuplicato_->isChecked();
    const std::string folder = labelCopyPath_->text().toStdString();
    o.ImportCopyFolder = folder == "-" ? std::string() : folder;
    o.ImportSingerFromFolder = checkFolderInt_->isChecked();
}

void DataBaseF::CommandClose_Click() { close(); }

void DataBaseF::RunProgress(int value, int maximum) {
    // The maximum is kept at 1 or more because a QProgressBar with a range of 0 to 0 shows a busy
    // animation. The value is clamped since the bar ignores one outside its range.
    progressImport_->setMaximum(std::max(maximum, 1));
    progressImport_->setValue(std::clamp(value, 0, std::max(maximum, 1)));
}

void DataBaseF::closeEvent(QCloseEvent* e) {
    // Closing during a run stops it first: the rows done are committed.
    if (running_) StopImportAndWait(app_);
    // Only asks the orphan scan to stop and does not wait for it. The window object stays, so the
    // scan's last queued call can still arrive.
    scanStop_ = true;
    frameImport_->hide();
    if (dbw_ && !dbw_->isEnabled()) dbw_->setEnabled(true);
    QDialog::closeEvent(e);
    Q_EMIT closed();
}

// ---- Orphan frame --------------------------------------------------------------------

void DataBaseF::LayoutOrphans() {
    // The Part's layout in twips, from the window's size.
    const int frameW = std::max(width() * kTwipsPerPixel - 90, kFrameOrfaniW);
    // Takes off the same margins ShowOrphanFrame adds and never goes below the design size. These
    // sizes are used only in the maximised view.
    const int frameH = std::max(height() * kTwipsPerPixel - 240, kFrameOrfaniH);
    const int w = orphanViewMaximised_ ? frameW : kFrameOrfaniW;
    const int h = orphanViewMaximised_ ? frameH : kFrameOrfaniH;
    frameOrfani_->resize(Px(w), Px(h));
    // At the design height the list is 6300 - 2310 = 3990 twips high. The buttons then start at
    // 1500 + 3990 + 30 = 5520 twips, which is pixel 368 of 420.
    const int listH = h - 2310, listW = w - 90;
    listOrph_->setGeometry(Px(120), Px(kListOrphTop), Px(listW), Px(listH));
    const int buttonsTop = kListOrphTop + listH + 30;
    // Only the height on the page changes; each button keeps the x given when it was built.
    for (const char* name : {"CmdNewPerc", "cmdShow", "ComErase"})
        if (QWidget* b = Control(name)) b->move(b->x(), Px(buttonsTop));
}

void DataBaseF::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The pointer is tested because a resize can come before the frame exists; a hidden frame is
    // laid out when ShowOrphanFrame shows it.
    if (frameOrfani_ && frameOrfani_->isVisible()) LayoutOrphans();
}

void DataBaseF::CmdexpRid_Click() {
    // Flipped before the window changes size, because the resize events that follow run
    // LayoutOrphans, which reads it. The button's caption then names the opposite action.
    orphanViewMaximised_ = !orphanViewMaximised_;
    auto* b = qobject_cast<QPushButton*>(Control("CmdexpRid"));
    if (orphanViewMaximised_) {
        showMaximized();
        b->setText(Q(Ui(app_.core.lang, kUiMinimize)));
    } else {
        showNormal();
        b->setText(Q(Ui(app_.core.lang, kUiMaximize)));
    }
    LayoutOrphans();
}

void DataBaseF::Command1_Click() { close(); }

void DataBaseF::CMDChekOrph_Click() {
    // One scan at a time: a second would clear results and share a stop flag that the first is
    // still using.
    if (!dbw_ || OrphanScanRunning()) return;
    orphModel_->setStringList({});
    // The ids, the rows and the visible list describe the same songs and are cleared together, so
    // the buttons never act on ids the list no longer shows.
    orphanIds_.clear();
    orphanFiles_.clear();
    orphanCount_ = 0;
    // Only the rows the database window shows now are checked. The worker gets its own copy of the
    // ids, so later changes to the grid do not reach it.
    const std::vector<std::int64_t> shown = dbw_->RowIds();
    shownRows_ = static_cast<int>(shown.size());
    progressOrphans_->setMaximum(std::max(shownRows_ + 1, 1));
    progressOrphans_->setValue(0);
    listOrph_->hide();
    // Undone by mouseReady in OrphanScanEnded, which also brings back the list and the buttons.
    // Any way out from here on has to pass through it.
    dbw_->mousePause();
    // Only the stop stays live while the scan runs.
    for (const char* name : {"CMDChekOrph", "ComErase", "CmdNewPerc", "cmdShow"})
        if (QWidget* w = Control(name)) w->setEnabled(false);
    std::string error;
    // The worker reads through a connection of its own. The thread's function holds a share of it,
    // so it stays open until the scan is done.
    std::shared_ptr<platform::db::Connection> conn(app_.db.songDb.openWorker(false, &error));
    if (!conn) {
        ShowMessage(app_.core.services, Ui(app_.core.lang, kUiWarning), error, MsgIcon::Exclamation);
        OrphanScanEnded();
        return;
    }
    // The earlier worker must be gone before the stop flag is cleared, or it could miss the
    // request to stop.
    if (scanThread_.joinable()) scanThread_.join();
    scanStop_ = false;
    scanDone_ = false;
    scanThread_ = std::jthread([this, conn, shown] {
        OrphanScanCalls calls;
        calls.fileExists = [](const std::string& p) { return FileExists(p); };
        // Runs on the worker, where widgets must not be touched, so the bar is moved by a call
        // queued to the window's thread. done + 1 is held to the bar's maximum.
        calls.progress = [this](int done, int) {
            QMetaObject::invokeMethod(
                this, [this, done] { progressOrphans_->setValue(std::min(done + 1, progressOrphans_->maximum())); },
                Qt::QueuedConnection);
        };
        OrphanScan scan = ScanOrphans(conn->db(), shown, scanStop_, calls);
        // Hands the whole result to the window's thread. It is queued after the progress calls, so
        // it runs once they have been handled.
        QMetaObject::invokeMethod(
            this,
            [this, scan = std::move(scan)] {
                QStringList paths;
                paths.reserve(static_cast<int>(scan.orphans.size()));
                for (const OrphanRow& o : scan.orphans) paths << Q(o.file);
                orphModel_->setStringList(paths);
                orphanIds_ = library::OrphanIdList(scan.orphans);
                orphanCount_ = static_cast<int>(scan.orphans.size());
                orphanFiles_.clear();
                // The full rows are kept beside the ids because ComErase_Click groups them by
                // missing folder.
                for (const OrphanRow& o : scan.orphans) orphanFiles_.push_back(o);
                scanDone_ = true;
                if (scan.capped)
                    ShowMessage(app_.core.services, Ui(app_.core.lang, kUiWarning), Ui(app_.core.lang, kUiOrphanCap),
                                MsgIcon::Information);
                // An error does not discard what was found: the list is already filled, and the
                // count is still reported after this message.
                if (!scan.error.empty())
                    ShowMessage(app_.core.services, Ui(app_.core.lang, kUiWarning), scan.error, MsgIcon::Exclamation);
                ShowMessage(app_.core.services, Ui(app_.core.lang, kUiInfo),
                            std::to_string(orphanCount_) + " " + Ui(app_.core.lang, kUiOrphansNotFound),
                            MsgIcon::None);
                OrphanScanEnded();
            },
            Qt::QueuedConnection);
    });
}

// Common end of a finished scan and of one that could not open its connection. The label reads,
// for example, "3 / 120": orphans found out of rows checked.
void DataBaseF::OrphanScanEnded() {
    scanDone_ = true;
    listOrph_->show();
    label5_->setText(QString("%1 / %2").arg(orphanCount_).arg(shownRows_));
    for (const char* name : {"CMDChekOrph", "ComErase", "CmdNewPerc", "cmdShow"})
        if (QWidget* w = Control(name)) w->setEnabled(true);
    if (dbw_) dbw_->mouseReady();
}

void DataBaseF::ComErase_Click() {
    // Nothing to do before a check has found something; the same test opens the other two
    // handlers.
    if (!dbw_ || orphanIds_.empty() || orphModel_->rowCount() == 0) return;
    const LanguageState& lang = app_.core.lang;
    // A folder that went missing with many songs in it is more likely an
    // unplugged disk than a deleted library: say so and ask once more.
    const std::vector<MissingFolder> groups = GroupByMissingFolder(orphanFiles_, [](const std::string& f) {
        // With an error code passed in, a path that cannot be read counts as no folder instead of
        // throwing.
        std::error_code ec;
        return std::filesystem::is_directory(platform::LocalPath(f), ec);
    });
    if (NeedsMissingFolderWarning(groups) &&
        ShowMessage(app_.core.services, Ui(lang, kUiWarning), MissingFolderWarningText(lang, groups),
                    MsgIcon::Exclamation, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    dbw_->mousePause();
    // The edit works on the database window's selection, so the orphans must be selected first.
    dbw_->assoMultiselection(orphanIds_);
    std::string why;
    const OrphanEdit done = DeleteSelectedSongs(app_, *dbw_, dbw_->controller(), &why);
    // Comes before the returns and messages below, so each outcome leaves the database window
    // ready.
    dbw_->mouseReady();
    // A refusal is no error: no message, and the list stays open for another choice.
    if (done == OrphanEdit::Declined) return;
    if (done != OrphanEdit::Done) {
        ShowMessage(app_.core.services, Ui(lang, kUiWarning), Ui(lang, kUiEditFailed) + why, MsgIcon::Exclamation);
        return;
    }
    // The count comes from the list, which still holds the removed songs until the next check
    // clears it.
    ShowMessage(app_.core.services, "", std::to_string(orphModel_->rowCount()) + "Files rimossi dal database!",
                MsgIcon::None);
    close();
}

void DataBaseF::CmdNewPerc_Click() {
    if (!dbw_ || orphanIds_.empty() || orphModel_->rowCount() == 0) return;
    IDialogs* dialogs = app_.core.services.dialogs.get();
    const std::string folder = dialogs ? dialogs->BrowseForFolder("") : std::string();
    // Cancelling leaves before mousePause and before the selection changes, so nothing has to be
    // undone.
    if (folder.empty()) return;
    dbw_->mousePause();
    dbw_->assoMultiselection(orphanIds_);
    std::string why;
    // The chosen folder goes with false here, where cmdShow_Click passes an empty folder and true.
    // After success this window closes; after a failure it stays open with the reason shown.
    const OrphanEdit done = RelocateSelectedSongs(app_, *dbw_, folder, false, &why);
    dbw_->mouseReady();
    if (done != OrphanEdit::Done) {
        ShowMessage(app_.core.services, Ui(app_.core.lang, kUiWarning), Ui(app_.core.lang, kUiEditFailed) + why,
                    MsgIcon::Exclamation);
        return;
    }
    close();
}

// Runs on the same selection as the two edits but leaves this window open even on success, so the
// list can still be used afterwards.
void DataBaseF::cmdShow_Click() {
    if (!dbw_ || orphanIds_.empty() || orphModel_->rowCount() == 0) return;
    dbw_->mousePause();
    dbw_->assoMultiselection(orphanIds_);
    std::string why;
    if (RelocateSelectedSongs(app_, *dbw_, "", true, &why) != OrphanEdit::Done)
        ShowMessage(app_.core.services, Ui(app_.core.lang, kUiWarning), Ui(app_.core.lang, kUiEditFailed) + why,
                    MsgIcon::Exclamation);
    dbw_->mouseReady();
}

}  // namespace zv::library
