#include "shell/ui/browsew.h"

#include "core/app.h"
#include "core/core_state.h"
#include "shell/shell.h"

#include <QAction>
#include <QMenu>

namespace zv::shell {

namespace {

QAction* AddItem(QMenu* m, std::map<std::string, QAction*>& items, const std::string& name,
                 const QString& caption, bool checkable) {
    QAction* a = m->addAction(caption);
    a->setObjectName(QString::fromStdString(name));
    a->setCheckable(checkable);
    items[name] = a;
    return a;
}

}  // namespace

BrowseW::BrowseW(App& app, QObject* parent) : QObject(parent), app_(app) {
    setObjectName("BrowseW");
    for (const std::string& name : BrowseMenuNames()) {
        auto m = std::make_unique<QMenu>();
        m->setObjectName(QString::fromStdString(name));
        menus_[name] = std::move(m);
    }
    menus_["popMen"]->setTitle("MENUPOPUP");
    menus_["popFolder"]->setTitle("Folder");

    QMenu* men = menus_["popMen"].get();
    AddItem(men, items_, "Txt6", "No Karaoke", true);
    QMenu* dim = men->addMenu("PopDimensione");
    dim->setObjectName("PopDimensione");
    AddItem(dim, items_, "PopDim600", "Minimum window 1024x600", true);
    AddItem(dim, items_, "PopDimMax", "Maximum size", true);
    AddItem(dim, items_, "PopDimWin", "Windowed", true);
    AddItem(men, items_, "PopFullScreen", "FullScreen", false);
    AddItem(men, items_, "PopNormal", "Normal", false);

    QMenu* tools = menus_["PopStrumenti"].get();
    AddItem(tools, items_, "popSynthZSE", "Zavora Synth", false);
    AddItem(tools, items_, "PopSyncrotext", "Lyric synchronisation", false);
    QMenu* devices = tools->addMenu("MIDI device");
    devices->setObjectName("DeviceNoMenu");
    for (int d = 1; d <= 16; ++d)
        AddItem(devices, items_, ArrayName("DeviceNo", d), QString::number(d), true);

    QMenu* view = menus_["PopVisualizzazione"].get();
    AddItem(view, items_, "PopKarMon", "Karaoke Monitor  [Ctrl + K]", true);
    AddItem(view, items_, "PopMDBar", "Melody Bar [E]", true);
    AddItem(view, items_, "PopChdBar", "Chord Bar [C]", true);
    AddItem(view, items_, "PopChdBarMon", "Chord Bar Monitor [Shft+C]", true);
    AddItem(view, items_, "popSubtitle", "Subtitles", true);
    AddItem(view, items_, "popRimbeat", "Rimbeat [Ctrl + Alt + B]", true);
    AddItem(view, items_, "popWdjCtrl", "Zavora DJ control [Ctrl + Alt + J]", true);
    QMenu* sizes = view->addMenu("Karaoke monitor font");
    sizes->setObjectName("basekmnMenu");
    static const int pts[9] = {22, 26, 30, 34, 40, 46, 52, 60, 72};
    for (int i = 0; i < 9; ++i)
        AddItem(sizes, items_, ArrayName("basekmn", i), QString::number(pts[i]) + " pt.", true);
}

BrowseW::~BrowseW() = default;

QMenu* BrowseW::menu(const std::string& name) const {
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second.get();
}

QAction* BrowseW::item(const std::string& name) const {
    auto it = items_.find(name);
    return it == items_.end() ? nullptr : it->second;
}

bool& BrowseW::NO_RESIZE_RTN() { return app_.core.NO_RESIZE_RTN; }

void BrowseW::Sync(const std::map<std::string, MenuItemState>& states) {
    for (const auto& [name, st] : states) {
        if (QAction* a = item(name)) {
            if (a->isCheckable() && a->isChecked() != st.checked) a->setChecked(st.checked);
            if (a->isEnabled() != st.enabled) a->setEnabled(st.enabled);
        }
    }
}

}  // namespace zv::shell
