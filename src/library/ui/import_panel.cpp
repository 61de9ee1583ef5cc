/*
 * Builds the import controls inside the database window's left frame and turns clicks on them into
 * calls on ImportWindows. The current folder dir_ and the type pattern pattern_ together decide
 * what the file list shows, so a change to either ends in RefreshFile1. The same place holds a
 * second list, of folders, filled by a scan on a worker thread that hands its result back to the
 * UI thread through ScanEnded. Which of the two lists is shown decides what Import and Select all
 * act on. While scanning_ is set most controls are disabled, and stopScan_ is the flag that ends
 * the worker early.
 */
#include "library/ui/import_panel.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "database/database_window_state.h"
#include "database/ui/database_window.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "library/import/import_walk.h"
#include "library/ui/import_window.h"
#include "library/ui/import_windows.h"
#include "platform/list_folder_files.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace zv::library {

namespace {

// Numbers of the texts fetched with Ui() in the current language.
constexpr int kUiInfo = 128, kUiUnitNotAvailable = 135, kUiSelectOne = 156, kUiImport = 166, kUiAll = 179,
              kUiScanTip = 538, kUiScanning = 543, kUiFoldersSub = 544, kUiMaximize = 545, kUiMinimize = 546,
              kUiGrooveTip = 569, kUiPleaseWait = 292, kUiImportSongs = 73,
              kUiFoldersFound = 1320, kUiScanStopped = 1321;

constexpr int kTwipsPerPixel = 15;
// Whole pixels, rounded towards zero: the narrow frame of 3465 becomes 231 pixels and the narrow
// list of 3375 becomes 225.
int Px(int twips) { return twips / kTwipsPerPixel; }
constexpr int kFrame1NarrowW = 3465, kListNarrowW = 3375;

// In the same order as kTypeBoxCaptions and types_, since one index serves all three. Each piece
// ends in ";", and TypePattern counts on that.
const char* const kPatternPieces[kTypeBoxCount] = {"*.mid;", "*.kar;", "*.mp3;", "*.wav;", "*.mpg;",
                                                   "*.avi;", "*.txt;", "*.flv;", "*.mp4;", "*.rtf;",
                                                   "*.jpg;", "*.bmp;", "*.gif;", "*.ytb;"};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Opening the folder is the test, so a missing path, a plain file and a folder without read
// permission all give false, without an exception.
bool ReadableFolder(const std::string& f) {
    std::error_code ec;
    auto it = std::filesystem::directory_iterator(platform::LocalPath(f), ec);
    (void)it;
    return !ec;
}

}  // namespace

const std::array<const char*, kTypeBoxCount> kTypeBoxCaptions = {"MID", "KAR", "MP3", "WAV", "MPG", "AVI", "TXT",
                                                                 "FLV", "MP4", "RTF", "JPG", "BMP", "GIF", "YTB"};

// Joins the ticked pieces and drops the final ";": MID and MP3 give "*.mid;*.mp3". With nothing
// ticked the word put in has no "*." in it, so PatternExtensions finds no extension there.
std::string TypePattern(const std::array<bool, kTypeBoxCount>& ticked) {
    std::string p;
    for (int i = 0; i < kTypeBoxCount; ++i)
        if (ticked[static_cast<std::size_t>(i)]) p += kPatternPieces[i];
    if (p.empty()) p = "NONSELNIENTE";
    // Takes off the last ";", or the last letter of the word used when nothing is ticked; the
    // string is never empty here.
    p.pop_back();
    return p;
}

