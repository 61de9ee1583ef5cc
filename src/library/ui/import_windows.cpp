/*
 * Opens the import and orphan window for the callers that need it and keeps at most one alive. An
 * opener gets a fresh window from Load, sets the mode flags that BuildRequest reads later, shows
 * the right frame and fills the count label. The panel and orphan openers then return with the
 * window still open, while ShowImportDialog and ImportOneFile block in exec() and delete the
 * window afterwards.
 */
#include "library/ui/import_windows.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/ui/database_window.h"
#include "library/ui/import_panel.h"
#include "library/ui/import_window.h"

#include <QLabel>

namespace zv::library {

namespace {
constexpr int kUiInfo = 128, kUiSelectOne = 156;
}

ImportWindows::ImportWindows(App& app, QWidget* owner, std::function<db::DataBaseW*()> loadedDatabaseWindow)
    : QObject(owner), app_(app), owner_(owner), loadedDatabaseWindow_(std::move(loadedDatabaseWindow)) {
    setObjectName("ImportWindows");
}

// The window is created without a Qt parent, so it has to be deleted here; deleting null does
// nothing.
ImportWindows::~ImportWindows() { delete window_.data(); }

DataBaseF& ImportWindows::Load(db::DataBaseW* dbw) {
    // One window at a time: a second opener takes the one there is over.
    if (window_) {
        // Closing first sends the close event to DataBaseF's closeEvent, which deletion alone
        // would not do.
        window_->close();
        delete window_.data();
    }
    // A window of its own: the orphan check disables the database window,
    // which must not disable this one with it.
    auto* f = new DataBaseF(app_, dbw, nullptr);
    window_ = f;
    f->Load();
    return *f;
}

void ImportWindows::NormalImport() {
    DataBaseF& f = Load(loadedDatabaseWindow_());
    f.importingFolders = false;
    f.ShowImportFrame();
    f.Control("ADD")->show();
    f.show();
    f.raise();
}

void ImportWindows::OpenFolderImport(ImportPanel& panel, int folders) {
    DataBaseF& f = Load(loadedDatabaseWindow_());
    f.importingFolders = true;
    // BuildRequest reads folders, pattern and groove from the panel only when Import is clicked,
    // so later changes on the panel still count.
    f.panel = &panel;
    f.ShowImportFrame();
    // Text such as "3 Folder/s" would not parse as a number, but CmdImport_Click skips its count
    // check for folder imports.
    if (auto* l = qobject_cast<QLabel*>(f.Control("LabelTotalSongs")))
        l->setText(QString::number(folders) + " Folder/s");
    f.Control("ADD")->hide();
    f.show();
    f.raise();
}

void ImportWindows::OpenFileImport(ImportPanel& panel, const std::string& list) {
    DataBaseF& f = Load(loadedDatabaseWindow_());
    f.importingFolders = false;
    f.panel = &panel;
    f.ShowImportFrame();
    const int n = f.openCommonDialog(list);
    // CmdImport_Click parses this label: at 0 the Import button does nothing.
    if (auto* l = qobject_cast<QLabel*>(f.Control("LabelTotalSongs"))) l->setText(QString::number(n));
    f.Control("ADD")->hide();
    f.show();
    f.raise();
}

void ImportWindows::ShowImportDialog(const std::string& paths) {
    // Three characters or fewer, such as a bare "C:\", get the message instead of a window.
    if (paths.size() <= 3) {
        ShowMessage(app_.core.services, Ui(app_.core.lang, kUiInfo), Ui(app_.core.lang, kUiSelectOne),
                    MsgIcon::Information);
        return;
    }
    DataBaseF& f = Load(loadedDatabaseWindow_());
    // These paths are files: a folder import chosen earlier on the panel
    // does not carry over.
    f.importingFolders = false;
    f.Control("ADD")->hide();
    f.ShowImportFrame();
    const int n = f.openCommonDialog(paths);
    if (auto* l = qobject_cast<QLabel*>(f.Control("LabelTotalSongs"))) l->setText(QString::number(n));
    // exec() runs an event loop in which Unload or another opener can delete the window, so f may
    // dangle afterwards; the guard prevents a second delete.
    QPointer<DataBaseF> guard(&f);
    f.exec();
    if (guard) delete guard.data();
}

void ImportWindows::ImportOneFile(const std::string& path, bool youtubeItem) {
    DataBaseF& f = Load(loadedDatabaseWindow_());
    f.importingFolders = false;
    // When set, BuildRequest makes a YouTube request with the first path as its reference and
    // takes title, artist, author and key from the current song settings.
    f.externalItem = youtubeItem;
    f.Control("ADD")->hide();
    f.ShowImportFrame();
    const int n = f.openCommonDialog(path);
    if (auto* l = qobject_cast<QLabel*>(f.Control("LabelTotalSongs"))) l->setText(QString::number(n));
    QPointer<DataBaseF> guard(&f);
    f.exec();
    if (guard) delete guard.data();
}

void ImportWindows::OpenOrphans() {
    db::DataBaseW* dbw = loadedDatabaseWindow_();
    // Unlike the import openers, this one cannot work without a loaded database window.
    if (!dbw) return;
    dbw->ComboVisual_Click(0);                                            // 1
    dbw->Cmd_resetSel_Click();
    DataBaseF& f = Load(dbw);                                             // 3
    f.ShowOrphanFrame();
    // With 250 rows the label starts as "0 / 250".
    if (auto* l = qobject_cast<QLabel*>(f.Control("Label5")))             // 4
        l->setText(QString("0 / %1").arg(dbw->RowIds().size()));
    dbw->setEnabled(false);                                               // 2: the window, not its dialogs
    f.setEnabled(true);
    f.show();
    f.raise();
}

void ImportWindows::Unload() {
    if (!window_) return;
    window_->close();
    delete window_.data();
}

}  // namespace zv::library
