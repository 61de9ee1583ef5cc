#pragma once
// The song-list manager's logic: the forty lists' names, stop and melody
// flags and sort orders, and the four group names, as the window edits them.
// Nothing is stored until a save, which writes the table rows in one
// transaction and the group names to the options file.

#include <array>
#include <string>
#include <string_view>

namespace zv {

struct App;
struct Settings;
struct SongListsState;

inline constexpr int kManagedLists = 40;
inline constexpr int kListOrderItems = 13;  // "As in Options" and the twelve order texts
inline constexpr std::size_t kListNameMax = 255;

struct ManagerRow {
    std::string name;
    bool stop = false;
    bool melody = false;
    int order = 0;  // the order item's index, 0 to 12
    bool operator==(const ManagerRow&) const = default;
};

struct ManagerForm {
    std::array<ManagerRow, kManagedLists> rows{};  // row r edits list r + 1
    std::array<std::string, 4> groups{};           // normal, Shift, Ctrl, Shift+Ctrl
};

// The order items after "As in Options" (index 1 to 12).
const std::array<const char*, kListOrderItems>& ListOrderItems();

// What the window shows when it opens. A stored order above 12 shows item 0.
ManagerForm LoadManagerForm(const SongListsState& lists, const Settings& opt);

// A list name as stored: without blanks around it, at most 255 characters.
std::string CleanListName(std::string_view name);
// A group name as stored in the options file, whose items are quoted:
// commas become "-", double quotes go.
std::string CleanGroupName(std::string_view name);

enum class GroupColumn { Stop, Melody, Order };
// Clears one column of group g (0-3): its ten stop or melody boxes, or its
// ten order boxes back to item 0.
void ResetGroupColumn(ManagerForm& form, int group, GroupColumn column);

// Stores the form: the lists' entries and the SongList rows (all forty or
// none), then the group names and the options file. Returns the failure's
// text, empty on success; on a failure nothing in memory changes.
std::string SaveManagerForm(App& app, const ManagerForm& form);

}  // namespace zv