// Splits at ";" and keeps what follows "*." in lower case, so "*.mid;*.MP3" gives "mid" and "mp3".
// Parts in another form, and a bare "*.", are dropped.
std::vector<std::string> PatternExtensions(const std::string& pattern) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // start may equal the size after a final ";"; substr then gives an empty part, which is
    // skipped, and the loop ends.
    while (start <= pattern.size()) {
        const std::size_t semi = pattern.find(';', start);
        const std::string part = pattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (part.size() > 2 && part.compare(0, 2, "*.") == 0) {
            std::string ext = part.substr(2);
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.push_back(ext);
        }
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

// Lists the root, the home folder and then what lies under the usual mount points, in that order.
// Removable volumes are found only at the moment of the call.
std::vector<std::string> ImportPlaces(const std::string& home) {
    std::vector<std::string> places{"/"};
    if (!home.empty() && home != "/") places.push_back(home);
    // The last part of the home path: "/home/ann" gives "ann". A path without "/" is taken whole,
    // because npos + 1 is 0, and one that ends in "/" gives an empty name, which the test below
    // leaves out.
    const std::string user = home.substr(home.find_last_of('/') + 1);
    auto folders = [](const std::filesystem::path& base) {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
            std::error_code ec2;
            // Links are left out, so a volume is not listed a second time under the name of a link
            // to it.
            if (e.is_directory(ec2) && !e.is_symlink(ec2)) out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const char* base : {"/media", "/run/media", "/mnt"}) {
        for (const std::string& f : folders(base)) {
            // /media/<user>/<volume>: the user's folder holds the volumes.
            if (std::string(base) != "/mnt" && !user.empty() && f.substr(f.find_last_of('/') + 1) == user) {
                // The user's own folder is replaced by its contents: /media/ann/USB is listed,
                // /media/ann is not.
                const std::vector<std::string> inner = folders(f);
                places.insert(places.end(), inner.begin(), inner.end());
                continue;
            }
            places.push_back(f);
        }
    }
    return places;
}

// ---- The panel -------------------------------------------------------------------------

ImportPanel::ImportPanel(App& app, db::DataBaseW& window, ImportWindows& windows)
    : QObject(&window), app_(app), window_(&window), windows_(windows) {
    setObjectName("ImportPanel");
    Build();
    // The database window's load: every type ticked, groove off, the pattern
    // built once.
    Check_TipoFile_Click(0);
    const char* home = std::getenv("HOME");
    const std::string start = home && *home ? home : "/";
    const int at = drive1_->findText(Q(start));
    if (at >= 0) {
        const QSignalBlocker block(drive1_);
        drive1_->setCurrentIndex(at);
    }
    SetDir1(start);
}

// The worker uses this and stopScan_, so it has to be over before the members go. Setting the flag
// first keeps the join short, and a ScanEnded call still in the queue is dropped by Qt with its
// receiver.
ImportPanel::~ImportPanel() {
    stopScan_ = true;
    if (scan_.joinable()) scan_.join();
}

ImportPanel* ImportPanel::Of(db::DataBaseW& window) {
    return window.findChild<ImportPanel*>("ImportPanel", Qt::FindDirectChildrenOnly);
}

QWidget* ImportPanel::Control(const std::string& name) const {
    return window_ ? window_->Control(name) : nullptr;
}

// Creates the controls at fixed places and connects them. Nothing that reads types_, groove_ or
// the models may run before this.
void ImportPanel::Build() {
    frame_ = window_->Frame1();
    const LanguageState& lang = app_.core.lang;
    QWidget* f = frame_;
    // The names are more than labels: SetScanControlsEnabled and CmdexpRid_Click look controls up
    // by them, so a renamed control would no longer be reached there.
    auto named = [](QWidget* w, const std::string& name) {
        w->setObjectName(Q(name));
        return w;
    };
    // Every control fits the left frame of the smallest window (1024 x 600,
    // 557 pixels below the bar), each caption whole at the panel's font.
    drive1_ = new QComboBox(f);
    named(drive1_, "Drive1")->setGeometry(4, 4, 114, 22);
    const char* home = std::getenv("HOME");
    for (const std::string& p : ImportPlaces(home ? home : "")) drive1_->addItem(Q(p));
    connect(drive1_, &QComboBox::activated, this, [this](int i) { Drive1_Change(i); });

    auto* expRid = new QPushButton(Q(Ui(lang, kUiMaximize)), f);
    // Sets the button's right edge at the list width of 225 pixels, so it starts at 121, just
    // right of the combo box, which ends at 118.
    named(expRid, "CmdexpRidExplorer")->setGeometry(Px(kListNarrowW) - 104, 4, 104, 22);
    connect(expRid, &QPushButton::clicked, this, [this] { CmdexpRid_Click(); });

    dirModel_ = new QFileSystemModel(this);
    dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model is rooted at the whole file system; choosing a drive changes only the root the
    // view shows.
    dirModel_->setRootPath("/");
    dir1_ = new QTreeView(f);
    named(dir1_, "Dir1")->setGeometry(4, 30, Px(kListNarrowW), 130);
    dir1_->setModel(dirModel_);
    for (int c = 1; c < dirModel_->columnCount(); ++c) dir1_->hideColumn(c);
    dir1_->header()->hide();
    connect(dir1_, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { SetDir1(dirModel_->filePath(i).toStdString()); });

    fileModel_ = new QStringListModel(this);
    file1_ = new QListView(f);
    named(file1_, "File1")->setGeometry(4, 164, Px(kListNarrowW), 160);
    file1_->setModel(fileModel_);
    file1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    file1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    file1_->setUniformItemSizes(true);
    // Takes the same rectangle as File1. The code shows one and hides the other, so the two must
    // keep the same geometry.
    folderModel_ = new QStringListModel(this);
    folderList_ = new QListView(f);
    named(folderList_, "FolderList")->setGeometry(4, 164, Px(kListNarrowW), 160);
    folderList_->setModel(folderModel_);
    // In this mode a plain click ticks or unticks a folder and leaves the others selected.
    folderList_->setSelectionMode(QAbstractItemView::MultiSelection);
    folderList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderList_->setUniformItemSizes(true);
    folderList_->hide();
    // Full paths are often wider than the narrow list, so the one clicked last can be read in the
    // tool tip.
    connect(folderList_, &QListView::clicked, this,
            [this](const QModelIndex& i) { folderList_->setToolTip(i.data().toString()); });
    for (QListView* l : {file1_, folderList_}) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, this, [this] {
            // The pop-up PopDataImport: Import to Database, Select all.
            if (!window_) return;
            // The text is empty when the menu is closed without a choice.
            const std::string chosen = window_->PopUpMenuAtCursor("PopDataImport");
            if (!chosen.empty()) app_.shell.commands.RunItem(chosen);
        });
    }

    for (int i = 0; i < kTypeBoxCount; ++i) {
        auto* c = new QCheckBox(kTypeBoxCaptions[static_cast<std::size_t>(i)], f);
        // Four boxes to a row, 56 pixels apart, rows 20 apart: box 5 lies at x 60, y 348. The last
        // box, 13, ends at x 116 in the fourth row, where the groove box begins.
        named(c, "Check_TipoFile(" + std::to_string(i) + ")")->setGeometry(4 + (i % 4) * 56, 328 + (i / 4) * 20, 56, 18);
        c->setChecked(true);
        types_[static_cast<std::size_t>(i)] = c;
        // clicked comes from the user and not from setChecked, so Check_Groove_Click can set many
        // boxes without rebuilding the pattern for each.
        connect(c, &QCheckBox::clicked, this, [this, i] { Check_TipoFile_Click(i); });
    }
    groove_ = new QCheckBox(" GROVE", f);
    named(groove_, "Check_Groove")->setGeometry(4 + 2 * 56, 388, 80, 18);
    groove_->setToolTip(Q(Ui(lang, kUiGrooveTip)));
    connect(groove_, &QCheckBox::clicked, this, [this] { Check_Groove_Click(); });

    scanSubDir_ = new QPushButton(Q(Ui(lang, kUiFoldersSub)), f);
    named(scanSubDir_, "Check_ScanSubDir")->setGeometry(4, 410, 120, 24);
    scanSubDir_->setCheckable(true);
    scanSubDir_->setToolTip(Q(Ui(lang, kUiScanTip)));
    connect(scanSubDir_, &QPushButton::clicked, this, [this] { Check_ScanSubDir_Click(); });
    auto* stop = new QPushButton("Stop", f);
    named(stop, "CMDSTOPScan")->setGeometry(128, 410, 50, 24);
    connect(stop, &QPushButton::clicked, this, [this] { CMDSTOPScan_Click(); });
    auto* import = new QPushButton(Q(Ui(lang, kUiImport)), f);
    named(import, "CmdImportDb")->setGeometry(4, 438, 100, 26);
    connect(import, &QPushButton::clicked, this, [this] { CmdImport_Click(); });
    auto* all = new QPushButton("*", f);
    named(all, "CmdSelAllFile")->setGeometry(108, 438, 30, 26);
    all->setToolTip(Q(Ui(lang, kUiAll)));
    connect(all, &QPushButton::clicked, this, [this] { CmdSelAllFile_Click(); });
    auto* desk = new QPushButton(f);
    desk->setIcon(desk->style()->standardIcon(QStyle::SP_DesktopIcon));
    named(desk, "CmdDesktop")->setGeometry(4, 468, 24, 24);
    connect(desk, &QPushButton::clicked, this, [this] { CmdDesktop_Click(); });
    auto* l8 = new QPushButton("Desktop", f);
    l8->setFlat(true);
    named(l8, "Label8")->setGeometry(30, 468, 60, 24);
    connect(l8, &QPushButton::clicked, this, [this] { CmdDesktop_Click(); });
    auto* docs = new QPushButton(f);
    docs->setIcon(docs->style()->standardIcon(QStyle::SP_DirHomeIcon));
    named(docs, "CmdDocuments")->setGeometry(96, 468, 24, 24);
    connect(docs, &QPushButton::clicked, this, [this] { CmdDocuments_Click(); });
    auto* l12 = new QPushButton("Docs", f);
    l12->setFlat(true);
    named(l12, "Label12")->setGeometry(122, 468, 50, 24);
    connect(l12, &QPushButton::clicked, this, [this] { CmdDocuments_Click(); });
    labelWarning_ = new QLabel(f);
    named(labelWarning_, "LabelWarning")->setGeometry(4, 496, Px(kListNarrowW), 50);
    labelWarning_->setWordWrap(true);

    // The database window's own import buttons, beside its file commands.
    if (QFrame* status = window_->FrameStatusDB()) {
        auto* add = new QPushButton("+", status);
        named(add, "ADD")->setGeometry(222, 44, 40, 20);
        add->setToolTip(Q(Ui(lang, kUiImportSongs)));
        connect(add, &QPushButton::clicked, this, [this] { ADD_Click(); });
        auto* orph = new QPushButton("?", status);
        named(orph, "CommandOrph")->setGeometry(266, 44, 40, 20);
        connect(orph, &QPushButton::clicked, this, [this] { CommandOrph_Click(); });
    }
    // Children added to a parent that is already visible stay hidden until shown. The loop shows
    // the folder list as well, so it has to be hidden again afterwards.
    for (QObject* o : frame_->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->show();
    folderList_->hide();
}

