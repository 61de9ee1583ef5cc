/*
 * Builds and runs the panel that browses folders for media files and plays, books, queues or
 * imports the selected one. A folder choice, a type box or the scan button leads to
 * RefreshExplorerList, which starts the listing; its rows gather in pending_, pass to the grid
 * model in batches, and FinishRefresh sorts, selects and reports them. A scan with subfolders is
 * saved as an index when it ends, and the first showing tries that index before it lists a folder.
 * BuildControls must run before ConnectControls, and a type box has no effect until Initialise has
 * restored the saved ticks. folder_ and scanPattern_ hold what the next listing covers.
 */
#include "songlists/ui/media_explorer_ctl.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "core/ui/input_helpers.h"
#include "platform/keys.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "songlists/explorer_files.h"
#include "songlists/quick_list_ops.h"
#include "songlists/songlists_state.h"

#include <QColor>
#include <QPalette>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <filesystem>
#include <set>

namespace zv {

namespace media_explorer_ctl {

namespace fs = std::filesystem;

// Places in the language table, read through Text; the words follow the app's language, so the
// numbers must match that table.
constexpr int kSlotBook = 56;
constexpr int kSlotLarger = 115;
constexpr int kSlotSmaller = 116;
constexpr int kSlotInfo = 128;
constexpr int kSlotUnitNotAvailable = 135;
constexpr int kSlotImport = 161;
constexpr int kSlotDefault = 265;
constexpr int kSlotBrowse = 266;
constexpr int kSlotPleaseWait = 292;
constexpr int kSlotScanSubFolders = 538;
constexpr int kSlotFileName = 539;
constexpr int kSlotFilePath = 540;
constexpr int kSlotReady = 541;
constexpr int kSlotFavorites = 589;
constexpr int kSlotAddFavorite = 590;
constexpr int kSlotRemoveFavorite = 591;
constexpr int kSlotPathNotFound = 593;
constexpr int kSlotStop = 1094;
constexpr int kSlotRefreshPlaces = 1095;
constexpr int kSlotHome = 1096;
constexpr int kSlotIndexSetAside = 1240;
constexpr int kSlotSearchBox = 1097;

constexpr int kFrameWidth = 300;
constexpr int kGap = 3;
constexpr int kFirstFontPt = 10;
// Backspace selects this many characters of the search text.
constexpr int kSearchSelect = 32;

QString Q(const std::string& s) { return QString::fromStdString(s); }

const std::string& Text(App& app, int slot) { return Ui(app.core.lang, slot); }

// File systems that are no place to look for songs.
bool PseudoFileSystem(const QByteArray& type) {
    static const std::set<QByteArray> pseudo = {"proc",   "sysfs",   "devtmpfs", "devpts",    "cgroup",
                                                "cgroup2", "debugfs", "tracefs",  "securityfs", "pstore",
                                                "bpf",     "mqueue",  "hugetlbfs", "configfs", "fusectl",
                                                "autofs",  "binfmt_misc", "efivarfs", "tmpfs", "overlay",
                                                "squashfs", "nsfs", "ramfs", "rpc_pipefs"};
    return pseudo.count(type) > 0;
}

// The error_code form keeps an unreadable or missing path from throwing: it counts as no folder.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

std::string ProgramSubfolder(App& app, const char* name) { return (app.core.paths.ProgramFolder / name).string(); }

std::string SpecialFolder(QStandardPaths::StandardLocation where) {
    return QStandardPaths::writableLocation(where).toStdString();
}

// The folder Dir1 starts on: the Music folder when there is one, else home.
std::string StartFolder() {
    // writableLocation can name a folder that was never created, hence the test.
    const std::string music = SpecialFolder(QStandardPaths::MusicLocation);
    if (IsFolder(music)) return music;
    return QDir::homePath().toStdString();
}

}  // namespace media_explorer_ctl

using namespace media_explorer_ctl;

// The root and the home folder come first whatever is mounted, so the list has at least two
// places. A volume at "/" is passed over later because it is there already.
std::vector<ExplorerPlace> MountedPlaces(const std::string& homeCaption) {
    std::vector<ExplorerPlace> out;
    out.push_back({"/", "/"});
    out.push_back({homeCaption, QDir::homePath().toStdString()});
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || PseudoFileSystem(v.fileSystemType())) continue;
        const std::string root = v.rootPath().toStdString();
        if (root == "/") continue;
        const QString name = v.displayName();
        // A volume with a name shows both: "USB" at "/media/usb" gives "USB  (/media/usb)". Qt
        // returns the root path as the display name when there is no other, and then the path
        // stands alone.
        out.push_back({name.isEmpty() || name == v.rootPath() ? root : name.toStdString() + "  (" + root + ")", root});
    }
    return out;
}

// --- the grid's model ---------------------------------------------------------------------

ExplorerGridModel::ExplorerGridModel(App& app, QObject* parent) : QAbstractTableModel(parent), app_(app) {}

// Says 1 for an empty list, so a row index may have no entry in rows_; data and SelectedPath test
// for that and give empty text. A valid parent has no rows, as a table model has to report.
int ExplorerGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The blank row of an empty list: no file.
    return rows_.empty() ? 1 : static_cast<int>(rows_.size());
}

int ExplorerGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ExplorerGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const auto r = static_cast<std::size_t>(index.row());
    if (r >= rows_.size()) return QString();
    return Q(index.column() == 0 ? rows_[r].name : rows_[r].path);
}

QVariant ExplorerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Q(Text(app_, section == 0 ? kSlotFileName : kSlotFilePath));
}

// A reset drops the view's current cell and selection, so a row has to be selected again
// afterwards.
void ExplorerGridModel::Reset(std::vector<ExplorerRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// An empty grid goes through Reset because its blank row is already counted: announcing insertions
// would not match what rowCount said before.
void ExplorerGridModel::Append(std::vector<ExplorerRow> rows) {
    if (rows.empty()) return;
    if (rows_.empty()) {
        // The blank row becomes the first file's row.
        Reset(std::move(rows));
        return;
    }
    // Qt takes the inclusive range of the new rows: 2 rows added to 3 are announced as 3 to 4. An
    // empty batch was turned away above, as its range would end before it starts.
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

// Reports a reset and not a layout change, so the selection is lost; FinishRefresh selects row 0
// after it.
void ExplorerGridModel::Sort() {
    beginResetModel();
    SortExplorerRows(rows_);
    endResetModel();
}

// --- the panel ------------------------------------------------------------------------------

MediaExplorerCtl::MediaExplorerCtl(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    // The listing is given the shared StopScan flag, the one CmdStopScan sets. Its callbacks use
    // model_, which BuildControls makes further down; that holds because no listing starts until
    // the controls exist.
    listing_ = std::make_unique<ExplorerListing>(app_.lists.explorer.StopScan);
    listing_->onRows = [this](std::vector<ExplorerRow> rows) {
        // Rows wait here between progress reports, which keeps the grid from changing with each
        // small batch.
        pending_.insert(pending_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    };
    listing_->onProgress = [this](const std::string& folder) {
        // The grid follows at the progress rate only, a few times a second.
        model_->Append(std::exchange(pending_, {}));
        if (recursiveRunning_) ANALIZED_PERC(Text(app_, kSlotPleaseWait) + " - " + folder);
    };
    listing_->onSorted = [this](std::vector<ExplorerRow> rows) {
        // The listing's own rows, sorted off this thread; anything else the
        // grid took meanwhile keeps the sort here.
        if (model_->rows().size() + pending_.size() != rows.size()) return;
        // The sorted rows replace both what the grid shows and what still waited, so the waiting
        // ones must go or FinishRefresh would append them a second time.
        pending_.clear();
        model_->Reset(std::move(rows));
        sortedByListing_ = true;
    };
    listing_->onFinished = [this](const platform::WalkSummary& s) { OnListingFinished(s); };
    folder_ = StartFolder();
    BuildControls();
    ConnectControls();
}

MediaExplorerCtl::~MediaExplorerCtl() {
    // Both the listing and the focus timer call back into this object, so both are stopped before
    // it goes.
    listing_->Cancel();
    if (focusTimer_ && app_.core.services.timers) app_.core.services.timers->Stop(focusTimer_);
}

// Each widget is created with a parent or placed under one, so Qt deletes it with the panel and
// the members are plain pointers to it. Frame1 and Frame2 have the same fixed width and share one
// place: one is hidden while the other shows.
void MediaExplorerCtl::BuildControls() {
    // The panel lies over the window's dark stage: a surface of its own keeps
    // its captions, type boxes and counts readable there.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(34, 34, 34));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto button = [this](QWidget* parent, const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(name);
        if (!tip.isEmpty()) b->setToolTip(tip);
        return b;
    };
    auto label = [](QWidget* parent, const char* name, const QString& text) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(name);
        return l;
    };

    // The browse panel.
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFixedWidth(kFrameWidth);
    auto* f1 = new QGridLayout(Frame1);
    f1->setContentsMargins(2, 2, 2, 2);
    f1->setSpacing(2);
    f1->addWidget(label(Frame1, "Label12", "Drive"), 0, 0);
    Drive1 = new QComboBox(Frame1);
    Drive1->setObjectName("Drive1");
    f1->addWidget(Drive1, 0, 1, 1, 4);
    Button1 = button(Frame1, "Button1", "...", Q(Text(app_, kSlotRefreshPlaces)));
    f1->addWidget(Button1, 0, 5);
    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath("/");
    Dir1 = new QTreeView(Frame1);
    Dir1->setObjectName("Dir1");
    Dir1->setModel(folders_);
    for (int c = 1; c < folders_->columnCount(); ++c) Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    f1->addWidget(Dir1, 1, 0, 1, 6);
    for (int i = 0; i < kTypeBoxes; ++i) {
        Check_TipoFile[i] = new QCheckBox(QString::fromLatin1(kExplorerTypeCaptions[static_cast<std::size_t>(i)]), Frame1);
        Check_TipoFile[i]->setObjectName(QString("Check_TipoFile(%1)").arg(i));
        // Five boxes to a row from grid row 2: box 7 stands in row 2 + 7 / 5 = 3, column 2. The
        // favourite buttons take row 5, which leaves room for 15 boxes.
        f1->addWidget(Check_TipoFile[i], 2 + i / 5, i % 5);
    }
    CmdAddFav = button(Frame1, "CmdAddFav", "+", Q(Text(app_, kSlotAddFavorite)));
    CmdDelFav = button(Frame1, "CmdDelFav", "-", Q(Text(app_, kSlotRemoveFavorite)));
    CmdFav = button(Frame1, "CmdFav", Q(Text(app_, kSlotFavorites)), Q(Text(app_, kSlotFavorites)));
    CmdFixedPerc = button(Frame1, "CmdFixedPerc", Q(Text(app_, kSlotDefault)), {});
    f1->addWidget(CmdAddFav, 5, 0);
    f1->addWidget(CmdDelFav, 5, 1);
    f1->addWidget(CmdFav, 5, 2, 1, 2);
    f1->addWidget(CmdFixedPerc, 5, 4, 1, 2);

    // The default-folders panel, in the same place.
    Frame2 = new QFrame(this);
    Frame2->setObjectName("Frame2");
    Frame2->setFixedWidth(kFrameWidth);
    auto* f2 = new QGridLayout(Frame2);
    f2->setContentsMargins(2, 2, 2, 2);
    CheckVirtual = new QCheckBox("Virtual folders  (Vista,Win7,8,10)", Frame2);
    CheckVirtual->setObjectName("CheckVirtual");
    // Linux keeps no per-user copy of the program folder: the box stays
    // hidden and unticked.
    CheckVirtual->hide();
    f2->addWidget(label(Frame2, "Label1", "Search"), 0, 0);
    f2->addWidget(label(Frame2, "Label2", "Open Window"), 0, 1);
    const char* captions[kDefaultButtons] = {"/EXPORTED SONGS", "/SIAE", "/STORE", "/USER", "/EXPORTED SONGS",
                                             "/SIAE",           "/STORE", "/USER", "Desktop", "Documents",
                                             "Desktop",         "Documents"};
    for (int i = 0; i < kDefaultButtons; ++i) {
        const std::string name = "vbkFlat" + std::to_string(i + 1);
        vbkFlat[i] = button(Frame2, name.c_str(), captions[i], {});
        const int n = i + 1;
        // 1-4 and 9-10 set the folder (left column); 5-8 and 11-12 open a window.
        const bool opens = (n >= 5 && n <= 8) || n >= 11;
        // Both columns use rows 1 to 6: buttons 3 and 7 share row 3, buttons 10 and 12 share row
        // 6. Row 7 is left for CmdNormal.
        const int row = n <= 4 ? n : (n <= 8 ? n - 4 : (n <= 10 ? n - 4 : n - 6));
        f2->addWidget(vbkFlat[i], row, opens ? 1 : 0);
    }
    CmdNormal = button(Frame2, "CmdNormal", Q(Text(app_, kSlotBrowse)), {});
    f2->addWidget(CmdNormal, 7, 0, 1, 2);
    Frame2->hide();

    // The list side.
    LabelAnalize = label(this, "LabelAnalize", {});
    CmdStopScan = button(this, "CmdStopScan", Q(Text(app_, kSlotStop)), {});
    Check_ScanSubDir = button(this, "Check_ScanSubDir", Q(Text(app_, kSlotScanSubFolders)), {});
    Check_ScanSubDir->setCheckable(true);
    LabelTotal = label(this, "LabelTotal", "Total : 0");
    model_ = new ExplorerGridModel(app_, this);
    Flex_Media = new QTableView(this);
    Flex_Media->setObjectName("Flex_Media");
    Flex_Media->setModel(model_);
    Flex_Media->setSelectionBehavior(QAbstractItemView::SelectRows);
    Flex_Media->setSelectionMode(QAbstractItemView::SingleSelection);
    Flex_Media->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of going from cell to cell.
    Flex_Media->setTabKeyNavigation(false);
    Flex_Media->verticalHeader()->hide();
    Flex_Media->horizontalHeader()->setStretchLastSection(true);
    Flex_Media->horizontalHeader()->setSectionsClickable(true);
    Flex_Media->setColumnWidth(0, kNameColumnWidth);
    QFont gridFont = Flex_Media->font();
    gridFont.setPointSize(kFirstFontPt);
    Flex_Media->setFont(gridFont);
    LabelPerc = label(this, "LabelPerc", "-");
    titoloRic = new QLineEdit(this);
    titoloRic->setObjectName("titoloRic");
    titoloRic->setToolTip(Q(Text(app_, kSlotSearchBox)));
    titoloRic->setStyleSheet("color: white; background: rgb(128, 128, 128)");
    CmdFindNext = button(this, "CmdFindNext", ">>", "Find Next (F3)");
    cmdFont[0] = button(this, "cmdFont(0)", "A/a", Q(Text(app_, kSlotSmaller)));
    cmdFont[1] = button(this, "cmdFont(1)", "a/A", Q(Text(app_, kSlotLarger)));
    cmdPrenota = button(this, "cmdPrenota", "+1", Q(Text(app_, kSlotBook)));
    ButtonToF10 = button(this, "ButtonToF10", "ADD to F10", "Aggiungi a F10");
    CmdImport = button(this, "CmdImport", "DB", Q(Text(app_, kSlotImport)));
    DiscardButton = button(this, "Discard", "X", "Exit");
    // Strong focus lets these buttons take the focus by click as well as by Tab.
    for (QPushButton* b : {CmdStopScan, Check_ScanSubDir, CmdFindNext, cmdFont[0], cmdFont[1], cmdPrenota,
                           ButtonToF10, CmdImport, DiscardButton})
        b->setFocusPolicy(Qt::StrongFocus);

    auto* top = new QHBoxLayout;
    top->addWidget(LabelAnalize, 1);
    top->addWidget(CmdStopScan);
    top->addWidget(Check_ScanSubDir);
    top->addWidget(LabelTotal);
    auto* search = new QHBoxLayout;
    search->addWidget(titoloRic, 1);
    search->addWidget(CmdFindNext);
    search->addWidget(cmdFont[0]);
    search->addWidget(cmdFont[1]);
    search->addWidget(cmdPrenota);
    search->addWidget(ButtonToF10);
    search->addWidget(CmdImport);
    search->addWidget(DiscardButton);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(top);
    right->addWidget(Flex_Media, 1);
    right->addWidget(LabelPerc);
    right->addLayout(search);
    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    // The grid is the client width less Frame1 less 3 pixels.
    all->setSpacing(kGap);
    all->addWidget(Frame1);
    all->addWidget(Frame2);
    all->addLayout(right, 1);

    // The panel sees its children's keys first.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Wheel events go to the viewport and not to the table itself; eventFilter tests for this
    // object.
    Flex_Media->viewport()->installEventFilter(this);
}

void MediaExplorerCtl::ConnectControls() {
    // activated comes from a user's choice alone, so refilling the box in RefreshPlaces starts
    // nothing.
    connect(Drive1, &QComboBox::activated, this, [this](int i) { ChoosePlace(i); });
    connect(Button1, &QPushButton::clicked, this, [this] { RefreshPlaces(); });
    connect(Dir1, &QTreeView::activated, this, [this](const QModelIndex& i) {
        SetFolder(folders_->filePath(i).toStdString());
    });
    // A double click can bring both signals; the second finds the folder already set, and
    // SetFolder returns without listing again.
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex& i) {
        SetFolder(folders_->filePath(i).toStdString());
    });
    // The signal is clicked and not toggled, so setChecked in Initialise stays silent and lists
    // nothing. The same holds for Check_ScanSubDir, which is unticked from code in several places.
    for (QCheckBox* box : Check_TipoFile) connect(box, &QCheckBox::clicked, this, [this] { TypeBoxClicked(); });
    connect(CmdAddFav, &QPushButton::clicked, this, [this] { AddFavorite(); });
    connect(CmdDelFav, &QPushButton::clicked, this, [this] { DeleteFavorite(); });
    connect(CmdFav, &QPushButton::clicked, this, [this] { ChooseFavorite(); });
    connect(CmdFixedPerc, &QPushButton::clicked, this, [this] {
        Frame1->hide();
        Frame2->show();
    });
    connect(CmdNormal, &QPushButton::clicked, this, [this] {
        Frame2->hide();
        Frame1->show();
    });
    for (int i = 0; i < kDefaultButtons; ++i)
        connect(vbkFlat[i], &QPushButton::clicked, this, [this, i] { DefaultFolderClicked(i + 1); });
    // Acts as the button goes down, without waiting for its release.
    connect(CmdStopScan, &QPushButton::pressed, this, [this] { StopScanPressed(); });
    connect(Check_ScanSubDir, &QPushButton::clicked, this, [this] { ScanSubFoldersReleased(); });
    connect(CmdFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(titoloRic, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(cmdFont[0], &QPushButton::clicked, this, [this] { FontClicked(0); });
    connect(cmdFont[1], &QPushButton::clicked, this, [this] { FontClicked(1); });
    connect(cmdPrenota, &QPushButton::clicked, this, [this] { BookExplorerFile(); });
    connect(ButtonToF10, &QPushButton::clicked, this, [this] { InserisciInF10Media(); });
    connect(CmdImport, &QPushButton::clicked, this, [this] { Import(); });
    connect(DiscardButton, &QPushButton::clicked, this, [this] { Discard(); });
    // A header click goes to the first row; the order of the rows does not change.
    connect(Flex_Media->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) { SelectRow(0); });
    connect(Flex_Media, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
        PlayExplorerFile(SelectedPath());
    });
    // Moves by keyboard, mouse and SelectRow all end here, so LabelPerc follows the row. The
    // connection belongs to the current selection model, which another setModel would replace.
    connect(Flex_Media->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { EnterCell(); });
}

