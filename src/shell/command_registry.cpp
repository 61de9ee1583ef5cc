/*
 * Keeps commands in a map by name and runs them by lookup. Both register methods store the same
 * function type, so a single Run serves them all. RunItem tries the full item name first, then the
 * array's base name with the index, and both routes end in the Run that takes CommandArgs, where
 * the observer is told.
 */
#include "shell/command_registry.h"

#include <charconv>

namespace zv {

void CommandRegistry::Register(const std::string& name, CommandFn fn) {
    // An empty function is ignored and leaves an earlier command in place.
    if (fn) commands_[name] = std::move(fn);
}

void CommandRegistry::RegisterPlain(const std::string& name, std::function<void()> fn) {
    if (!fn) return;
    commands_[name] = [fn = std::move(fn)](const CommandArgs&) { fn(); };
}

void CommandRegistry::Unregister(const std::string& name) { commands_.erase(name); }

bool CommandRegistry::Has(const std::string& name) const { return commands_.count(name) != 0; }

bool CommandRegistry::Run(const std::string& name, const CommandArgs& args) {
    auto it = commands_.find(name);
    if (it == commands_.end()) return false;
    if (observer_) observer_(name, args);
    // A copy: the command may replace or remove itself while it runs.
    CommandFn fn = it->second;
    fn(args);
    return true;
}

bool CommandRegistry::Run(const std::string& name, std::initializer_list<int> ints) {
    return Run(name, CommandArgs{std::vector<int>(ints), {}});
}

bool CommandRegistry::RunItem(const std::string& itemName) {
    if (Has(itemName)) return Run(itemName);
    auto [base, index] = SplitArrayName(itemName);
    if (index < 0) return false;
    return Run(base, {index});
}

std::vector<std::string> CommandRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(commands_.size());
    // The map iterates in key order, so the names come out sorted.
    for (const auto& [name, fn] : commands_) names.push_back(name);
    return names;
}

void CommandRegistry::SetObserver(std::function<void(const std::string&, const CommandArgs&)> observer) {
    observer_ = std::move(observer);
}

std::pair<std::string, int> SplitArrayName(const std::string& itemName) {
    const auto open = itemName.find('(');
    // The shortest accepted form is "A(0)": open is 1 and the size 4, leaving one character
    // between the parentheses.
    if (open == std::string::npos || open == 0 || itemName.size() < open + 3 || itemName.back() != ')')
        return {itemName, -1};
    int index = -1;
    const char* first = itemName.data() + open + 1;
    const char* last = itemName.data() + itemName.size() - 1;
    auto [ptr, ec] = std::from_chars(first, last, index);
    // The number must fill the parentheses: "A(3x)" stops at the x and "A(-1)" is negative, so
    // both return whole with -1.
    if (ec != std::errc() || ptr != last || index < 0) return {itemName, -1};
    return {itemName.substr(0, open), index};
}

}  // namespace zv