// The index is ignored: the pattern is rebuilt from all the boxes, which is why callers may pass
// 0.
void ImportPanel::Check_TipoFile_Click(int) {
    std::array<bool, kTypeBoxCount> ticked{};
    for (int i = 0; i < kTypeBoxCount; ++i) ticked[static_cast<std::size_t>(i)] = types_[static_cast<std::size_t>(i)]->isChecked();
    pattern_ = TypePattern(ticked);
    RefreshFile1();
}

bool ImportPanel::Groove() const { return groove_->isChecked(); }

// Groove on ticks the first four types (MID, KAR, MP3, WAV) and unticks and locks the others.
// Groove off only unlocks them; their ticks do not come back.
void ImportPanel::Check_Groove_Click() {
    const bool on = groove_->isChecked();
    for (int i = 0; i < kTypeBoxCount; ++i) {
        QCheckBox* b = types_[static_cast<std::size_t>(i)];
        if (on) {
            b->setChecked(i < 4);
            b->setEnabled(i < 4);
        } else if (i >= 4) {
            b->setEnabled(true);
        }
    }
    // setChecked has not rebuilt the pattern, so it is done once here for all the boxes.
    Check_TipoFile_Click(0);
}

// The model holds bare names that belong to dir_. When no folder is set or it cannot be listed,
// the names stay empty and the old list is cleared.
void ImportPanel::RefreshFile1() {
    QStringList names;
    if (!dir_.empty())
        if (auto files = platform::ListFolderFiles(platform::LocalPath(dir_), PatternExtensions(pattern_)))
            for (const platform::FolderFile& f : *files) names << Q(f.name);
    fileModel_->setStringList(names);
}