void MediaExplorerCtl::Initialise() {
    RefreshPlaces();
    ExplorerTypeChecks ticks{};
    for (int i = 0; i < kTypeBoxes; ++i) ticks[i] = Check_TipoFile[i]->isChecked();
    ticks = RestoreFileTypeChecks(ticks, app_.core.opt.MediaExplorerPattern);
    for (int i = 0; i < kTypeBoxes; ++i) Check_TipoFile[i]->setChecked(ticks[i]);
    // Must come before the call below, which returns at once without it. That call stores the
    // pattern, and starts a listing just when the explorer is already visible.
    typeChecksReady_ = true;
    TypeBoxClicked();
    const QModelIndex at = folders_->index(Q(folder_));
    if (at.isValid()) {
        Dir1->setCurrentIndex(at);
        Dir1->scrollTo(at);
    }
}

// --- listing ------------------------------------------------------------------------------------

void MediaExplorerCtl::SetScanPattern() {
    ExplorerTypeChecks ticks{};
    for (int i = 0; i < kTypeBoxes; ++i) ticks[i] = Check_TipoFile[i]->isChecked();
    // The option and scanPattern_ are kept the same: the option carries the choice to the next
    // Initialise, while scanPattern_ feeds the listings.
    app_.core.opt.MediaExplorerPattern = ExplorerPatternFromChecks(ticks);
    scanPattern_ = app_.core.opt.MediaExplorerPattern;
}

