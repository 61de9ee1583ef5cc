// DataBaseF's Import and Stop: the request taken from the window's boxes,
// the run on its worker, and what the window shows while it runs and at its
// end.

#include "library/ui/import_window.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "database/ui/database_window.h"
#include "library/import/import_job.h"
#include "library/import/import_state.h"
#include "database/grid_controller.h"
#include "library/ui/import_list_box.h"
#include "library/ui/import_panel.h"
#include "songlists/songlists_state.h"
#include "songsettings/songsettings_state.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>

namespace zv::library {

namespace {
constexpr int kUiFilesNotImported = 1322;  // "Files not imported: "
}  // namespace

ImportRequest DataBaseF::BuildRequest() const {
    ImportRequest r;
    if (externalItem) {
        r.kind = ImportKind::YouTube;
        r.item.reference = paths_.empty() ? std::string() : paths_[0];
        r.item.title = app_.songset.SongTitle;
        r.item.artist = app_.songset.SongInterpreter;
        r.item.author = app_.songset.SongAuthor;
        r.item.key = app_.songset.SongKey;
    } else if (importingFolders) {
        r.kind = ImportKind::Folders;
        if (panel) {
            r.folders = panel->SelectedFolders();
            r.pattern = panel->Pattern();
            r.groove = panel->Groove();
        }
    } else {
        r.kind = ImportKind::Files;
        r.paths = paths_;
        if (panel) r.groove = panel->Groove();
    }
    r.targetList = TargetList();
    r.copyTo = copyIn_->isChecked();
    r.moveFiles = andDel_->isChecked();
    const std::string folder = labelCopyPath_->text().toStdString();
    r.copyFolder = folder == "-" ? std::string() : folder;
    r.nameAsTitle = checkNomeTitolo_->isChecked();
    r.singerFromFolder = checkFolderInt_->isChecked();
    r.quickCheck = checkCheck_->isChecked();
    r.skipExisting = checkDuplicato_->isChecked();
    r.muteList = labelCH_->text().toStdString();
    return r;
}

void DataBaseF::CmdImport_Click() {
    if (running_) return;
    if (!externalItem && !importingFolders) {
        // A file import with nothing chosen does nothing.
        bool ok = false;
        const int n = labelTotalSongs_->text().toInt(&ok);
        if (!ok || n <= 0) return;
    }
    app_.imp.ImportingFolders = importingFolders;
    SetRunning(true);
    if (!StartImport(app_, BuildRequest(), *this)) SetRunning(false);
}

void DataBaseF::CMDSTOP_Click() {
    if (running_) RequestImportStop(app_);
}

void DataBaseF::SetRunning(bool on) {
    running_ = on;
    // During a run only the stop button works; the database window waits.
    for (QObject* o : frameImport_->children())
        if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(!on);
    if (QWidget* stop = Control("CMDSTOP")) stop->setEnabled(true);
    if (dbw_) {
        if (on) dbw_->mousePause();
        else dbw_->mouseReady();
        dbw_->LockDatabaseWindow(on);
    }
    if (on) {
        progressImport_->setMaximum(1);
        progressImport_->setValue(0);
    }
}

void DataBaseF::ShowImportProgress(const ImportProgress& p) {
    if (dbw_) dbw_->LabelInfoWait(p.path);
    RunProgress(p.value, p.maximum);
}

bool DataBaseF::AskOverwrite(const std::string& target) {
    return ShowMessage(app_.core.services, Ui(app_.core.lang, 126), OverwriteQuestion(app_.core.lang, target),
                       MsgIcon::None, MsgButtons::YesNo) == MsgAnswer::Yes;
}

void DataBaseF::ImportFinished(const ImportReport& report) {
    const bool refusedBefore = !refused_.empty();
    ImportReport shown = report;
    // Names refused when the paths were handed over count as invalid files.
    if (refusedBefore && report.end != ImportEnd::CopyFolderUnavailable && report.end != ImportEnd::LibraryUnavailable) {
        std::string lines;
        for (const std::string& l : refused_) lines += l + "\r\n";
        shown.invalidLog = lines + shown.invalidLog;
    }
    SetRunning(false);
    if (dbw_) dbw_->controller().RefreshList();
    const bool ran = report.end == ImportEnd::Completed || report.end == ImportEnd::Stopped ||
                     report.end == ImportEnd::CommitFailed;
    if (ran) StoreImportOptions();
    if (report.kind == ImportKind::YouTube && report.imported > 0) app_.lists.SongListNeedsReload = true;
    // Each box runs its own event loop, in which the window can be closed
    // and deleted (the database window unloads, another opener replaces
    // it): nothing of this object is touched after a box once it is gone.
    App& app = app_;
    const QPointer<DataBaseF> self(this);
    for (const ImportMessage& m : ImportEndMessages(shown, app.core.lang)) {
        const int lines = ListLineCount(m.text);
        if (m.fileList && lines > kImportListBoxLines)
            ShowImportListBox(self.data(), m.title, Ui(app.core.lang, kUiFilesNotImported) + std::to_string(lines),
                              m.text, m.icon);
        else
            ShowMessage(app.core.services, m.title, m.text, m.icon);
        if (!self) return;
    }
    // A completed run closes the window; a stopped or failed one leaves it
    // open for another try.
    if (report.end == ImportEnd::Completed) close();
}

}  // namespace zv::library