// The one place where dir_ changes. The tree reacts to clicks and not to a new current index, so
// selecting the folder here does not call back into this method.
void ImportPanel::SetDir1(const std::string& folder) {
    dir_ = folder;
    const QModelIndex i = dirModel_->index(Q(folder));
    // A folder the model does not know leaves the tree's selection as it was, while the file list
    // still follows dir_.
    if (i.isValid()) dir1_->setCurrentIndex(i);
    RefreshFile1();
}

void ImportPanel::Drive1_Change(int index) {
    const std::string place = drive1_->itemText(index).toStdString();
    // Tested before anything changes, so after the message the tree and dir_ still stand at the
    // previous folder.
    if (!ReadableFolder(place)) {
        ShowMessage(app_.core.services, Ui(app_.core.lang, kUiInfo), Ui(app_.core.lang, kUiUnitNotAvailable),
                    MsgIcon::None);
        return;
    }
    dir1_->setRootIndex(dirModel_->index(Q(place)));
    SetDir1(place);
}

// A folder that is unknown or unreadable leaves the panel as it is, without the message
// Drive1_Change gives. CmdDocuments_Click does the same.
void ImportPanel::CmdDesktop_Click() {
    const std::string f = GetSpecialFolder(0);
    if (!f.empty() && ReadableFolder(f)) SetDir1(f);
}