// A change of types unticks the subfolder button, since the listing that follows covers the one
// folder.
void MediaExplorerCtl::TypeBoxClicked() {
    if (!typeChecksReady_) return;
    SetScanPattern();
    Check_ScanSubDir->setChecked(false);
    if (app_.shell.view.MediaExplorerVisible) RefreshExplorerList(0);
}

// Mode 0 lists folder_, mode 1 scans it with its subfolders and mode 3 loads the saved index;
// other values just finish with an empty grid. Modes 0 and 1 return while the listing may still
// run, and OnListingFinished completes them. Mode 3 is complete on return, which Shown relies on
// when it counts the rows.
void MediaExplorerCtl::RefreshExplorerList(int mode) {
    LabelAnalize->setText(Q(Text(app_, kSlotPleaseWait)));
    // A new request ends the running listing first; what it found goes.
    listing_->Cancel();
    // pending_ and sortedByListing_ belong to the ended listing; left in place they would put old
    // rows into the new list or skip its sort.
    pending_.clear();
    sortedByListing_ = false;
    model_->Reset({});
    recursiveRunning_ = false;
    stopFocusGiven_ = false;
    // Painting stays off while rows arrive; FinishRefresh turns it on again, and the stop button
    // does so early.
    Flex_Media->setUpdatesEnabled(false);
    switch (mode) {
        case 0:
        case 1:
            recursiveRunning_ = mode == 1;
            listing_->Start({fs::path(folder_), scanPattern_, mode == 1});
            // A scan gives the stop button the focus once, as it starts.
            if (recursiveRunning_) ANALIZED_PERC(Text(app_, kSlotPleaseWait));
            return;  // FinishRefresh follows when the walk ends
        case 3:
            app_.lists.explorer.StopScan = false;
            LeggiIndiciDafile();
            // SetFolder uses up the flag just when the folder changes. An index of the folder
            // already shown leaves it set, and without this line the next real folder choice would
            // start no listing.
            SkipNextFolderChange = false;
            FinishRefresh(false);
            return;
        default: FinishRefresh(false); return;
    }
}

