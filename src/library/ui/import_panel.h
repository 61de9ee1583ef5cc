#pragma once
// Frame1, the database window's import panel: a place box, a folder tree and
// the matching files of the chosen folder, fourteen type boxes that make the
// file pattern, the groove switch, the sub-folder scan with its stop,
// select-all, the desktop and documents shortcuts and the widening button.
// Its Import hands the chosen files or folders to the import window. Built
// into every database window at its load; the scan runs on a worker.

#include <QObject>
#include <QPointer>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QTreeView;
class QWidget;

namespace zv {
struct App;
}

namespace zv::db {
class DataBaseW;
}

namespace zv::library {

class ImportWindows;

inline constexpr int kTypeBoxCount = 14;
// The type boxes' captions, in box order.
extern const std::array<const char*, kTypeBoxCount> kTypeBoxCaptions;

// The pattern of the ticked boxes in box order ("*.mid;*.kar;..."), or
// "NONSELNIENT" (which matches nothing) when none is ticked.
std::string TypePattern(const std::array<bool, kTypeBoxCount>& ticked);
// The extensions of a pattern, lower case, without "*.": what File1 lists.
std::vector<std::string> PatternExtensions(const std::string& pattern);

// The places Drive1 offers: the root, the home folder, and the mounted
// volumes under /media, /run/media and /mnt (one level below a user folder
// there too), in that order.
std::vector<std::string> ImportPlaces(const std::string& home);

class ImportPanel : public QObject {
    Q_OBJECT
public:
    ImportPanel(App& app, db::DataBaseW& window, ImportWindows& windows);
    ~ImportPanel() override;

    // The panel of a loaded window (nullptr when there is none).
    static ImportPanel* Of(db::DataBaseW& window);

    // Algorithm A: the type pattern rebuilt from the boxes.
    void Check_TipoFile_Click(int index);
    const std::string& Pattern() const { return pattern_; }
    // Check_Groove is ticked: MIDI and audio files import as grooves.
    bool Groove() const;
    // Algorithm B.
    void Check_Groove_Click();
    // Algorithm C: the sub-folder scan on (the button down) or off.
    void Check_ScanSubDir_Click();
    void CMDSTOPScan_Click();
    bool Scanning() const { return scanning_; }
    // Algorithm D.
    void CmdImport_Click();
    void CmdSelAllFile_Click();
    void CmdDesktop_Click();
    void CmdDocuments_Click();
    // Algorithm E.
    void CmdexpRid_Click();
    // A place chosen in Drive1.
    void Drive1_Change(int index);
    // The folder tree's folder; File1 lists its matching files.
    void SetDir1(const std::string& folder);
    const std::string& Dir1() const { return dir_; }
    // The database window's ADD and CommandOrph.
    void ADD_Click();
    void CommandOrph_Click();

    // File1's names and FolderList's folders as shown, and the selected ones.
    std::vector<std::string> File1Names() const;
    std::vector<std::string> FolderListEntries() const;
    bool FolderListShown() const;
    std::vector<std::string> SelectedFolders() const;
    std::vector<std::string> SelectedFiles() const;
    void SelectFiles(const std::vector<int>& rows);
    void SelectFolders(const std::vector<int>& rows);

    QWidget* Control(const std::string& name) const;

private:
    void Build();
    void RefreshFile1();
    void SetScanControlsEnabled(bool enabled);
    void ScanEnded(std::vector<std::string> folders, bool stopped);

    App& app_;
    QPointer<db::DataBaseW> window_;
    ImportWindows& windows_;
    QFrame* frame_ = nullptr;
    std::array<QCheckBox*, kTypeBoxCount> types_{};
    QCheckBox* groove_ = nullptr;
    QPushButton* scanSubDir_ = nullptr;
    QComboBox* drive1_ = nullptr;
    QTreeView* dir1_ = nullptr;
    QFileSystemModel* dirModel_ = nullptr;
    QListView* file1_ = nullptr;
    QListView* folderList_ = nullptr;
    QStringListModel* fileModel_ = nullptr;
    QStringListModel* folderModel_ = nullptr;
    QLabel* labelWarning_ = nullptr;
    std::string pattern_;
    std::string dir_;
    bool explorerWidened_ = false;
    bool scanning_ = false;
    std::jthread scan_;
    std::atomic<bool> stopScan_{false};
};

}  // namespace zv::library