void ImportPanel::CmdDocuments_Click() {
    const std::string f = GetSpecialFolder(5);
    if (!f.empty() && ReadableFolder(f)) SetDir1(f);
}

// Switches between the narrow frame and one as wide as the window. In both states the lists are 6
// pixels narrower than the frame: 225 of 231, or the frame width less Px(90).
void ImportPanel::CmdexpRid_Click() {
    auto* b = qobject_cast<QPushButton*>(Control("CmdexpRidExplorer"));
    int listW = 0;
    if (explorerWidened_) {
        frame_->resize(Px(kFrame1NarrowW), frame_->height());
        explorerWidened_ = false;
        b->setText(Q(Ui(app_.core.lang, kUiMaximize)));
        listW = Px(kListNarrowW);
    } else {
        frame_->resize(window_->width(), frame_->height());
        explorerWidened_ = true;
        b->setText(Q(Ui(app_.core.lang, kUiMinimize)));
        listW = frame_->width() - Px(90);
    }
    // The hidden list is resized too, so it has the right width when it takes the other's place.
    for (QWidget* w : {static_cast<QWidget*>(folderList_), static_cast<QWidget*>(dir1_), static_cast<QWidget*>(file1_)})
        w->resize(listW, w->height());
    // Keeps the button's right edge in line with the lists.
    b->move(listW - b->width(), b->y());
    // The wide frame covers its neighbours in the window and must lie above them to be usable.
    frame_->raise();
}

std::vector<std::string> ImportPanel::File1Names() const {
    std::vector<std::string> out;
    for (const QString& s : fileModel_->stringList()) out.push_back(s.toStdString());
    return out;
}

std::vector<std::string> ImportPanel::FolderListEntries() const {
    std::vector<std::string> out;
    for (const QString& s : folderModel_->stringList()) out.push_back(s.toStdString());
    return out;
}

bool ImportPanel::FolderListShown() const { return !folderList_->isHidden(); }