void MediaExplorerCtl::OnListingFinished(const platform::WalkSummary& summary) {
    // Copied first because the flag is cleared before FinishRefresh, while the index is written
    // after it, from the complete and sorted rows.
    const bool recursive = recursiveRunning_;
    recursiveRunning_ = false;
    for (const std::string& folder : summary.unreadable) app_.core.debug.Add("Media explorer", "unreadable folder: " + folder);
    FinishRefresh(true);
    // The last full scan, stopped or not, is kept for the next start.
    if (recursive) SaveMediaIndex();
}

// The order matters: waiting rows go in before the sort, the sort resets the model, and so row 0
// is selected after it. With no files found the blank row is selected, the total is 0 and
// LabelPerc becomes empty.
void MediaExplorerCtl::FinishRefresh(bool /*listed*/) {
    model_->Append(std::exchange(pending_, {}));
    Flex_Media->setUpdatesEnabled(true);
    // Reading the flag also clears it, so it holds for one listing.
    if (!std::exchange(sortedByListing_, false)) model_->Sort();
    SelectRow(0);
    LabelAnalize->setText(Q(Text(app_, kSlotReady)));
    LabelTotal->setText(Q("Total : " + std::to_string(model_->rows().size())));
    EnterCell();
    Flex_Media->setFocus();
}

void MediaExplorerCtl::ADD_ROW(const std::string& name, const std::string& path) {
    model_->Append({ExplorerRow{name, path}});
}

// The focus moves to the stop button on the first call after a refresh; later calls leave it, or
// progress reports would keep pulling it away from the user. repaint draws the text at once
// instead of at the next paint event.
void MediaExplorerCtl::ANALIZED_PERC(const std::string& text) {
    if (!stopFocusGiven_) {
        stopFocusGiven_ = true;
        CmdStopScan->setFocus();
    }
    LabelAnalize->setText(Q(text));
    LabelAnalize->repaint();
}

// Sets the flag the listing was built on. The grid is painted again from here on, before the walk
// has reported its end.
void MediaExplorerCtl::StopScanPressed() {
    app_.lists.explorer.StopScan = true;
    Flex_Media->setUpdatesEnabled(true);
    Flex_Media->setFocus();
}

// A click on a checkable button toggles it, so a second click would untick it; ticking it again
// here makes each click start a scan.
void MediaExplorerCtl::ScanSubFoldersReleased() {
    Check_ScanSubDir->setChecked(true);
    RefreshExplorerList(1);
}

// Writes the paths of the grid's rows in their order. The zv:: on the call below is needed, since
// the member of the same name hides the free function.
void MediaExplorerCtl::SaveMediaIndex() {
    std::vector<std::string> paths;
    paths.reserve(model_->rows().size());
    for (const ExplorerRow& r : model_->rows()) paths.push_back(r.path);
    // On a failure the old file stays and one box says so.
    zv::SaveMediaIndex(app_, folder_, paths);
}

