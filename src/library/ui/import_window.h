#pragma once
// DataBaseF, the database window's companion: its import frame FrameImport
// (what to import, into which song list, copied or moved where, which MIDI
// channels muted) and its orphan frame FrameOrfani (songs whose file is
// gone). An opener shows one of the two. The import itself runs on a worker
// (ImportJob); this window hands it the request and shows what it reports.

#include "library/import/import_job.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;

namespace zv {
struct App;
struct LanguageState;
struct SongListsState;
}  // namespace zv

namespace zv::db {
class DataBaseW;
}

namespace zv::library {

struct OrphanRow;
class ImportPanel;

// ---- Pure parts of the window ------------------------------------------------------

// The entries of cmbImportList for a group (0-3): "F1 - 1 " + name ... for
// group 0 (nine entries, never list 10), "Shift+F1 - 11 " ..., "Ctrl+F1 - 21 "
// ..., "Shift+Ctrl+F1 - 31 " ...; nothing for another group.
std::vector<std::string> ImportListEntries(int group, const SongListsState& lists);
// The entry to select for a stored target list: (target - 1) mod 10, or the
// first entry when group 0 has no such position (a stored 10, 20, 30, 40).
int ImportListEntryFor(int group, int targetList);
// The group a stored target list opens with: (target - 1) / 10, target below
// 1 counting as 1.
int ImportListGroupFor(int targetList);
// The ticked mute boxes (index 0 = channel 1) as "2,10", "" for none.
std::string MuteChannelList(const std::array<bool, 16>& ticked);
// The open dialog's filter as the window sets it: fourteen "caption|patterns"
// pairs joined by "|", ending with "|".
std::string ImportDialogFilterText(const LanguageState& lang);

// openCommonDialog's reading of the NUL-joined text: element 0 the folder
// (or the one full path), then the file names. Names that are not plain
// (a separator, "." or "..", empty) are left out, each with a reasoned line
// "<folder>/<name>*  - <reason>".
struct ImportPaths {
    std::vector<std::string> list;      // ImportPathList
    int count = 0;                      // the files to import
    std::vector<std::string> refused;   // lines for the invalid list
};
ImportPaths SplitImportPaths(const std::string& totfiles);

// ---- The window --------------------------------------------------------------------

class DataBaseF : public QDialog, public IImportUi {
    Q_OBJECT
public:
    // dbw: the loaded database window (none when the main window opens the
    // import on its own).
    DataBaseF(App& app, db::DataBaseW* dbw, QWidget* parent = nullptr);
    ~DataBaseF() override;

    // The load handler (steps 1-12).
    void Load();
    // The openers: the import frame or the orphan frame shown, the window
    // sized to it.
    void ShowImportFrame();
    void ShowOrphanFrame();

    // Fills ImportPathList from the NUL-joined text, or from the open dialog
    // when it is empty; the number of files (0 when nothing was chosen).
    int openCommonDialog(const std::string& totfiles);
    const std::vector<std::string>& ImportPathList() const { return paths_; }

    // Import frame handlers.
    void ADD_Click();
    void CopyIn_Click();
    void AndDel_Click();
    void muteCh_Click(int index);
    void LsCtrl_Click();
    void LsSh_Click();
    void CmdImport_Click();
    void CMDSTOP_Click();
    void CommandClose_Click();
    // The target song list of the combo's entry.
    int TargetList() const;
    int ImportListGroupBase() const { return groupBase_; }
    // The import options written back from the boxes (step D).
    void StoreImportOptions();

    // Orphan frame handlers.
    void CMDChekOrph_Click();
    void ComErase_Click();
    void CmdNewPerc_Click();
    void cmdShow_Click();
    void CmdexpRid_Click();
    void Command1_Click();
    bool OrphanScanRunning() const { return scanThread_.joinable() && !scanDone_; }
    const std::string& OrphanIdList() const { return orphanIds_; }

    // A named control (nullptr when there is none).
    QWidget* Control(const std::string& name) const;
    QFrame* FrameImport() const { return frameImport_; }
    QFrame* FrameOrfani() const { return frameOrfani_; }

    bool RunInProgress() const { return running_; }
    // The run's reports (IImportUi), on the UI thread.
    void ShowImportProgress(const ImportProgress& progress) override;
    bool AskOverwrite(const std::string& target) override;
    void ImportFinished(const ImportReport& report) override;
    // The request the boxes make now.
    ImportRequest BuildRequest() const;
    // The progress bar's maximum and value.
    void RunProgress(int value, int maximum);
    // Lines refused by openCommonDialog, shown in the next run's invalid list.
    const std::vector<std::string>& RefusedPaths() const { return refused_; }
    // The database window's import panel that opened the window (its
    // folders and pattern are read at Import).
    QPointer<ImportPanel> panel;
    // Whether the window was opened for a folder import.
    bool importingFolders = false;
    // Opened for a YouTube item (the main window's import).
    bool externalItem = false;

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildImportFrame();
    void BuildOrphanFrame();
    void ApplyCaptions();
    void FillImportListCombo(int group);
    void SelectImportListGroup();
    void SetRunning(bool on);
    void OrphanScanEnded();
    void LayoutOrphans();

    App& app_;
    QPointer<db::DataBaseW> dbw_;
    std::map<std::string, QWidget*> controls_;
    QFrame *frameImport_ = nullptr, *frameOrfani_ = nullptr;
    QComboBox* cmbImportList_ = nullptr;
    QCheckBox *lsSh_ = nullptr, *lsCtrl_ = nullptr, *checkNomeTitolo_ = nullptr, *checkCheck_ = nullptr;
    QCheckBox *checkDuplicato_ = nullptr, *checkFolderInt_ = nullptr, *copyIn_ = nullptr, *andDel_ = nullptr;
    std::array<QCheckBox*, 16> muteCh_{};
    QLabel *labelCopyPath_ = nullptr, *labelCH_ = nullptr, *labelTotalSongs_ = nullptr, *label5_ = nullptr;
    QProgressBar *progressImport_ = nullptr, *progressOrphans_ = nullptr;
    QListView* listOrph_ = nullptr;
    QStringListModel* orphModel_ = nullptr;
    bool controlsLoading_ = false;
    int groupBase_ = 0;
    std::vector<std::string> paths_;
    std::vector<std::string> refused_;
    bool running_ = false;
    // The orphan scan's worker and what it found.
    std::jthread scanThread_;
    std::atomic<bool> scanStop_{false};
    bool scanDone_ = true;
    std::vector<OrphanRow> orphanFiles_;
    std::string orphanIds_;
    int orphanCount_ = 0;
    int shownRows_ = 0;
    bool orphanViewMaximised_ = false;
};

}  // namespace zv::library
