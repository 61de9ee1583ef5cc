#pragma once
// The openers of DataBaseF, the one import window: the database window's
// ADD (NormalImport) and import panel, ShowImportDialog for other windows,
// the main window's import of the loaded song, and the orphan check. At most
// one DataBaseF exists; this object owns it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class QWidget;

namespace zv {
struct App;
}

namespace zv::db {
class DataBaseW;
}

namespace zv::library {

class DataBaseF;
class ImportPanel;

class ImportWindows : public QObject {
    Q_OBJECT
public:
    // owner: the window the modal openings belong to (the main window);
    // loadedDatabaseWindow: the database window while it is loaded.
    ImportWindows(App& app, QWidget* owner, std::function<db::DataBaseW*()> loadedDatabaseWindow);
    ~ImportWindows() override;

    // The import window while it exists.
    DataBaseF* Window() const { return window_.data(); }

    // ADD of the database window and popDB7: the import frame, not modal,
    // its own ADD shown.
    void NormalImport();
    // The panel's Import: n folders (ADD hidden, not modal).
    void OpenFolderImport(ImportPanel& panel, int folders);
    // The panel's Import in file mode: the folder and names, NUL-joined.
    void OpenFileImport(ImportPanel& panel, const std::string& list);
    // Other windows' import of given paths: modal, ADD hidden. A text of 3
    // characters or fewer says "Select one song at least" instead.
    void ShowImportDialog(const std::string& paths);
    // The main window's import of the loaded song (or YouTube item): modal,
    // with ExternalImportPending set for a YouTube item until it closes.
    void ImportOneFile(const std::string& path, bool youtubeItem);
    // CommandOrph: the orphan frame, not modal, the database window disabled.
    void OpenOrphans();
    // The database window's unload: the import window closed (a run in
    // progress is stopped and its rows committed first).
    void Unload();

private:
    DataBaseF& Load(db::DataBaseW* dbw);

    App& app_;
    QPointer<QWidget> owner_;
    std::function<db::DataBaseW*()> loadedDatabaseWindow_;
    QPointer<DataBaseF> window_;
};

}  // namespace zv::library
