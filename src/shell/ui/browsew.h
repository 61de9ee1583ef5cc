#pragma once
// The hidden menu form BrowseW: it owns the pop-up menus the main window
// shows, by their names, and the items whose check and enabled states the
// main window and the sequencer set. An item's Click is the registry's
// command of the item's name; a menu's opening logic is the command of the
// menu's name, run before it shows. Items carry no shortcuts: keys go
// through the shortcut dispatcher only.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QPoint;

namespace zv {

struct App;
struct MenuItemState;  // shell/shell_state.h

namespace shell {

class BrowseW : public QObject {
    Q_OBJECT
public:
    explicit BrowseW(App& app, QObject* parent = nullptr);
    ~BrowseW() override;

    // A top-level menu or a submenu by name (popMen, popFolder, PopFile, ...);
    // nullptr for another name.
    QMenu* menu(const std::string& name) const;
    // An item of the menu table by name; nullptr for another name.
    QAction* item(const std::string& name) const;

    // While set, the main window's resize handler does nothing (it lives in
    // the core state so engine code can set it too).
    bool& NO_RESIZE_RTN();

    // Shows the states the shell keeps. An item is enabled when its state
    // says so and, for an item waiting on an unbuilt owner, once that owner
    // registered its command.
    void Sync(const std::map<std::string, MenuItemState>& states);

    // Pops a menu modally and answers the chosen item's name ("" none). The
    // item's command is then the caller's to run, so it runs once.
    // defaultItem: the item drawn as the default for this opening ("" none).
    std::string Exec(const std::string& menu, const QPoint& globalPos, const std::string& defaultItem = {});

    // The form's key-down: the key goes to the shortcut dispatcher without
    // modifiers, whatever is held.
    void Form_KeyDown(int key, int shift);
    // The dispatcher's entry, set by the wiring.
    std::function<void(int key, int shift)> handleShortcutKey;

private:
    bool Enabled(const std::string& name, bool wanted) const;
    void Opening(const std::string& menu);

    App& app_;
    bool inExec_ = false;
    std::map<std::string, std::string> waitsFor_;
    std::map<std::string, std::unique_ptr<QMenu>> menus_;
    std::map<std::string, QMenu*> submenus_;
    std::map<std::string, QAction*> items_;
};

}  // namespace shell
}  // namespace zv