// With no index file nothing changes and the grid stays empty, which makes Shown list the folder
// instead.
void MediaExplorerCtl::LeggiIndiciDafile() {
    const fs::path file = MediaIndexPath(app_);
    const SavedMediaIndex saved = ReadMediaIndex(file);
    if (saved.state == SavedMediaIndex::State::Missing) return;
    if (saved.state == SavedMediaIndex::State::Damaged) {
        // Rows guessed out of a damaged file would be paths that were never
        // scanned: none is shown, and the file goes aside so the next scan
        // writes a new one.
        model_->Reset({});
        fs::path shown = file;
        // The status names the file where it now lies: ".bad" is added just when setting it aside
        // worked.
        if (SetAsideMediaIndex(file)) shown += ".bad";
        ShowStatus(app_.core.services, Text(app_, kSlotIndexSetAside) + shown.string());
        return;
    }
    const MediaIndex* index = &saved.index;
    std::vector<ExplorerRow> rows;
    rows.reserve(index->paths.size());
    for (const std::string& p : index->paths)
        if (!p.empty()) rows.push_back({FileNameFromPath(p, true), p});
    model_->Reset(std::move(rows));
    // Raised before SetFolder, which would otherwise list the saved folder afresh and throw away
    // the rows just loaded.
    SkipNextFolderChange = true;
    // A saved folder that is gone leaves Dir1 where it is.
    if (!SetFolder(index->folder)) SkipNextFolderChange = false;
}

// --- places and folders -----------------------------------------------------------------------

void MediaExplorerCtl::RefreshPlaces() {
    // host.places, when set, stands in for the mounted volumes.
    places_ = host.places ? host.places() : MountedPlaces(Text(app_, kSlotHome));
    const QSignalBlocker quiet(Drive1);
    Drive1->clear();
    for (const ExplorerPlace& p : places_) Drive1->addItem(Q(p.caption));
}

void MediaExplorerCtl::ChoosePlace(int index) {
    const std::string path = index >= 0 && static_cast<std::size_t>(index) < places_.size() ? places_[index].path : "";
    std::error_code ec;
    // Opening an iterator is the real test: a folder can exist and still refuse to be read. The
    // comma runs it first and then takes !ec as the answer.
    const bool readable = IsFolder(path) && (fs::directory_iterator(fs::path(path), ec), !ec);
    if (!readable) {
        ShowMessage(app_.core.services, Text(app_, kSlotInfo), Text(app_, kSlotUnitNotAvailable), MsgIcon::None);
        RefreshPlaces();
        return;
    }
    RefreshPlaces();
    SetFolder(path);
    Flex_Media->setFocus();
}

// False means that the path is no folder and nothing changed. For a new folder it moves the tree,
// keeps the path in folder_ and lists it without subfolders, except when SkipNextFolderChange asks
// for one silent change.
bool MediaExplorerCtl::SetFolder(const std::string& folder) {
    if (!IsFolder(folder)) return false;
    const QModelIndex at = folders_->index(Q(folder));
    if (at.isValid() && Dir1->currentIndex() != at) {
        const QSignalBlocker quiet(Dir1->selectionModel());
        Dir1->setCurrentIndex(at);
        Dir1->scrollTo(at);
    }
    if (folder == folder_) return true;  // the folder shown: no change follows
    folder_ = folder;
    // The change of Dir1.
    if (SkipNextFolderChange) {
        SkipNextFolderChange = false;
        return true;
    }
    Check_ScanSubDir->setChecked(false);
    RefreshExplorerList(0);
    return true;
}

void MediaExplorerCtl::DefaultFolderClicked(int button) {
    static const char* const kSub[4] = {"EXPORTED SONGS", "SIAE", "STORE", "USER"};
    std::string target;
    // Buttons 1 to 4 and 5 to 8 share the four names: button 7 gives (7 - 1) % 4 = 2, "STORE".
    if (button >= 1 && button <= 8) target = ProgramSubfolder(app_, kSub[(button - 1) % 4]);
    else if (button == 9 || button == 11) target = SpecialFolder(QStandardPaths::DesktopLocation);
    else if (button == 10 || button == 12) target = SpecialFolder(QStandardPaths::DocumentsLocation);
    else return;
    const bool opensWindow = (button >= 5 && button <= 8) || button >= 11;
    if (opensWindow) {
        const ShellOpener& opener = host.opener ? host.opener : ShellOpener(DesktopOpen);
        if (ShellOpen(app_, target, opener) && host.minimiseMainWindow) host.minimiseMainWindow();
        return;
    }
    // A folder that does not exist leaves Dir1 where it is.
    SetFolder(target);
    Frame2->hide();
    Frame1->show();
}

// --- favourites -------------------------------------------------------------------------------

std::string MediaExplorerCtl::PopFavoriteMenu() {
    if (!host.popUpMenu) return {};
    // The lower left corner of the button in the window's coordinates, so the menu is placed
    // beneath it.
    const QPoint at = CmdFav->mapTo(window(), QPoint(0, CmdFav->height()));
    return host.popUpMenu("popFavoriteMenu", at.x(), at.y());
}

