#pragma once
// The commands of the menus, the keys, the quick icons and the buttons, by
// name. Each command's owner registers it (the wiring registers the commands
// of the layers above the shell), so the key dispatcher and the menus run a
// command without knowing where it lives. A menu item's Click is the command
// of the item's own name; an item of an array ("DeviceNo(3)") runs its
// array's command with the index as the first number.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zv {

struct CommandArgs {
    std::vector<int> ints;
    std::string text;
    bool operator==(const CommandArgs&) const = default;
};

using CommandFn = std::function<void(const CommandArgs&)>;

class CommandRegistry {
public:
    // Replaces an earlier command of the same name.
    void Register(const std::string& name, CommandFn fn);
    // A command that takes no arguments.
    void RegisterPlain(const std::string& name, std::function<void()> fn);
    void Unregister(const std::string& name);
    bool Has(const std::string& name) const;
    // Runs the command; false when nothing is registered under the name.
    bool Run(const std::string& name, const CommandArgs& args = {});
    bool Run(const std::string& name, std::initializer_list<int> ints);
    // Runs the Click of a menu item by its name, array elements included.
    bool RunItem(const std::string& itemName);
    std::vector<std::string> Names() const;
    // Sees every command that runs (name and arguments), before it runs.
    void SetObserver(std::function<void(const std::string&, const CommandArgs&)> observer);

private:
    std::map<std::string, CommandFn> commands_;
    std::function<void(const std::string&, const CommandArgs&)> observer_;
};

// "DeviceNo(3)" → ("DeviceNo", 3); a plain name → (name, -1).
std::pair<std::string, int> SplitArrayName(const std::string& itemName);

}  // namespace zv
