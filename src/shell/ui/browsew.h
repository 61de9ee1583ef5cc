#pragma once
// The hidden menu form BrowseW: it owns the pop-up menus the main window
// shows, by their names, and the items whose check and enabled states the
// main window and the sequencer set. The items' handlers come with the menu
// form's own commands; until then a chosen item is only reported.

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QAction;
class QMenu;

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

    // Shows the states the shell keeps.
    void Sync(const std::map<std::string, MenuItemState>& states);

private:
    App& app_;
    std::map<std::string, std::unique_ptr<QMenu>> menus_;
    std::map<std::string, QMenu*> submenus_;
    std::map<std::string, QAction*> items_;
};

}  // namespace shell
}  // namespace zv