void MediaExplorerCtl::AddFavorite() {
    const std::string question = Text(app_, kSlotAddFavorite) + "\r\n'" + folder_ + "'";
    if (ShowMessage(app_.core.services, Text(app_, kSlotInfo), question, MsgIcon::Question, MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        return;
    // A full list says so; the list is saved either way.
    AddFavoriteFolder(app_, folder_);
}

void MediaExplorerCtl::DeleteFavorite() {
    // Cleared first, so that a menu closed without a choice reads 0 and ends below; the chosen
    // slot comes back through this field and not through PopFavoriteMenu's result.
    app_.shell.menus.ChosenFavoriteIndex = 0;
    PopFavoriteMenu();
    const int i = app_.shell.menus.ChosenFavoriteIndex;
    if (i < 1 || i > kFavoriteSlotCount) return;
    const std::string question =
        Text(app_, kSlotRemoveFavorite) + "\r\n'" + app_.lists.FavoriteFolders[static_cast<std::size_t>(i)] + "'";
    if (ShowMessage(app_.core.services, "Info", question, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    DeleteFavoriteFolder(app_, i);
}

void MediaExplorerCtl::ChooseFavorite() {
    // An old choice left here would be taken again after a menu closed without one.
    app_.shell.menus.ChosenFavoriteFolder.clear();
    PopFavoriteMenu();
    const std::string folder = app_.shell.menus.ChosenFavoriteFolder;
    if (folder.empty()) return;
    if (!SetFolder(folder)) {
        ShowMessage(app_.core.services, "Info", Text(app_, kSlotPathNotFound) + "\r\n'" + folder + "'",
                    MsgIcon::Information);
    }
}

// --- the grid ---------------------------------------------------------------------------------

void MediaExplorerCtl::SelectRow(int row) {
    // rowCount is 1 for an empty list, so row 0 can be selected then too.
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex at = model_->index(row, 0);
    Flex_Media->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MediaExplorerCtl::EnterCell() {
    if (enterCellBusy_) return;
    enterCellBusy_ = true;
    const std::string path = SelectedPath();
    LabelPerc->setText(path.empty() ? QString() : Q(path));
    enterCellBusy_ = false;
}

// Empty for no current cell and for the blank row, which the callers take as no file.
std::string MediaExplorerCtl::SelectedPath() const {
    const QModelIndex at = Flex_Media->currentIndex();
    if (!at.isValid()) return {};
    const auto r = static_cast<std::size_t>(at.row());
    return r < model_->rows().size() ? model_->rows()[r].path : std::string();
}

void MediaExplorerCtl::FOCAL() { Flex_Media->setFocus(); }

void MediaExplorerCtl::FindNext() {
    const QModelIndex at = Flex_Media->currentIndex();
    // The search is given the current row as its start; with none, the row count stands in, a
    // value no row has.
    const std::size_t start = at.isValid() ? static_cast<std::size_t>(at.row()) : model_->rows().size();
    if (const auto hit = FindInExplorerRows(model_->rows(), titoloRic->text().toStdString(), start, true)) {
        SelectRow(static_cast<int>(*hit));
        Flex_Media->scrollTo(model_->index(static_cast<int>(*hit), 0), QAbstractItemView::PositionAtTop);
    }
    EnterCell();
    Flex_Media->setFocus();
}

void MediaExplorerCtl::Search() { FindNext(); }

void MediaExplorerCtl::SCROLL_FLEX(int rotation) {
    if (rotation == 0) return;
    ScrollControl(Flex_Media, rotation > 0 ? kScrollLineUp : kScrollLineDown, kWheelLines);
}

void MediaExplorerCtl::FontClicked(int index) {
    QFont f = Flex_Media->font();
    const int pt = f.pointSize();
    // The limit is tested before the step of 2 points, so a size already at the limit stays.
    if (index == 0 && pt > kMinFontPt) f.setPointSize(pt - 2);
    if (index == 1 && pt < kMaxFontPt) f.setPointSize(pt + 2);
    Flex_Media->setFont(f);
    Flex_Media->setFocus();
}

// --- the actions on the selected file ------------------------------------------------------------

void MediaExplorerCtl::PlayExplorerFile(const std::string& path) {
    if (path.empty()) return;  // the blank row is no file
    PlayFileByType(app_, path);
}

void MediaExplorerCtl::BookExplorerFile() {
    const std::string path = SelectedPath();
    if (path.empty()) return;
    // PrenotaSong is passed no path, so the song has to be in ExplorerSong before the call.
    app_.play.ExplorerSong = ExplorerSongFromPath(path);
    PrenotaSong(app_, true);
}

void MediaExplorerCtl::InserisciInF10Media() {
    const std::string path = SelectedPath();
    // Counts UTF-16 units and not bytes; the empty path of the blank row ends here too.
    if (QString::fromStdString(path).size() < 4) return;
    // The grid is refilled only when it shows the quick list; the list it
    // shows stays the one it is.
    if (AddToQuickList(app_, path) && app_.lists.CurrentSongList == kQuickList) aggiornaF10(app_);
}

void MediaExplorerCtl::Import() {
    const std::string path = SelectedPath();
    if (path.empty()) return;
    if (ShowMessage(app_.core.services, Text(app_, kSlotInfo), Text(app_, kSlotImport), MsgIcon::Question,
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    app_.lists.explorer.hooks.ShowImportDialog(path);
    // The window is enabled and shown again once the dialog call returns.
    QWidget* w = window();
    w->setEnabled(true);
    w->show();
}

void MediaExplorerCtl::Discard() { app_.shell.commands.Run("PopPerformanceView"); }

// --- showing and hiding ----------------------------------------------------------------------

void MediaExplorerCtl::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The steps touch the main window's table, which is being applied now:
    // they run just after, unless the view command ran them already.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Shown sets MediaExplorerVisible itself, so a queued call that comes after it does
            // nothing.
            if (isVisible() && !app_.shell.view.MediaExplorerVisible) Shown();
        },
        Qt::QueuedConnection);
}

void MediaExplorerCtl::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // The panel itself hidden (not the window around it).
    if (isHidden()) app_.shell.view.MediaExplorerVisible = false;
}

// Fewer than 2 rows counts as nothing listed. The first time, the saved index is tried, and a
// missing, damaged or too short one falls back to listing folder_; later showings list straight
// away. A grid with more rows is kept as it was.
void MediaExplorerCtl::Shown() {
    app_.shell.view.MediaExplorerVisible = true;
    if (host.arrangeMainWindow) host.arrangeMainWindow();
    Frame2->hide();
    Frame1->show();
    Flex_Media->setColumnWidth(0, kNameColumnWidth);
    Check_ScanSubDir->setChecked(false);
    if (model_->rows().size() < 2) {
        if (ShownBefore) {
            RefreshExplorerList(0);
        } else {
            RefreshExplorerList(3);
            if (model_->rows().size() < 2) RefreshExplorerList(0);
        }
        SelectRow(0);
    }
    ShownBefore = true;
    auto& timers = app_.core.services.timers;
    if (timers) {
        // An earlier focus timer still waiting is replaced, so one is pending at most.
        if (focusTimer_) timers->Stop(focusTimer_);
        focusTimer_ = timers->Start(kFocusDelayMs, false, [this] {
            focusTimer_ = 0;
            FOCAL();
        });
    }
}

// --- keys -------------------------------------------------------------------------------------

bool MediaExplorerCtl::GridKey(QKeyEvent* e) {
    const platform::KeyCode k = platform::ForwardedKeyPress(*e);
    if (!k.vk) return false;
    bool used = false;
    if (k.vk == platform::vk::Return) {
        PlayExplorerFile(SelectedPath());
        used = true;
    } else if (k.vk == platform::vk::Space) {
        BookExplorerFile();
        Flex_Media->setFocus();
        used = true;
    } else if (k.shift == 0 && ((k.vk >= '0' && k.vk <= '9') || (k.vk >= 'A' && k.vk <= 'Z'))) {
        const QModelIndex at = Flex_Media->currentIndex();
        const std::size_t start = at.isValid() ? static_cast<std::size_t>(at.row()) : model_->rows().size();
        const std::string typed(1, static_cast<char>(k.vk));
        if (const auto hit = FindInExplorerRows(model_->rows(), typed, start, false)) {
            SelectRow(static_cast<int>(*hit));
            Flex_Media->scrollTo(model_->index(static_cast<int>(*hit), 0), QAbstractItemView::PositionAtTop);
            EnterCell();
            Flex_Media->setFocus();
        }
        // The key counts as used without a hit too, which keeps the table's own keyboard search
        // from running.
        used = true;
    }
    const bool ctrlAlt = k.shift == (platform::kCtrlBit | platform::kAltBit);
    // Pressing a modifier alone is not forwarded; Ctrl and Alt with a further key go to the host's
    // shortcuts, and the grid swallows them even when no handler is set.
    if (ctrlAlt && k.vk != platform::vk::Shift && k.vk != platform::vk::Control && k.vk != platform::vk::Alt) {
        if (host.shortcutKey) host.shortcutKey(k.vk, k.shift);
        used = true;
    }
    return used;
}

// Sees the events of the panel's children before they do; returning true ends the event here. F3
// and Backspace work from whichever child has the focus, while the remaining keys are handled for
// the grid. Inside the search box Backspace keeps its usual work, which the focus flag decides.
bool MediaExplorerCtl::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn && watched == titoloRic) {
        searchBoxHasFocus_ = true;
        titoloRic->setStyleSheet("color: white; background: black");
    } else if (e->type() == QEvent::FocusOut && watched == titoloRic) {
        searchBoxHasFocus_ = false;
        titoloRic->setStyleSheet("color: white; background: rgb(128, 128, 128)");
    } else if (e->type() == QEvent::Wheel && watched == Flex_Media->viewport()) {
        const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
        SCROLL_FLEX(dy);
        // Swallowed, or the table would scroll a second time by its own rule.
        return true;
    } else if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
            FindNext();
            return true;
        }
        if (key->key() == Qt::Key_Backspace && !searchBoxHasFocus_) {
            titoloRic->setFocus();
            // Selecting the old text lets the next typed character replace it; the selection is
            // cut to the text's length.
            titoloRic->setSelection(0, std::min<int>(kSearchSelect, static_cast<int>(titoloRic->text().size())));
            return true;
        }
        if (watched == Flex_Media) return GridKey(key);
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace zv
