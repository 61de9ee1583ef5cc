// The four working views: what each leaves shown and hidden after every
// other, their flags, messages and check marks; docking to the client area;
// the resize handler's re-dock; the callers (quick icons, the on-line button).

#include "core/core_state.h"
#include "shell/views.h"
#include "shell/window_size.h"
#include "tests/shell/shell_fakes.h"
#include "tests/support/fake_window_frame.h"
#include "tests/support/recording_commands.h"

#include <gtest/gtest.h>

#include <optional>

namespace zv {
namespace view_modes_test {

// Runs the view commands by name through the shell's command table and checks what they leave in
// the control table, the view flags, the menu's check marks and the status message. Focus and
// window visibility go through the rig's view object, so no real window is needed. The recorder
// keeps two lists: observed holds the commands that ran, calls those that reached a handler set up
// with Record(). The rig registers the commands before it starts observing them. What a view
// leaves behind affects the next one, so the tests mostly build a new rig for each case and clear
// observed before the step they check.
struct ViewRig : test::ShellRig {
    test::RecordingCommands rec;
    ViewRig() {
        RegisterViewCommands(s(), view, {});
        rec.Observe(app.shell.commands);
    }
    // A false result from the command table fails the test, but ASSERT leaves only this helper:
    // the test body goes on after it.
    void Run(const std::string& name) { ASSERT_TRUE(app.shell.commands.Run(name)); }
    bool Shown(const char* name) { return c(name).visible; }
};

// What a view leaves; nullopt: not touched (keeps what was there).
struct Expect {
    const char* command;
    const char* docked;  // the panel docked at the bottom, "" none
    std::optional<bool> edit, explorer, catalogue, dj, mixer, list;
    bool editFlag;
    // Empty for PopExplorer alone, whose command leaves the flag as it was; the check then expects
    // the true that the test set beforehand.
    std::optional<bool> explorerFlag;
    // The number of the message the view shows; the rig's texts are T and the number, so 238 is
    // expected as the caption T238.
    int slot;
};

const Expect kViews[4] = {
    {"PopPerformanceView", "", false, false, false, false, std::nullopt, std::nullopt, false, false, 238},
    {"PopEditView", "EditControl", true, false, false, false, false, std::nullopt, true, false, 239},
    {"PopExplorer", "MediaExplorer", false, true, false, false, false, std::nullopt, false, std::nullopt, 240},
    // Songs on-line also hides the editor, the explorer and the DJ decks.
    {"popCatalogue", "ctrCatalogue", false, false, true, false, false, false, false, false, 687},
};

TEST(ViewModes, EverySwitchBetweenTheFourViews) {
    for (const Expect& from : kViews) {
        for (const Expect& to : kViews) {
            SCOPED_TRACE(std::string(from.command) + " -> " + to.command);
            ViewRig r;
            r.Run(from.command);
            // What the other commands show in between: the frames, the DJ decks,
            // the explorer's own flag.
            r.c("FrameMixer").visible = true;
            r.c("FrameList").visible = true;
            r.c("W_DJ").visible = true;
            r.s().view().DjPanelVisible = true;
            // Raised for every pair, so the views that have to lower the flag must really do it,
            // and a flag that was false all along cannot pass for one.
            r.s().view().MediaExplorerVisible = true;
            // A copy of the whole table, taken after the frames are raised and before the second
            // command runs. Controls the target view does not touch are compared with it.
            const auto before = r.s().controls().all();
            // Drops the first view's name, so that the list at the end holds only what the second
            // command caused.
            r.rec.observed.clear();
            r.Tick(3000);  // the previous message has gone
            // The old message must be gone first, or its label would pass for the new view's
            // message.
            ASSERT_FALSE(r.Shown("LabelSave"));

            r.Run(to.command);
            auto check = [&](const char* name, std::optional<bool> want) {
                // For PopEditView the list frame has no wanted value, so it must still be visible
                // as in the copy; for popCatalogue it is false, so it must have been hidden.
                EXPECT_EQ(r.Shown(name), want ? *want : before.at(name).visible) << name;
            };
            check("EditControl", to.edit);
            check("MediaExplorer", to.explorer);
            check("ctrCatalogue", to.catalogue);
            check("W_DJ", to.dj);
            check("FrameMixer", to.mixer);
            check("FrameList", to.list);
            EXPECT_EQ(r.s().view().EditViewVisible, to.editFlag);
            EXPECT_EQ(r.s().view().MediaExplorerVisible, to.explorerFlag ? *to.explorerFlag : true);
            EXPECT_FALSE(r.s().view().DjPanelVisible);
            EXPECT_EQ(r.s().view().CatalogueVisible, std::string(to.command) == "popCatalogue");
            EXPECT_TRUE(r.Shown("LabelSave"));
            EXPECT_EQ(r.c("LabelSave").caption, "T" + std::to_string(to.slot));
            // The four items behave as one group: exactly the item of the view just run is
            // checked, also when a view is run twice in a row.
            for (const char* item : kViewItems)
                EXPECT_EQ(r.s().menuItem(item).checked, std::string(item) == to.command) << item;
            // One entry only: a view must close the others itself, without running their commands,
            // which would also bring up their messages.
            EXPECT_EQ(r.rec.observed, std::vector<std::string>{to.command});
        }
    }
}

TEST(ViewModes, TheProgramStartsInPerformance) {
    ViewRig r;
    for (const char* item : kViewItems)
        EXPECT_EQ(r.s().menuItem(item).checked, std::string(item) == "PopPerformanceView") << item;
}

TEST(ViewModes, PerformanceGivesThePictureTheClientHeightAndTheFocusToPicture1) {
    ViewRig r;
    r.s().SetWindowSize(1280, 800, 1280);
    r.Run("PopPerformanceView");
    // The height follows the size set just above, so that size has to be in place before the
    // command runs.
    EXPECT_EQ(r.c("ImageCDG").height, 800);
    EXPECT_EQ(r.view.focused, std::vector<std::string>{"Picture1"});

    // The same command on a window that is not visible must not ask for the focus at all.
    ViewRig hidden;
    hidden.view.windowVisible = false;
    hidden.Run("PopPerformanceView");
    EXPECT_TRUE(hidden.view.focused.empty());
}

TEST(ViewModes, TheSameViewAgainDocksAnewAndShowsItsMessageAgain) {
    for (const char* command : {"PopEditView", "PopExplorer", "popCatalogue"}) {
        SCOPED_TRACE(command);
        ViewRig r;
        const char* panel = std::string(command) == "PopEditView"    ? "EditControl"
                            : std::string(command) == "PopExplorer" ? "MediaExplorer"
                                                                     : "ctrCatalogue";
        r.Run(command);
        r.Tick(3000);
        ASSERT_FALSE(r.Shown("LabelSave"));
        r.s().SetWindowSize(1280, 800, 1280);  // no resize handler in between
        r.Run(command);
        EXPECT_TRUE(r.Shown("LabelSave"));
        // Top plus height is the panel's lower edge, so this holds whatever height the panel has,
        // as long as it ends at the bottom of the 800 high area.
        EXPECT_EQ(r.c(panel).top + r.c(panel).height, 800);
        EXPECT_EQ(r.c(panel).width, 1280);
    }
}

TEST(ViewModes, PanelsDockToTheClientArea) {
    struct Case {
        const char* what;
        double W, H;
        bool windowMode1;  // sized by the command on a framed window instead
    } cases[] = {{"1024 x 600", 1024, 600, false}, {"1280 x 800", 1280, 800, false},
                 {"mode 1 with a frame", 1016, 568, true}};
    for (const Case& k : cases) {
        for (const char* command : {"PopEditView", "PopExplorer", "popCatalogue"}) {
            SCOPED_TRACE(std::string(k.what) + " " + command);
            ViewRig r;
            test::FakeWindowFrame win{r.s()};
            WindowSizer sizer{r.s(), r.view, win, win};
            // Here the size comes from a window size command instead of a direct call. It runs
            // before the view command, and the panel must then fit the 1016 by 568 left inside the
            // frame, not the full 1024 by 600.
            if (k.windowMode1) {
                RegisterWindowSizeCommands(r.s(), sizer);
                win.immediate = true;
                r.Run("PopDim600");
            } else {
                r.s().SetWindowSize(k.W, k.H, k.W + 8);
            }
            r.Run(command);
            const char* panel = std::string(command) == "PopEditView"    ? "EditControl"
                                : std::string(command) == "PopExplorer" ? "MediaExplorer"
                                                                         : "ctrCatalogue";
            const Control& p = r.c(panel);
            EXPECT_EQ(p.left, 0);
            EXPECT_EQ(p.top + p.height, k.H);
            EXPECT_EQ(p.width, k.W);
            EXPECT_TRUE(p.visible);
        }
    }
}

TEST(ViewModes, PanelsKeepTheirHeightTheCatalogueTakes320) {
    ViewRig r;
    r.c("EditControl").height = 250;
    r.Run("PopEditView");
    EXPECT_EQ(r.c("EditControl").height, 250);
    // The panel's own height is kept and the top is worked out from it: 600 - 250 = 350. The
    // catalogue below gets a fixed height, so its top is 600 - 320 = 280.
    EXPECT_EQ(r.c("EditControl").top, 350);
    r.Run("popCatalogue");
    EXPECT_EQ(r.c("ctrCatalogue").height, 320);
    EXPECT_EQ(r.c("ctrCatalogue").top, 280);
}

TEST(ViewModes, AResizeRedocksTheOpenViewOnce) {
    struct Case {
        const char* command;
        const char* panel;
    } cases[] = {{"PopEditView", "EditControl"}, {"PopExplorer", "MediaExplorer"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        ViewRig r;
        r.Run(k.command);
        // The explorer panel raises its own flag when it shows.
        if (std::string(k.command) == "PopExplorer") r.s().view().MediaExplorerVisible = true;
        // Forgets the command that opened the view, so the entry checked below can only come from
        // the resize handler.
        r.rec.observed.clear();
        r.s().SetWindowSize(1280, 800, 1288);
        r.s().Form_Resize();
        // Form_Resize() docks again by running the open view's command, and it must do so once: a
        // second entry would mean that the resize was handled twice.
        EXPECT_EQ(r.rec.observed, std::vector<std::string>{k.command});
        EXPECT_EQ(r.c(k.panel).top + r.c(k.panel).height, 800);
        EXPECT_EQ(r.c(k.panel).width, 1280);
    }
    // Performance and Songs on-line have nothing docked to follow.
    for (const char* command : {"PopPerformanceView", "popCatalogue"}) {
        ViewRig r;
        r.Run(command);
        r.rec.observed.clear();
        r.s().Form_Resize();
        EXPECT_TRUE(r.rec.observed.empty()) << command;
    }
}

TEST(ViewModes, ChordBarTogglesAndTheDatabaseItemRunsApriDB) {
    ViewRig r;
    // The bar's first state is read and not assumed; two runs must bring it back to that state.
    const bool was = r.Shown("ChordFlex");
    r.Run("PopChdBar");
    EXPECT_NE(r.Shown("ChordFlex"), was);
    r.Run("PopChdBar");
    EXPECT_EQ(r.Shown("ChordFlex"), was);

    r.Run("PopVisDB");  // nothing registered yet: nothing happens
    // From here on ApriDB has a handler. The single entry checked below comes from the second run,
    // which shows that the first one was not kept and run later.
    r.rec.Record(r.app.shell.commands, {"ApriDB"});
    r.Run("PopVisDB");
    EXPECT_EQ(r.rec.calls, std::vector<std::string>{"ApriDB"});
}

TEST(ViewModes, QuickIconsAndTheOnlineButtonRunTheViews) {
    const std::map<int, std::string> icons = {{0, "PopPerformanceView"}, {1, "PopExplorer"},  {2, "popRimbeat"},
                                              {7, "ApriDB"},             {8, "PopEditView"},  {9, "CycleMelodyBarView"},
                                              {10, "PopPianoKey"}};
    // Goes through all of 0 to 11 so that the icons missing from the map, 3, 4, 5, 6 and 11, are
    // checked to run nothing.
    for (int i = 0; i < 12; ++i) {
        ViewRig r;
        // The three view commands come from the rig; the other four icon targets get recording
        // handlers here, so that a click on their icons can be observed.
        r.rec.Record(r.app.shell.commands, {"popRimbeat", "ApriDB", "CycleMelodyBarView", "PopPianoKey"});
        r.s().quickIco_Click(i);
        auto it = icons.find(i);
        EXPECT_EQ(r.rec.observed, it == icons.end() ? std::vector<std::string>{} : std::vector<std::string>{it->second})
            << i;
    }
    ViewRig r;
    EXPECT_FALSE(r.c("quickIco(4)").enabled);
    r.s().ButtonSongOnline_Click();
    r.s().ButtonSongOnline_Click();
    // The button toggles: the first click opens Songs on-line, and the second, finding it open,
    // goes back to Performance, not to whatever view came before.
    EXPECT_EQ(r.rec.observed, (std::vector<std::string>{"popCatalogue", "PopPerformanceView"}));
    EXPECT_TRUE(r.s().menuItem("PopPerformanceView").checked);
    EXPECT_FALSE(r.Shown("ctrCatalogue"));
}

}  // namespace view_modes_test
}  // namespace zv