namespace {
// Gives the selected entries in list order. The selection model reports them in the order of its
// ranges, hence the sort.
std::vector<std::string> SelectedOf(QListView* v, QStringListModel* m) {
    std::vector<int> rows;
    for (const QModelIndex& i : v->selectionModel()->selectedIndexes()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    // The list is taken once, before the loop, instead of once for each row.
    const QStringList all = m->stringList();
    for (int r : rows) out.push_back(all[r].toStdString());
    return out;
}
void SelectRows(QListView* v, QStringListModel* m, const std::vector<int>& rows) {
    // The given rows replace the earlier selection; they are not added to it.
    v->clearSelection();
    for (int r : rows) v->selectionModel()->select(m->index(r), QItemSelectionModel::Select);
}
}  // namespace

std::vector<std::string> ImportPanel::SelectedFolders() const { return SelectedOf(folderList_, folderModel_); }
std::vector<std::string> ImportPanel::SelectedFiles() const { return SelectedOf(file1_, fileModel_); }
void ImportPanel::SelectFiles(const std::vector<int>& rows) { SelectRows(file1_, fileModel_, rows); }
void ImportPanel::SelectFolders(const std::vector<int>& rows) { SelectRows(folderList_, folderModel_, rows); }

// Acts on the list that is on show, as CmdImport_Click does.
void ImportPanel::CmdSelAllFile_Click() {
    if (FolderListShown()) {
        folderList_->selectAll();
        return;
    }
    // One repaint instead of one per entry.
    file1_->setUpdatesEnabled(false);
    file1_->selectAll();
    file1_->setUpdatesEnabled(true);
}

void ImportPanel::ADD_Click() { windows_.NormalImport(); }

void ImportPanel::CommandOrph_Click() { windows_.OpenOrphans(); }

void ImportPanel::CmdImport_Click() {
    // During a scan the folder list is on show but still empty, so an import would start with
    // nothing selected.
    if (scanning_) return;
    if (FolderListShown()) {
        // The number of selected folders may be 0 here; it is passed on without the message the
        // file branch gives.
        windows_.OpenFolderImport(*this, static_cast<int>(SelectedFolders().size()));
        return;
    }
    const std::vector<std::string> files = SelectedFiles();
    if (files.empty()) {
        ShowMessage(app_.core.services, Ui(app_.core.lang, kUiInfo), Ui(app_.core.lang, kUiSelectOne),
                    MsgIcon::Information);
        return;
    }
    // One string: the folder, then a NUL before each name. Folder "/m" with a.mp3 and b.mid gives
    // "/m", NUL, "a.mp3", NUL, "b.mid". It must be handled by its length, since c_str() would seem
    // to end after the folder.
    std::string list = dir_;
    for (const std::string& f : files) {
        list += '\0';
        list += f;
    }
    windows_.OpenFileImport(*this, list);
}

void ImportPanel::SetScanControlsEnabled(bool enabled) {
    // Enabling again has to respect the groove lock: with groove ticked only the first four types
    // come back.
    for (QCheckBox* b : types_) b->setEnabled(enabled && (!groove_->isChecked() || b == types_[0] || b == types_[1] ||
                                                          b == types_[2] || b == types_[3]));
    for (const char* name : {"Check_Groove", "Drive1", "Dir1", "CmdImportDb", "CmdSelAllFile", "Check_ScanSubDir",
                             "CmdDesktop", "Label8", "CmdDocuments", "Label12", "CmdexpRidExplorer", "ADD"})
        if (QWidget* w = Control(name)) w->setEnabled(enabled);
    // Stop must work while the rest is disabled, so it is enabled in both cases.
    if (QWidget* w = Control("CMDSTOPScan")) w->setEnabled(true);
}

// Only sets the flag. The worker ends by itself and still delivers the folders found so far; a
// click with no scan running has no effect, as the next scan clears the flag first.
void ImportPanel::CMDSTOPScan_Click() { stopScan_ = true; }

void ImportPanel::Check_ScanSubDir_Click() {
    if (scanning_) return;
    // The button has already changed state when clicked arrives, so unchecked means the user has
    // just switched back to the file list.
    if (!scanSubDir_->isChecked()) {
        // Undoes the disabling done by ScanEnded, which holds as long as the folder list is shown.
        drive1_->setEnabled(true);
        folderList_->hide();
        file1_->show();
        stopScan_ = false;
        return;
    }
    // Must come before the thread starts, or a flag left over from an earlier Stop would end the
    // new scan at once.
    stopScan_ = false;
    file1_->hide();
    folderModel_->setStringList({});
    const LanguageState& lang = app_.core.lang;
    labelWarning_->setText(Q(Ui(lang, kUiScanning) + "\n" + dir_ + "\n\n" + Ui(lang, kUiPleaseWait)));
    scanning_ = true;
    // With the controls disabled, dir_ cannot be changed from the panel while the scan runs, and
    // ScanEnded shows that same folder again.
    SetScanControlsEnabled(false);
    folderList_->show();
    // The worker gets its own copy, so it never reads dir_, which belongs to the UI thread.
    const std::string start = dir_;
    // An earlier worker has posted its result by now, since scanning_ is false, so this waits only
    // for its last instructions.
    if (scan_.joinable()) scan_.join();
    scan_ = std::jthread([this, start] {
        // The start folder is the first entry and is counted: three folders below it make a list
        // of four.
        std::vector<std::string> found{start};
        ListFoldersForImport(start, stopScan_, [&found](const std::string& f) { found.push_back(f); });
        // Read before the result is posted, because ScanEnded clears the flag for the next run.
        const bool stopped = stopScan_.load();
        // Queued, so ScanEnded runs on the panel's own thread; the worker touches no widget or
        // model. The list is moved along, not copied.
        QMetaObject::invokeMethod(
            this, [this, stopped, found = std::move(found)]() mutable { ScanEnded(std::move(found), stopped); },
            Qt::QueuedConnection);
    });
}

void ImportPanel::ScanEnded(std::vector<std::string> folders, bool stopped) {
    // The scan's message stays, but its "Please wait..." would say the scan
    // still runs: the count of folders found (and whether it was stopped)
    // takes that line.
    const LanguageState& lang = app_.core.lang;
    labelWarning_->setText(Q(Ui(lang, kUiScanning) + "\n" + dir_ + "\n\n" +
                             Ui(lang, stopped ? kUiScanStopped : kUiFoldersFound) + std::to_string(folders.size())));
    QStringList l;
    l.reserve(static_cast<int>(folders.size()));
    for (const std::string& f : folders) l << Q(f);
    folderModel_->setStringList(l);
    scanning_ = false;
    SetScanControlsEnabled(true);
    folderList_->show();
    // Must follow SetScanControlsEnabled, which has just enabled the drive box. It stays off until
    // the user returns to the file list.
    drive1_->setEnabled(false);
    stopScan_ = false;
}

}  // namespace zv::library
