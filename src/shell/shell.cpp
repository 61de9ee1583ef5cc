/*
 * Drives the main window from start-up to exit: it runs named start-up steps, answers clicks, keys
 * and timers, and shuts the program down. Handlers change the controls held by name in c_ and the
 * shared state in st_, which lives in the App, and reach the grid, menus and pointer through the
 * interfaces given to the constructor. Song actions go through st_.hooks and menu actions by name
 * through st_.commands. Load has to come before the first Activate, which may open a command-line
 * file with the audio and outputs Load set up. Much of the work is wrapped in Step, so one failure
 * leaves the rest running.
 */
#include "shell/shell.h"
#include "mixer/mixer_state.h"

#include "mixer/master.h"
#include "mixer/reverb_chorus.h"
#include "shell/menu_table.h"
#include "shell/menu_form.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/lock_files.h"
#include "core/options.h"
#include "core/startup.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "database/db_options_file.h"
#include "database/view_options.h"
#include "karaoke/clone_rule.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "karaoke/over_video.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/audio_startup.h"
#include "media/media_state.h"
#include "media/video/video_engine.h"
#include "media/video/video_songs.h"
#include "platform/atomic_file.h"
#include "platform/audio/audio_player.h"
#include "media/transport_controls_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/command_line.h"
#include "shell/shell_state.h"
#include "shell/shortcuts.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "songlists/songlists_state.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace zv {

namespace {

const char* const kCrLf = "\r\n";

}  // namespace

// Percent-encodes the bytes of the reference, leaving only letters, digits and "-._~" as they are,
// so a reference cannot add query parameters of its own: "a b&c" becomes "a%20b%26c".
std::string YoutubeWatchUrl(const std::string& reference) {
    const QByteArray value =
        QByteArray(reference.data(), static_cast<qsizetype>(reference.size())).toPercentEncoding();
    return std::string("https://") + kYoutubeHost + "/watch?v=" + value.toStdString();
}

const std::vector<std::string>& BrowseMenuNames() {
    // Built once, on the first call, and returned by reference from then on.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        // A submenu row whose menu is its own name is the root of a menu; popFolder is taken as
        // well although it does not meet that test, because Command8_Click pops it up on its own.
        for (const MenuItemDef& d : MenuTable())
            if (d.submenu && (d.menu == d.name || d.name == "popFolder")) n.push_back(d.name);
        return n;
    }();
    return names;
}

// Gives each named command item its enabled and visible flags from the menu table. If a name
// stands in more than one row, the rows share one entry and the last row's flags win.
std::map<std::string, MenuItemState> DesignMenuItems() {
    std::map<std::string, MenuItemState> m;
    for (const MenuItemDef& d : MenuTable()) {
        // Submenu rows are containers and nameless rows cannot be looked up, so neither gets a
        // state.
        if (d.submenu || d.name.empty()) continue;
        MenuItemState& st = m[d.name];
        st.enabled = d.enabled;
        st.visible = d.visible;
    }
    return m;
}

// Keeps references to everything passed in, so those objects must outlive the shell. The design
// state of controls and menu items is in place before Load runs, whose steps only adjust it.
Shell::Shell(App& app, IShellCalls& calls, IMainView& view, IGrid& grid, IMenuPresenter& menus,
             IPointer& pointer)
    : app_(app), calls_(calls), view_(view), grid_(grid), menus_(menus), pointer_(pointer),
      st_(app.shell), c_(DesignControls()) {
    st_.menuItems = DesignMenuItems();
    RegisterWindow("BrowseW");
}

// The timer callbacks capture this, so a timer left running would tick into a destroyed object.
// After RunShutdown the ids are already 0.
Shell::~Shell() {
    if (auto& t = app_.core.services.timers) {
        t->Stop(timerKey_);
        t->Stop(timerGestures_);
        t->Stop(timerNotify_);
    }
}

void Shell::SetWindowSize(double W, double H, double outerWidthPx) {
    W_ = W;
    H_ = H;
    // Kept in pixels because ImageIndicator_MouseMove compares it with the cursor; size() converts
    // it to twips for the layout.
    OWpx_ = outerWidthPx;
}

LayoutSize Shell::size() const { return ClampedSize(W_, H_, OWpx_ * kTwipsPerPixel); }

// Runs one action under the guard of RunGuardedStep, with the name to identify it. The wrapper
// holds fn by reference, so the step must not be kept beyond this call.
void Shell::Step(const char* name, const std::function<void()>& fn) {
    RunGuardedStep(app_, NamedStep{name, [&fn](App&) { fn(); }});
}

// Keeps the registry free of duplicates and in order of first registration, so several start-up
// steps can name the same window.
void Shell::RegisterWindow(const std::string& name) {
    auto& reg = st_.WindowRegistry;
    if (std::find(reg.begin(), reg.end(), name) == reg.end()) reg.push_back(name);
}

// --- start-up ------------------------------------------------------------------

std::vector<NamedStep> Shell::LoadSteps(const std::vector<std::string>& args) {
    // These are references to objects inside app_, so the lambdas that capture them stay valid
    // after this method returns. A local value captured by reference would dangle, since the steps
    // run later, in Load.
    Settings& o = app_.core.opt;
    const LanguageState& lang = app_.core.lang;
    std::vector<NamedStep> s;
    // Adapts a callable without parameters to the App& signature of NamedStep and appends it; the
    // order of the calls below is the order in which the steps run.
    auto add = [&s](const char* name, std::function<void()> fn) {
        s.push_back({name, [fn = std::move(fn)](App&) { fn(); }});
    };
    // Each statement of the later steps on its own, so one failing call
    // leaves the others of its step running.
    auto each = [this](const char* name, std::initializer_list<std::function<void()>> fns) {
        // Runs the functions at once, under Step, when the enclosing step is run and not while the
        // list is being built.
        for (const auto& fn : fns) Step(name, fn);
    };
    // The last splash text is kept in a member, so that a later step can move the progress on
    // without changing the words. Step 17 does this: after step 10 it shows 50 with "Sizing
    // Windows".
    std::string* splashText = &splashText_;
    auto splash = [this, splashText](int progress, const std::string& text) {
        *splashText = text;
        calls_.SplashStep(progress, text);
    };

    add("1 window hook", [this] {
        calls_.HookRemoteMessages();
        st_.MainFormLoaded = true;
    });
    // Has to come before the steps that read the options: they look at the settings when they run,
    // so a reset made here already shapes the fonts, layout and levels of this same start. The
    // arguments are captured by value because the step outlives the call that lists it.
    add("2 safe mode", [this, args, &lang] {
        if (!SafeModeRequested(args, app_.core.services.keys.get())) return;
        const std::string crlf = kCrLf;
        ShowMessage(app_.core.services, Ui(lang, 128), Ui(lang, 450), MsgIcon::Information);
        // Set before the second question, so safe mode stays on for this run whether the performer
        // keeps the settings or not.
        st_.SafeMode = true;
        if (app_.media.Amp3dj) app_.media.Amp3dj->SetRealTimeProcessing(false);
        const MsgAnswer keep = ShowMessage(app_.core.services, Ui(lang, 101), Ui(lang, 551),
                                           MsgIcon::None, MsgButtons::YesNo);
        // Yes keeps the stored settings. Every other answer goes on to the reset, and the backup
        // below is written before the defaults replace anything.
        if (keep == MsgAnswer::Yes) return;
        // One generation of the settings the performer is about to lose.
        const auto folder = app_.core.paths.ProgramFolder;
        if (auto old = platform::ReadFileBytes(folder / kOptionsFileName))
            platform::WriteFileAtomic(folder / kSafeModeBackupName, *old);
        zv::SetDefaultOptions(app_);
        RegisterWindow("DataBaseW");
        // The database window's view settings go back to theirs as well,
        // with no database name of their own: the date-based one.
        zv::DBOpzioniDefault(app_, {});
        // The main options and the database window's options are stored by separate calls, and
        // both were reset above.
        zv::SaveOptions(app_);
        zv::DBSalvaOpzioni(app_);
    });
    add("3 captions", [this] { view_.ApplyMainCaptions(); });
    add("4 transparency", [splash] { splash(30, "Check Trasparency"); });
    add("5 fonts", [this] {
        view_.ApplyMainFont();
        ApplyMainFonts(c_);
    });
    // The menu form is loaded by its first use, after the captions and fonts.
    // The list names are those the menu form's load read from the library
    // (AddSongListName, run when BrowseW was made).
    add("5 menu form", [this] {
        const auto& names = app_.lists.SongListNames;
        LoadMenuForm(app_, std::vector<std::string>(names.begin(), names.end()));
    });
    // The menu's check mark is derived from the stored display style; only style 4 ticks this
    // item.
    add("6 no-karaoke item", [this, &o] { menuItem("Txt6").checked = o.LyricDisplayStyle == 4; });
    add("7 main layout", [this] { calls_.ApplyMainLayout(); });
    add("8 clock", [this, &o] { c_.at("LabelWatch").visible = o.ShowClock; });
    add("9 second track", [this, &o] {
        c_.at("Slider2ndTrk").value = o.AudioMasterVolume2;
        c_.at("ImageLogo").visible = true;
    });
    add("10 sizing", [splash] {
        splash(35, "Sizing Windows");
        splash(45, "Sizing Windows");
    });
    add("11 song grid", [this] { calls_.RecreateSongGrid(); });
    add("12 channel parameters", [this] {
        // Resetting the channels is optional: with no function registered in the hook the step
        // does nothing.
        if (st_.hooks.ResetChannelParameters) st_.hooks.ResetChannelParameters();
    });
    add("13 database check", [this, &lang] {
        RegisterWindow("DataBaseW");
        if (app_.core.paths.ProgramFolder.empty()) return;  // no program folder, no library
        // A first start (no library folder, or an empty one) gets an empty
        // library; a library lost from a folder that holds other files is
        // reported and the performer chooses one.
        zv::OpenLibraryAtStartup(app_);
        const std::filesystem::path library = zv::percDATABASE(app_);
        // With an error code exists() does not throw; a path that cannot be examined gives false
        // and is then handled like a missing library.
        std::error_code ec;
        if (std::filesystem::exists(library, ec)) return;
        ShowMessage(app_.core.services, Ui(lang, 126), Ui(lang, 194), MsgIcon::Critical);
        // The performer picks a library. Its copy runs on a worker; the load
        // waits for it (windows paint, input is held back) so that step 28
        // binds what it made.
        if (st_.commands.Run("cambiaDB"))
            while (app_.db.songDb.busy() && app_.core.services.wait) BlockingWait(app_.core.services, 20, false);
        // Nothing usable chosen: the program goes on with an empty library.
        if (!std::filesystem::exists(library, ec))
            zv::CreateEmptyLibrary(library, zv::DefaultSongListNames(lang));
    });
    add("14 pictures", [this] { view_.ApplyStartPictures(); });
    add("15 mix preset", [this, &o] { st_.hooks.SelectMixPreset(o.MixPresetIndex); });
    add("16 microphone", [this] { c_.at("vbkMic").value = 0; });
    // Prepares the lyric display before any song is loaded: four rows, the same rows 0 to 3 that
    // RefreshMainBackground marks, all cleared. The splash gets its previous text back, so only
    // the progress changes.
    add("17 lyric lines", [this, splash] {
        splash(50, splashText_);
        RegisterWindow("HandleMidi");
        app_.song.handleMidi.MIDIFile1->ResetFlag = true;
        app_.song.lyric.KarRowCount = 4;
        zv::ClearLyricLines(app_.song);
    });
    add("18 compressor", [this, &o] { c_.at("CheckComp").value = o.MidiComp ? 1 : 0; });
    add("19 lyric kinds", [this] {
        // Entry 0 is given -1 and the tick factor the neutral 1.0 before a song sets its own
        // values.
        app_.song.LyricEventKinds[0] = -1;
        app_.seq.TickFactor = 1.0;
    });
    add("20 song labels", [this, &lang] {
        c_.at("LabelSong1").caption = Ui(lang, 236);
        c_.at("LabelSong2").caption = Ui(lang, 237);
    });
    add("21 drum groups", [this] {
        for (auto& g : app_.seq.DrumGroupOn) g = 1;
        app_.core.derived.Mp3ExportQuality = 6;
    });
    // Channels are numbered from 1 to 16 in the arrays and in the control names alike, so element
    // 0 of the arrays is left alone.
    add("22 channels", [this, splash] {
        splash(55, "Check Upgrades");
        for (int ch = 1; ch <= 16; ++ch) {
            app_.seq.ChActive[ch] = 0;
            app_.seq.ChProgram[ch] = 254;
            c_.at(ArrayName("ChVol", ch)).caption = "0";
        }
    });
    add("24 audio engine", [this, splash] {
        splash(65, "Init AudioEngine");
        // Step 17 has registered this name already, and RegisterWindow ignores a repeat; the call
        // matters only if that step did not get so far.
        RegisterWindow("HandleMidi");
        ReloadMidiFileForm(app_);
        zv::InitAudioPlayers(app_);
    });
    add("25 graphics", [this, splash] {
        splash(70, "Init Graphics Engine");
        calls_.FillCoverCombo();
        zv::ListMidiOutDevices(app_.seq);
    });
    add("25 effect lists", [this] { FillEffectCombos(app_, c_); });
    add("25 key names", [this] { calls_.InitKeySignatureNames(); });
    // Ticks the menu item whose size equals the stored one, item 4 for a size of 40. A stored size
    // that is not in the table, such as 32, leaves all nine unticked.
    add("26 monitor font size", [this, &o] {
        static const int sizes[9] = {22, 26, 30, 34, 40, 46, 52, 60, 72};
        for (int i = 0; i < 9; ++i) menuItem(ArrayName("basekmn", i)).checked = sizes[i] == o.KarMonBaseFontSize;
    });
    add("27 list name", [this] { c_.at("LabelSongListName").caption = app_.lists.SongListNames[0]; });
    // Binds the library that step 13 found, let the performer choose or created, so it must stay
    // behind that step. Without a program folder there is no path to bind.
    add("28 database", [this] {
        if (!app_.core.paths.ProgramFolder.empty()) zv::BindDatabase(app_, zv::percDATABASE(app_));
    });
    add("29 synth", [each, splash] {
        // The built-in synthesizer starts only when the performer switches
        // it on in the options dialog.
        each("29 synth", {[splash] { splash(75, "Init Zavora Synth Engine"); },
                          [splash] { splash(75, "Init Zavora Synth Engine/Done"); }});
    });
    add("30 voice names", [this] {
        calls_.BuildVoiceNameTables();
        // The media explorer's favourite folders, registered by the wiring.
        st_.commands.Run("LoadFavoriteFolders");
    });
    add("31 video", [this, each, splash] {
        each("31 video", {[splash] { splash(-1, "Init Video"); },
                          [this] { zv::SetupVideoWindows(app_); },
                          [splash] { splash(-1, "Init Video OK"); }});
    });
    // Five independent jobs, each guarded by itself, so that a failing device load, for example,
    // does not keep the lock states or the songs menu from being filled.
    add("32 display and devices", [this, each] {
        each("32 display and devices",
             {[this] { ApplyLedTimerRate(); }, [this] { ApplyHighContrastLayout(); },
              [this] { zv::LoadChannelDevices(app_); }, [this] { zv::LoadLockStates(app_); },
              [this] { FillMoreSongsMenu(app_); }});
    });
    // Two settings must agree: the bar has to be wanted at start, and MelodyBarMON has to be 0 or
    // 2. Otherwise the control keeps its design visibility.
    add("33 melody bar", [this, each, &o] {
        each("33 melody bar", {[this, &o] {
                 if (!o.ShowMelodyBarAtStart) return;
                 if (o.MelodyBarMON == 0 || o.MelodyBarMON == 2) c_.at("MelodyBarPICALL").visible = true;
             }});
    });
    add("34 chord bar", [this, each, &o] {
        each("34 chord bar", {[this, &o] {
                 if (o.ShowChordGridAtStart) c_.at("ChordFlex").visible = true;
             }});
    });
    add("35 channel gain", [this, each, &o] {
        each("35 channel gain", {[this, &o] { c_.at("SliderCHGain").visible = o.ShowChannelGain; }});
    });
    add("36 midi outputs", [this, each, splash] {
        each("36 midi outputs",
             {[splash] { splash(-1, "OpenAll Midi"); }, [this] { zv::OpenMidiOutputs(app_); }});
    });
    add("37 reverb and chorus", [this, each, &o] {
        // The faders show the stored levels, and their handlers bring them
        // to the outputs now open.
        each("37 reverb and chorus",
             {[this, &o] {
                  c_.at("SoundFrev").value = o.SynthReverbLevel;
                  mixer::SoundFrev_Change(app_, o.SynthReverbLevel);
              },
              [this, &o] {
                  c_.at("SoundFCho").value = o.SynthChorusLevel;
                  mixer::SoundFCho_Change(app_, o.SynthChorusLevel);
              }});
    });
    add("38 safe mode text", [each, splash] {
        each("38 safe mode text", {[splash] { splash(-1, "Check safe mode"); }});
    });
    add("39 midi timers", [this, each, splash, &o] {
        each("39 midi timers", {[splash] { splash(80, "Init Midi Timers"); },
                                [this, &o] {
                                    if (o.ClockKind == 4) zv::CheckThreadTimer(app_);
                                }});
    });
    add("40 youtube", [each, splash] {
        each("40 youtube", {[splash] { splash(85, "Init YouTube api engine"); }});
    });
    // The label needs both Italian as the language and the helper program. The language is tested
    // first, so with any other language the program is not searched for at all.
    add("42 remote help", [this, each, &lang] {
        each("42 remote help", {[this, &lang] {
                 c_.at("LabelRemote").visible =
                     lang.LanguageCode == "IT" && !calls_.FindRemoteHelpProgram().empty();
             }});
    });
    return s;
}

// Runs the numbered steps in order, each under its own guard, and then those registered in
// mainWindowLoadSteps. Both stopLoad_ and ExitStarted are looked at after each step, because a
// step can wait and let a close request in.
void Shell::Load(const std::vector<std::string>& args) {
    stopLoad_ = false;
    for (const NamedStep& step : LoadSteps(args)) {
        RunGuardedStep(app_, step);
        // A close that came during a wait of the start-up has shut down: the
        // rest would reopen what the shut-down closed.
        if (stopLoad_ || st_.ExitStarted) break;
    }
    // Steps that later parts register into the load handler.
    if (!stopLoad_ && !st_.ExitStarted) RunGuardedSteps(app_, app_.core.hooks.mainWindowLoadSteps);
    Changed();
}

void Shell::RefreshCaption() { view_.RefreshCaption(); }

// --- activation and exit ---------------------------------------------------------

void Shell::Activate(const std::vector<std::string>& args) {
    auto& v = st_.view;
    Step("activate focus", [&] {
        // With neither view open the keyboard goes to Picture1, whose key handlers serve the
        // performance view. If both flags are set, the media explorer wins over the catalogue.
        if (!v.MediaExplorerVisible && !v.CatalogueVisible) {
            if (c_.at("Picture1").visible) view_.Focus("Picture1");
        } else if (v.MediaExplorerVisible) {
            c_.at("MediaExplorer").visible = true;
        } else {
            c_.at("ctrCatalogue").visible = true;
        }
    });
    Step("activate background", [&] { RefreshMainBackground(); });
    Step("activate lyrics", [&] { zv::ResetLyricLines(app_); });
    if (!st_.FirstActivationDone) {
        Step("command-line file", [&] {
            // The decision is made apart from its execution: DecideCommandLine is given the file
            // test as a function and returns only an action and a path, which the switch carries
            // out.
            const CommandLineDecision d = DecideCommandLine(args, IsRegularFile);
            switch (d.action) {
                // A song named on the command line opens as a song outside the database.
                case CommandLineAction::LoadAudio: zv::LoadAudio(app_, d.path); break;
                case CommandLineAction::LoadSong: zv::LoadSong(app_, d.path, /*loadOnly=*/false, false); break;
                case CommandLineAction::PlayYoutube: break;  // waits for the YouTube player
                case CommandLineAction::NotFound:
                    ShowStatusMessage(Ui(app_.core.lang, 149) + " -" + d.path);
                    break;
                case CommandLineAction::None: break;
            }
        });
    }
    Step("activate gestures", [&] {
        // The flag is tested so that repeated activations do not switch the timer on again.
        if (!st_.TimerGesturesEnabled) SetTimerGesturesEnabled(true);
    });
    Step("activate caption", [&] { RefreshCaption(); });
    // Set after the guarded steps, so a command-line file that failed to open is not tried again
    // at the next activation.
    st_.FirstActivationDone = true;
    Changed();
}

// The exit the performer asks for. Unless ExitWithoutConfirm is set, any answer but Yes keeps the
// program running. The first test avoids asking again when a shut-down is already under way.
void Shell::ExitPrg_Click() {
    if (st_.ExitStarted) return;
    if (!st_.view.ExitWithoutConfirm) {
        const auto& lang = app_.core.lang;
        if (ShowMessage(app_.core.services, Ui(lang, 128), Ui(lang, 330), MsgIcon::None,
                        MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
    }
    RunShutdown();
}

// A close of the window itself asks no question; RunShutdown takes care of a second request.
void Shell::CloseRequested() { RunShutdown(); }

void Shell::RunShutdown() {
    if (st_.ExitStarted) return;
    // Set before the first duty, so a close that arrives during the shut-down returns at once and
    // a start-up still in progress stops after its current step.
    st_.ExitStarted = true;
    // Every duty runs even when one before it failed: the notes must be
    // released and the log written whatever else went wrong.
    Step("exit mouse wheel", [&] { calls_.UnhookMouseWheel(); });
    Step("exit options", [&] { zv::SaveOptions(app_); });
    // The order matters from here: the clock stops before the notes are silenced, and the notes
    // are silenced while the MIDI devices are still open to receive it.
    Step("exit clock", [&] {
        if (app_.seq.ClockRunning.load()) zv::StopClock(app_.seq);
    });
    Step("exit notes", [&] { zv::SilenceAll(app_.seq); });
    Step("exit midi", [&] { zv::CloseMidiDevices(app_.seq); });
    Step("exit audio", [&] { zv::ShutdownAudio(app_); });
    Step("exit midi file", [&] { app_.song.handleMidi.MIDIFile1->Clear(); });
    Step("exit hooks", [&] { RunGuardedSteps(app_, app_.core.hooks.shutdownSteps); });
    Step("exit temporary files", [&] { zv::DeleteTempFiles(app_.core.paths); });
    if (auto& t = app_.core.services.timers) {
        t->Stop(timerKey_);
        t->Stop(timerGestures_);
        t->Stop(timerNotify_);
        // Zero means that no timer is held, which is what the tests in StartTimerKey and
        // TimerNotifyRunning rely on.
        timerKey_ = timerGestures_ = timerNotify_ = 0;
    }
    Step("unload", [&] { calls_.UnhookRemoteMessages(); });
    // Comes last, because the duties above still need the running application.
    Step("quit", [&] { calls_.QuitApplication(); });
}

// A two-way switch: from the large sizes to 1024 x 600, from there back to
// the large size chosen last. The size commands are the menus'.
void Shell::LabelMaximize_Click() {
    // Any mode other than 1 counts as large. MainWindowMaximized keeps which of the two large
    // sizes was in use, so the way back can tell them apart.
    if (app_.core.opt.WindowMode != 1) st_.commands.Run("PopDim600");
    else if (app_.core.derived.MainWindowMaximized) st_.commands.Run("PopDimMax");
    else st_.commands.Run("PopDimWin");
}

void Shell::Labelminimize_Click() { calls_.MinimizeMainWindow(); }

// --- layout ------------------------------------------------------------------------

void Shell::Dim_FINESTRE() {
    // The lyric strip over video holds the current line and two rows of the next.
    if (c_.has("PictureLogVid")) c_.at("PictureLogVid").height = MainVideoLyricStripHeight(app_);
    // The zv:: is needed: inside the class the plain name finds this method, which hides the free
    // function of the same name. The strip height is set first, so the layout sees the new value.
    zv::Dim_FINESTRE(c_, app_.core.opt, size());
    ClampSizes(c_);
}

// Places the lower panels, then applies the custom lyric font, and clamps last so that sizes
// changed by either are covered. The chord state in chord_ is shared with Move_barraAccordi.
void Shell::DIM_FIxedKarw() {
    zv::DIM_FIxedKarw(c_, app_.core.opt, size(), chord_);
    zv::ApplyCustomLyricFont(app_);
    ClampSizes(c_);
}

void Shell::Move_barraAccordi() {
    zv::Move_barraAccordi(c_, chord_, app_.core.opt, st_.view, size());
    ClampSizes(c_);
    Changed();
}

void Shell::Move_MelodySheet() {
    zv::Move_MelodySheet(c_, app_.core.opt, size(), 0 /* no melody sheet yet */);
    ClampSizes(c_);
    Changed();
}

// Lays out the whole window for a new size. The panels come first and the parts that depend on
// them, such as list width, chord bar and video, follow; every stage is a guarded step, so one
// failing stage does not stop the others.
void Shell::Form_Resize() {
    if (app_.core.NO_RESIZE_RTN) return;
    Settings& o = app_.core.opt;
    const LayoutSize s = size();
    // Painting is off while the panels move, so no half-finished layout is shown. The stages in
    // between are guarded, which lets the call reach the line that switches painting on again.
    view_.SetUpdatesEnabled(false);
    Step("resize splitter", [&] {
        st_.IndicatorLeft = 1;
        c_.at("ImageIndicator").left = 1;
    });
    Step("resize lyrics", [&] { zv::RedrawLyrics(app_); });
    Step("resize upper panels", [&] { Dim_FINESTRE(); });
    Step("resize bottom panels", [&] { DIM_FIxedKarw(); });
    Step("resize lyric lines", [&] { zv::ResetLyricLines(app_); });
    Step("resize labels", [&] { PlaceResizeLabels(c_, s); });
    Step("resize row 0", [&] { SetKarRowDirty(app_.song.lyric, 0, true); });
    ClampSizes(c_);
    Changed();
    view_.SetUpdatesEnabled(true);
    Step("resize score", [&] { Move_MelodySheet(); });
    // Has to follow the panel steps, since it divides the grid's new width by the column count and
    // rounds down: a width of 9050 with 3 columns gives 3016.
    Step("resize list width", [&] {
        // A column count of 0 would divide by zero; the width then stays.
        if (o.GridLayout == 1 && o.MainGridColumns > 0)
            o.SlistWidth = static_cast<int>(std::floor(c_.at("MSfilesGrid").width / o.MainGridColumns));
    });
    Step("resize chord bar", [&] { Move_barraAccordi(); });
    Step("resize video", [&] {
        if (o.VideoOnDirectX) zv::LayoutVideoWindow(app_, 1);
    });
    // The steps since the first call have changed the layout again, so the change is reported a
    // second time.
    Changed();
    // Last, the docked panel of Edit Mode or Media Explorer follows the new size.
    Step("resize views", [&] {
        if (st_.view.EditViewVisible) st_.commands.Run("PopEditView");
        if (st_.view.MediaExplorerVisible) st_.commands.Run("PopExplorer");
    });
}

// Chooses between the song's own picture and the default. The own picture needs image mode 0 or 2,
// a path whose file exists and no video in the background; if one of these is missing, an empty
// path is passed. While Logo2 is hidden nothing is done.
void Shell::RefreshMainBackground() {
    if (!c_.at("Logo2").visible) return;
    const Settings& o = app_.core.opt;
    const auto& v = st_.view;
    const bool own = (o.MediaImgMode == 0 || o.MediaImgMode == 2) && !v.SongMediaPath.empty() &&
                     zv::FileExists(app_.core, v.SongMediaPath) && !v.VideoBackgroundActive;
    if (own) {
        // ImageCrop is an index into the table of margins. A stored value outside it, negative or
        // equal to the size, gives a margin of 0 and does not read past the end.
        const auto& margins = app_.core.derived.ImageCropMargins;
        const int crop = o.ImageCrop >= 0 && o.ImageCrop < static_cast<int>(margins.size())
                             ? margins[static_cast<size_t>(o.ImageCrop)]
                             : 0;
        calls_.SetMainPicture(v.SongMediaPath, crop, c_.at("FrameMixer").visible ? 251 : 0);
    } else {
        calls_.SetMainPicture({}, 0, 0);
    }
    // The four lyric rows are marked for redrawing whichever picture was set.
    for (int row = 0; row < 4; ++row) SetKarRowDirty(app_.song.lyric, row, true);
}

void Shell::ApplyLedTimerRate() {
    const int ms = LedTimerInterval(app_.core.opt.Fps);
    // An interval of 0 or less is not passed on; the timer then keeps the rate it has.
    if (ms > 0) SetTimerLedInterval(app_, ms);
}

void Shell::ApplyHighContrastLayout() {
    zv::ApplyHighContrastLayout(c_, app_.core.opt);
    Changed();
}

// Drags the splitter handle with button 1 alone. This only moves the handle and stores its place;
// the panels follow in ImageIndicator_MouseUp, so the full layout is not run at each mouse move.
void Shell::ImageIndicator_MouseMove(int buttons, double cursorScreenX, double windowLeftPx) {
    if (buttons != 1) return;
    Control& handle = c_.at("ImageIndicator");
    // Centres the handle under the cursor: cursor 500, window left 100 and a handle 20 wide give
    // 390.
    const double x = std::floor(cursorScreenX - windowLeftPx - handle.width / 2);
    // Both limits are exclusive. In a window 1000 wide, 899 is accepted and 900 is not; outside
    // the range the handle stays at its last accepted place.
    if (0 < x && x < OWpx_ - 100) {
        handle.left = x;
        st_.IndicatorLeft = static_cast<int>(x);
        Changed();
    }
}

void Shell::ImageIndicator_MouseUp() { zv::LayoutMainPanels(app_); }

// Switches the mixer between its normal and its raised position and hands the keyboard back to
// Picture1.
void Shell::CmdFrameMixerMove_Click() {
    st_.MixerFrameRaised = !st_.MixerFrameRaised;
    Control& mixer = c_.at("FrameMixer");
    const double H = size().H;
    if (st_.MixerFrameRaised) {
        // The top moves up by 310 and the height grows by the same 310, so the lower edge stays
        // put: with H = 600 the frame runs from -310 with height 910 and still ends at 600.
        mixer.top = -310;
        mixer.height = H + 310;
    } else {
        mixer.top = 0;
        mixer.height = H;
    }
    // The line is measured in twips and the frame is not, hence the factor.
    c_.at("Line2").height = mixer.height * kTwipsPerPixel;
    Changed();
    Step("mixer focus", [&] { view_.Focus("Picture1"); });
}

void Shell::MelodyBarPICALL_Resize() {
    c_.at("LineMelody").height = c_.at("MelodyBarPICALL").height;
    Changed();
}

// A click on the free area closes the song list unless CheckLockList is 1, then refreshes chord
// bar, background and lyrics. The keyboard goes to Picture1 only when neither the explorer nor the
// catalogue is open.
void Shell::Form_Click() {
    const auto& v = st_.view;
    Step("click list", [&] {
        Control& list = c_.at("FrameList");
        if (list.visible && c_.at("CheckLockList").value != 1) list.visible = false;
    });
    Step("click chord bar", [&] { Move_barraAccordi(); });
    Step("click background", [&] { RefreshMainBackground(); });
    Step("click lyrics", [&] { zv::ResetLyricLines(app_); });
    Step("click focus", [&] {
        if (v.MediaExplorerVisible || v.CatalogueVisible) {
            if (v.MediaExplorerVisible) c_.at("MediaExplorer").visible = true;
            else c_.at("ctrCatalogue").visible = true;
        } else if (c_.at("Picture1").visible) {
            view_.Focus("Picture1");
        }
    });
    Changed();
}

void Shell::Form_GotFocus() { zv::ResetLyricLines(app_); }

// --- key polling -----------------------------------------------------------------------

void Shell::StartTimerKey() {
    auto& timers = app_.core.services.timers;
    // A non-zero id means the timer is already running; a second one would poll the keys twice and
    // leave the first id lost.
    if (!timers || timerKey_) return;
    timerKey_ = timers->Start(kTimerKeyMs, true, [this] { TimerKey_Tick(); });
}

// Moves the list by step rows from the top row and selects the new top row. With top row 40, step
// 20 and 50 rows, forward aims at 60 and clamps to 49. An empty grid gives -1 after that clamp,
// which the second limit raises to 0.
void Shell::PageSingleColumn(bool forward, int step, bool clampEnd) {
    int r;
    if (forward) {
        r = grid_.TopRow() + step;
        if (clampEnd) r = std::min(r, grid_.Rows() - 1);
        r = std::max(r, 0);
        grid_.SetTopRow(r);
        grid_.SetRow(r);
    } else {
        // Back stops at row 0: from 10 with step 20 it goes to 0. The row is selected before the
        // grid is scrolled, the reverse of the forward order.
        r = std::max(grid_.TopRow() - step, 0);
        grid_.SetRow(r);
        grid_.SetTopRow(r);
    }
}

// The periodic heartbeat of the window. It turns polled key states into single actions, starts a
// postponed song load, hands over at the end of a song and lets the JustStopped flag expire, in
// this order.
void Shell::TimerKey_Tick() {
    auto& keysSvc = app_.core.services.keys;
    // Without a key service each query returns a default KeyQuery, so the rest of the tick still
    // runs.
    auto query = [&](int vk) { return keysSvc ? keysSvc->QueryKey(vk) : platform::KeyQuery{}; };
    const Settings& o = app_.core.opt;
    auto& v = st_.view;
    const bool modal = app_.core.derived.ModalDialogOpen;

    Step("key poll", [&] {
        // Read once for the whole poll: with Alt in play, Tab belongs to window switching and must
        // not start a search.
        const bool altTouched = query(keys::Alt).touched();
        // While the subtitle panel's text box has the keyboard, the arrows,
        // Tab and Backspace edit its text and page no list.
        // So do the channel panel's program boxes, where digits are typed.
        const bool busy = v.SyncTypingActive || app_.mixer.SoundEditorOpen || app_.mixer.ChannelTextHasFocus || modal ||
                          app_.kar.subtitle.SubtitleTextHasFocus;
        if (!altTouched && !v.MediaExplorerVisible && !busy && !v.CatalogueVisible) {
            const bool tab = query(keys::Tab).touched();
            // TabReleased makes one search out of one press: it is cleared here and set again only
            // by a tick that finds Tab up, so a held key does not search on every tick.
            if (tab && st_.TabReleased) {
                st_.TabReleased = false;
                Step("tab search", [&] { st_.commands.Run("SearchCtl.Search", {1}); });
                Step("tab focus", [&] {
                    if (c_.at("FrameList").visible) view_.Focus("MSfilesGrid");
                });
            }
            if (!tab) st_.TabReleased = true;
            if (c_.at("FrameList").visible && o.GridLayout != 1) {
                // The Held flags do the same for the arrows: a page is turned on the first tick
                // that finds the key down, and the next one needs a tick in which the key is no
                // longer touched.
                const platform::KeyQuery left = query(keys::Left);
                if (left.down && !st_.LeftArrowHeld) {
                    st_.LeftArrowHeld = true;
                    Step("page back", [&] { PageSingleColumn(false, o.RowsSlist, true); });
                } else if (!left.touched()) {
                    st_.LeftArrowHeld = false;
                }
                const platform::KeyQuery right = query(keys::Right);
                if (right.down && !st_.RightArrowHeld) {
                    st_.RightArrowHeld = true;
                    // Forward moves one row less than back does: with RowsSlist at 20, forward
                    // goes from 0 to 19, while back goes from 38 to 18.
                    Step("page forward", [&] { PageSingleColumn(true, o.RowsSlist - 1, true); });
                } else if (!right.touched()) {
                    st_.RightArrowHeld = false;
                }
            }
        } else if (v.MediaExplorerVisible && !busy) {
            const bool tab = query(keys::Tab).touched();
            // Alt is tested again because this branch is also reached with Alt pressed, which the
            // first branch refuses.
            if (tab && !altTouched && st_.TabReleased) {
                st_.TabReleased = false;
                Step("explorer search", [&] { st_.commands.Run("MediaExplorerCtl.Search"); });
            }
            if (!tab) st_.TabReleased = true;
        } else if (v.CatalogueVisible && !busy) {
            if (query(keys::Back).down) st_.TabReleased = false;
        }
    });

    // A next-song load that came while the tick held TickLock runs now.
    Step("deferred next song", [&] { st_.hooks.RunDeferredLoadNext(); });

    // End-of-song hand-off: the flag is consumed only once no crossfade runs,
    // so an end that came during a mix is acted on by the first tick after it.
    if (!app_.seq.peers.IsMixing && app_.seq.SongEnded.exchange(false)) {
        // While lyrics are being synchronised, the end of the song only stops it. Loading the next
        // song would take away the one being worked on.
        if (v.SyncTypingActive) {
            Step("sync stop", [&] { st_.hooks.StopSong(); });
            Changed();
            return;
        }
        // Starts as false, so if the query fails the song is stopped and no next one is loaded.
        bool follows = false;
        Step("next song reserved", [&] { follows = !st_.hooks.NothingFollows(); });
        if (follows && !o.StopAtSongEnd) {
            Step("next song", [&] { st_.hooks.LoadNextInList(); });
        } else {
            Step("stop at end", [&] { st_.hooks.StopSong(); });
        }
    }

    if (app_.seq.peers.JustStopped) {
        ++st_.JustStoppedTicks;
        // The flag lives for a limited number of ticks: with a limit of 5 it would be cleared on
        // the sixth. The counter goes back to 0 for the next stop.
        if (st_.JustStoppedTicks > kJustStoppedTickLimit) {
            st_.JustStoppedTicks = 0;
            app_.seq.peers.JustStopped = false;
        }
    }
    Changed();
}

// The shift value is a sum of 1 for Shift, 2 for Ctrl and 4 for Alt. A modifier key is refused
// while it is itself the modifier held, so pressing Shift alone sends nothing, while M with 3
// (Shift and Ctrl) passes.
bool PassesToShortcutKeys(int keyCode, int shift) {
    if (keyCode <= 0) return false;  // a key without a code is not passed on
    switch (shift) {
        case 0: return true;
        case 1: return keyCode != keys::Shift;
        case 2: return keyCode != keys::Control;
        case 3: return keyCode != keys::Shift && keyCode != keys::Control;
        case 4: return keyCode != keys::Alt;
        case 6: return keyCode != keys::Shift && keyCode != keys::Control && keyCode != keys::Alt;
        default: return false;  // 5, 7
    }
}

// Translates a keypad button into a key for the dispatcher. An empty result, key code 0, means the
// button sends no key and TButton_MouseDown acts by itself. The toggles go only with buttons 3, 4
// and 5: button 4 with the list hidden and toggles 3 gives Add with Shift and Ctrl.
ShortcutKey KeypadShortcut(int index, bool listShown, bool mixing, int toggles) {
    switch (index) {
        case 0: return {keys::Escape, 0};
        case 1: return listShown && !mixing ? ShortcutKey{} : ShortcutKey{keys::Return, 0};
        case 2: return {keys::Space, 0};
        case 3: return {keys::M, toggles};
        case 4: return listShown ? ShortcutKey{keys::Insert, 0} : ShortcutKey{keys::Add, toggles};
        case 5: return listShown ? ShortcutKey{keys::Delete, 0} : ShortcutKey{keys::Subtract, toggles};
        case 6: return listShown ? ShortcutKey{} : ShortcutKey{keys::R, 0};
        case 7: return listShown ? ShortcutKey{} : ShortcutKey{keys::F, 0};
        default: return {};
    }
}

// The keys that pass (PassesToShortcutKeys) go to the key dispatcher.
void Shell::Form_KeyDown(int keyCode, int shift) {
    if (!PassesToShortcutKeys(keyCode, shift)) return;
    ShellShortcutHost host(*this, view_, menus_, pointer_);
    HandleShortcutKey(app_, host, keyCode, shift);
}

// Picture1 passes the keyboard on to the grid when the song list is shown and locked open; an open
// explorer or catalogue is made visible again.
void Shell::Picture1_GotFocus() {
    const auto& v = st_.view;
    Step("focus explorer", [&] {
        if (v.MediaExplorerVisible) c_.at("MediaExplorer").visible = true;
    });
    Step("focus catalogue", [&] {
        if (v.CatalogueVisible) c_.at("ctrCatalogue").visible = true;
    });
    Step("focus grid", [&] {
        if (c_.at("FrameList").visible && c_.at("CheckLockList").value == 1) view_.Focus("MSfilesGrid");
    });
    Changed();
}

// Talk-over is plain P in the performance view. With the list, a channel panel, the editor or
// another view open, the key is left to them.
bool Shell::TalkOverConditions(int keyCode, int shift) const {
    const auto& v = st_.view;
    return shift == 0 && keyCode == keys::P && !c_.at("FrameList").visible &&
           !app_.mixer.ChannelDetailVisible && !c_.at("ChannelDetailInterface").visible && !v.SyncTypingActive &&
           !v.EditViewVisible && !v.MediaExplorerVisible;
}

void Shell::Picture1_KeyDown(int keyCode, int shift) {
    // The range test relies on the four arrow codes being consecutive, as the Windows virtual keys
    // are: Left, Up, Right, Down. An arrow then fails the talk-over test below and goes no
    // further.
    if (keyCode >= keys::Left && keyCode <= keys::Down)
        Step("open song list", [&] { st_.hooks.OpenSongList(app_.lists.CurrentSongList); });
    if (!TalkOverConditions(keyCode, shift)) return;
    // Saves the fader positions, not the ducked level now in effect. The faders do not move during
    // talk-over, so a repeated key-down saves the same values again and does not store the ducked
    // ones.
    st_.TalkOverSavedAudioVolume = static_cast<int>(c_.at("SliderAudioVol").value);
    st_.TalkOverSavedMidiVolume = static_cast<int>(c_.at("SliderMidiVol").value);
    st_.TalkOverActive = true;
    // The master faders' value handlers, without moving the faders.
    mixer::SliderAudioVol_Change(app_, app_.core.opt.TalkOverVolume);
    mixer::SliderMidiVol_Change(app_, app_.core.opt.TalkOverVolume);
    Control& label = c_.at("LabelSave");
    label.visible = true;
    label.caption = kTalkOverCaption;
    Changed();
}

void Shell::Picture1_KeyUp(int keyCode, int shift) {
    // The saved volumes come back whenever a talk-over press is in effect,
    // even if the song list opened meanwhile: otherwise they would stay ducked.
    if (keyCode != keys::P || shift != 0 || !st_.TalkOverActive) return;
    // Cleared before the volumes are restored, so a second key-up does not send the old values
    // again.
    st_.TalkOverActive = false;
    mixer::SliderAudioVol_Change(app_, st_.TalkOverSavedAudioVolume);
    mixer::SliderMidiVol_Change(app_, st_.TalkOverSavedMidiVolume);
    Control& label = c_.at("LabelSave");
    label.visible = false;
    label.caption.clear();
    Changed();
}

void Shell::LeggioRTF_GotFocus() { view_.Focus("Picture1"); }

// --- gestures ------------------------------------------------------------------------------

void Shell::SetTimerGesturesEnabled(bool enabled) {
    st_.TimerGesturesEnabled = enabled;
    auto& timers = app_.core.services.timers;
    if (!timers) return;
    if (enabled && !timerGestures_) {
        timerGestures_ = timers->Start(kTimerGesturesMs, true, [this] { TimerGestures_Tick(); });
    } else if (!enabled && timerGestures_) {
        timers->Stop(timerGestures_);
        timerGestures_ = 0;
    }
}

void Shell::TimerGestures_Tick() {
    const int buttons = pointer_.Buttons();
    // A seek by slider waits until no mouse button is down, so the song does not jump to each
    // position passed while dragging.
    if (buttons == 0 && app_.controls.SliderSeekPending.load()) {
        Step("slider commit", [&] { st_.hooks.CommitSliderSeek(); });
        if (view_.WindowVisible()) view_.Focus("Picture1");
    }
    // From here on only the drag scrolling of the song grid remains, which needs both the frame
    // and the grid on show.
    if (!c_.at("FrameList").visible || !c_.at("MSfilesGrid").visible) return;
    const IGrid::ScreenRect r = grid_.RectOnScreen();
    const double x = pointer_.CursorX(), y = pointer_.CursorY();
    const Settings& o = app_.core.opt;
    if (buttons == 1) {
        // The last 20 pixels at the right and bottom do not start a drag: with a right edge of
        // 800, x = 779 counts and 780 does not.
        if (!(r.left < x && x < r.right - 20 && r.top < y && y < r.bottom - 20)) return;
        // The grid stays disabled for the length of the drag; the branch for no buttons switches
        // it on again.
        grid_.SetEnabled(false);
        st_.GridDragActive = true;
        // A step of 0 or less (no row height yet) scrolls nothing rather
        // than looping for ever.
        if (o.GridLayout != 1) {
            const double s = app_.core.derived.GridRowHeight / kTwipsPerPixel;
            if (s <= 0) return;
            // Dragging down scrolls up, so the content follows the finger. The reference point
            // moves by whole rows and not to the cursor, which saves the remainder: with rows of
            // 20, a reference of 100 and y = 145, two lines scroll and the reference ends at 140,
            // leaving 5 for the next tick.
            while (y - st_.LastCursorY > s) {
                grid_.LineUp();
                st_.LastCursorY += s;
            }
            while (st_.LastCursorY - y > s) {
                grid_.LineDown();
                st_.LastCursorY -= s;
            }
        } else {
            // The grid with several columns scrolls sideways by the same method, with the column
            // width, converted from twips to pixels, as its step.
            const double s = o.SlistWidth / kTwipsPerPixel;
            if (s <= 0) return;
            while (x - st_.LastCursorX > s) {
                grid_.LineLeft();
                st_.LastCursorX += s;
            }
            while (st_.LastCursorX - x > s) {
                grid_.LineRight();
                st_.LastCursorX -= s;
            }
        }
    } else if (buttons == 0) {
        // While no button is down the reference follows the cursor, so a drag is measured from
        // about where the press began.
        st_.LastCursorX = x;
        st_.LastCursorY = y;
        if (st_.GridDragActive) {
            // The drag ends here whoever re-enabled the grid, so the
            // selection handler runs once and not on every later tick.
            st_.GridDragActive = false;
            Step("drag end", [&] {
                if (!grid_.Enabled()) {
                    grid_.SetEnabled(true);
                    view_.Focus("MSfilesGrid");
                }
            });
            Step("drag selection", [&] { grid_.SelChange(); });
        }
    }
}

// --- tablet keypad ----------------------------------------------------------------------------

int Shell::ToggleShiftState() const {
    // Builds the same sum as the keyboard's shift state, 1 for Shift and 2 for Ctrl: both toggles
    // on give 3.
    return (c_.at("CheckTSh").value ? 1 : 0) + 2 * (c_.at("CheckTCtrl").value ? 1 : 0);
}

// Shows the keypad and, with AutoHideTablet on, starts the one-shot countdown that hides it. That
// timer is the one status messages use.
void Shell::OpenTablet() {
    c_.at("FrameTablet").visible = true;
    if (app_.core.opt.AutoHideTablet) {
        auto& timers = app_.core.services.timers;
        if (timers) {
            // Stopped first because only one id is kept; an earlier countdown would otherwise go
            // on and hide the keypad too soon.
            timers->Stop(timerNotify_);
            timerNotify_ = timers->Start(kTimerNotifyMs, false, [this] { TimerNotify_Tick(); });
        }
    }
    Changed();
}

void Shell::closeTbl_MouseDown() {
    c_.at("FrameTablet").visible = false;
    Changed();
}

void Shell::FocusPicture1IfShown() {
    if (view_.WindowVisible()) view_.Focus("Picture1");
}

void Shell::RestartTabletCountdown() {
    // Setting the interval restarts a running countdown; a timer that has
    // fired already stays off until the keypad is opened again.
    if (!app_.core.opt.AutoHideTablet) return;
    auto& timers = app_.core.services.timers;
    // Any use of the keypad during the countdown gives it the full time again. As the timer is
    // shared, a status message on show stays longer too.
    if (!timers || !timers->IsActive(timerNotify_)) return;
    timers->Stop(timerNotify_);
    timerNotify_ = timers->Start(kTimerNotifyMs, false, [this] { TimerNotify_Tick(); });
}

void Shell::CheckTSh_Click() {
    Control& c = c_.at("CheckTSh");
    c.value = c.value ? 0 : 1;
    FocusPicture1IfShown();
    RestartTabletCountdown();
    Changed();
}

void Shell::CheckTCtrl_Click() {
    Control& c = c_.at("CheckTCtrl");
    c.value = c.value ? 0 : 1;
    FocusPicture1IfShown();
    RestartTabletCountdown();
    Changed();
}

// Pages the song list for the keypad's back and forward buttons, by columns or by rows depending
// on the layout. The new position is clamped to the grid, and an empty grid gives 0.
void Shell::KeypadPage(bool forward) {
    const Settings& o = app_.core.opt;
    // In twips, like SlistWidth, so their quotient is the number of whole columns: 15360 by 5000
    // gives 3.
    const double OW = size().OW;
    // With no column width the page is one column (no division by zero).
    const int n = o.SlistWidth > 0 ? static_cast<int>(std::floor(OW / o.SlistWidth)) : 1;
    if (o.GridLayout == 1) {
        if (forward) {
            // With left column 4, 3 columns a page and 6 columns in all, 7 is clamped to 5, the
            // last column.
            const int col = std::max(0, std::min(grid_.LeftCol() + n, grid_.Cols() - 1));
            grid_.SetLeftCol(col);
            grid_.SetCol(col);
        } else {
            const int col = std::max(grid_.LeftCol() - n, 0);
            grid_.SetCol(col);
            grid_.SetLeftCol(col);
        }
    } else {
        if (forward) {
            const int r = std::max(0, std::min(grid_.TopRow() + o.RowsSlist, grid_.Rows() - 1));
            grid_.SetTopRow(r);
            grid_.SetRow(r);
        } else {
            const int r = std::max(grid_.TopRow() - o.RowsSlist, 0);
            grid_.SetRow(r);
            grid_.SetTopRow(r);
        }
    }
    grid_.SetBackColorSel(grid_.CellForeColor());
}

void Shell::TButton_MouseDown(int index) {
    // Read before the key is sent, since the dispatcher may open or close the list; the switch
    // below still acts on what was shown when the button was pressed.
    const bool listShown = c_.at("FrameList").visible;
    const int toggles = ToggleShiftState();
    // The other buttons press keys of the key dispatcher.
    const ShortcutKey key = KeypadShortcut(index, listShown, app_.seq.peers.IsMixing, toggles);
    if (key.keyCode != 0) {
        ShellShortcutHost host(*this, view_, menus_, pointer_);
        HandleShortcutKey(app_, host, key.keyCode, key.shift);
    }
    // Buttons 1, 6 and 7 act here exactly in the cases where KeypadShortcut gave no key, so a
    // press does not act twice. Button 8 has no key at all.
    switch (index) {
        case 1:
            if (listShown && !app_.seq.peers.IsMixing) Step("keypad load", [&] { st_.hooks.LoadFromList(); });
            break;
        case 6:
            if (listShown) KeypadPage(false);
            break;
        case 7:
            if (listShown) KeypadPage(true);
            break;
        case 8: Step("keypad mix", [&] { st_.hooks.MixNow(false); }); break;
        default: break;
    }
    FocusPicture1IfShown();
    RestartTabletCountdown();
    Changed();
}

// The song-list keys F1 to F10, with the keypad's own Shift and Ctrl.
void Shell::TSlist_MouseDown(int index) {
    if (index >= 0 && index <= 9) {
        ShellShortcutHost host(*this, view_, menus_, pointer_);
        // Adding the index relies on the function-key codes being consecutive: index 3 gives F4.
        // Other indexes send nothing.
        HandleShortcutKey(app_, host, keys::F1 + index, ToggleShiftState());
    }
    FocusPicture1IfShown();
    RestartTabletCountdown();
}

// --- status message ----------------------------------------------------------------------------

void Shell::ShowStatusMessage(const std::string& text, int rgb) {
    auto& timers = app_.core.services.timers;
    if (timers) timers->Stop(timerNotify_);
    Control& label = c_.at("LabelSave");
    label.caption = text;
    label.foreColor = rgb;
    label.visible = true;
    if (timers) timerNotify_ = timers->Start(kTimerNotifyMs, false, [this] { TimerNotify_Tick(); });
    Changed();
}

// Ends the message and, with AutoHideTablet on, the keypad as well, since both share this timer. A
// status message can therefore also close a keypad that is open at the time.
void Shell::TimerNotify_Tick() {
    auto& timers = app_.core.services.timers;
    if (timers) timers->Stop(timerNotify_);
    // The id is dropped so that RestartTabletCountdown does not take a finished countdown for a
    // running one.
    timerNotify_ = 0;
    c_.at("LabelSave").visible = false;
    if (app_.core.opt.AutoHideTablet) c_.at("FrameTablet").visible = false;
    Changed();
}

bool Shell::TimerNotifyRunning() const {
    auto& timers = app_.core.services.timers;
    return timers && timerNotify_ && timers->IsActive(timerNotify_);
}

// --- commands --------------------------------------------------------------------------------------

void Shell::MenuLabel_Click(const std::string& label) {
    std::string menu;
    if (label == "Label5") {
        // A registered PopFile command prepares the menu; if none is registered, the preparation
        // is done here with an empty LoadedSong.
        if (!st_.commands.Run("PopFile")) PopFile_Click(app_, LoadedSong{});
        menu = "PopFile";
    } else if (label == "Label7") {
        menuItem("popSynthZSE").enabled = app_.core.opt.UseZseSynth;
        menuItem("PopSyncrotext").enabled = !app_.seq.peers.SongEditorOpen;
        menu = "PopStrumenti";
    } else if (label == "Label11") {
        menuItem("PopKarMon").checked = app_.kar.monitor.KarMonVisible;
        menuItem("PopMDBar").checked = c_.at("MelodyBarPICALL").visible || c_.at("MidiSheetCtl1").visible;
        menuItem("PopChdBar").checked = c_.at("ChordFlex").visible;
        menuItem("PopChdBarMon").checked = calls_.KarMonitorChordBarVisible();
        menuItem("popSubtitle").checked = app_.core.opt.SubtitleShown;
        menuItem("popRimbeat").checked = app_.seq.peers.DrummerVisible;
        menuItem("popWdjCtrl").checked = st_.view.DjControlVisible;
        menu = "PopVisualizzazione";
    } else if (label == "LabelDatabase") {
        menu = "OpenDB";
    } else if (label == "LabelExtra") {
        menu = "popExtra";
    } else if (label == "LabelSongs") {
        menu = "popDemoSongs";
    } else {
        // An unknown label opens nothing and reports no change.
        return;
    }
    // Reported before the menu opens, because PopUp returns only with the chosen item and the
    // marks set above must show by then.
    Changed();
    const Control& l = c_.at(label);
    // The label keeps the bar's light text colour after its menu: the navy of
    // MenuLabelColors(0) was made for a light bar and vanishes on ours.
    const std::string chosen = menus_.PopUp(menu, static_cast<int>(l.left / kTwipsPerPixel),
                                            static_cast<int>(l.height / kTwipsPerPixel));
    MenuItemChosen(chosen);
}

void Shell::MenuItemChosen(const std::string& item) {
    // An empty name means the menu was closed without a choice.
    if (item.empty()) return;
    st_.commands.RunItem(item);
    Changed();
}

void Shell::ContextMenuMouseDown(const std::string& control, int button, int x, int y) {
    // Only button 2, the right one, opens the context menu.
    if (button != 2) return;
    if (!st_.commands.Run("popMen")) PopMen_Click(app_, LoadedSong{});
    Changed();
    const std::string chosen = menus_.PopUp("popMen", x, y);
    MenuItemChosen(chosen);
    // For this control the options are stored after the menu closes, whether or not an item was
    // chosen.
    if (control == "antvideo") zv::SaveOptions(app_);
}

void Shell::FullScreenClick(const std::string& /*control*/) { st_.commands.Run("ToggleBrowserFullScreen"); }

void Shell::Command8_Click() {
    const Control& b = c_.at("Command8");
    // Opens directly below the button: its top plus its height, turned from twips into pixels.
    const std::string chosen = menus_.PopUp("popFolder", static_cast<int>(b.left / kTwipsPerPixel),
                                            static_cast<int>((b.top + b.height) / kTwipsPerPixel));
    MenuItemChosen(chosen);
    view_.Focus("Picture1");
}

void Shell::openList_Click() {
    if (view_.WindowVisible()) view_.Focus("Picture1");
    const Control& bottom = c_.at("FrameBottom");
    MenuItemChosen(menus_.PopUp("PopSngList", 0, static_cast<int>(bottom.top)));
}

// Pressed down: Songs on-line; released: back to Performance.
void Shell::ButtonSongOnline_Click() {
    Control& b = c_.at("ButtonSongOnline");
    b.value = b.value ? 0 : 1;
    Changed();
    // The button's new value has been set by now, so the command matches the state the button
    // shows.
    st_.commands.Run(b.value ? "popCatalogue" : "PopPerformanceView");
}

// The YouTube search window belongs to the online services.
void Shell::CmdYTBSearch_Click() {}

void Shell::CmdSampler_Click() {
    view_.Focus("Picture1");
    Control& pads = c_.at("SamplePlayer1");
    pads.visible = !pads.visible;
    Changed();
}

void Shell::CmdSaveVirtually_Click() {
    view_.Focus("Picture1");
    // The settings store registers the save; Ctrl+S and Ctrl+Q run the same.
    app_.shell.commands.Run("SaveSongParameters");
}

// The backtrack window opens and closes with the backtracks; until they
// exist no backtrack form is ever loaded.
void Shell::ButtonBackgr_MouseDown(int /*button*/) {}
void Shell::CmdBacktrack_MouseDown(int /*button*/) {}

void Shell::ShowWebError() {
    const auto& lang = app_.core.lang;
    // The desktop gives no error number; 0 stands in for it.
    ShowMessage(app_.core.services, Ui(lang, 123), Ui(lang, 132) + kCrLf + "Error!: 0.", MsgIcon::Critical);
}

void Shell::LabelYouTubeShow_Click(const std::string& currentSongFile) {
    if (!calls_.OpenUrl(YoutubeWatchUrl(currentSongFile))) ShowWebError();
}

void Shell::LabelRemote_Click() {
    const auto& lang = app_.core.lang;
    const std::string program = calls_.FindRemoteHelpProgram();
    // The error text doubles as the result: empty means the program was started. With no program
    // found, StartProgram is not called and the text is set here.
    std::string error = program.empty() ? std::string("not found on PATH") : calls_.StartProgram(program);
    calls_.MinimizeMainWindow();
    if (!error.empty()) {
        // Drops leading spaces, so "  denied" becomes "denied". A text of spaces only is erased
        // completely, because the search then returns npos.
        error.erase(0, error.find_first_not_of(' '));
        ShowMessage(app_.core.services, Ui(lang, 123),
                    "File " + Ui(lang, 149) + kCrLf + "Error!: " + error + ".", MsgIcon::Critical);
    }
}

void Shell::quickIco_Click(int index) {
    // The icons that run a view or another window's command, by name; a
    // command whose owner is not built yet is not registered and does nothing.
    static const std::map<int, const char*> byName = {
        {0, "PopPerformanceView"}, {1, "PopExplorer"}, {2, "popRimbeat"}, {7, "ApriDB"},
        {8, "PopEditView"}, {9, "CycleMelodyBarView"}, {10, "PopPianoKey"}};
    // Most icons are handled by this table. The switch below is for those that change a control or
    // call a method directly; an index known to neither only reports a change.
    if (auto it = byName.find(index); it != byName.end()) {
        st_.commands.Run(it->second);
        Changed();
        return;
    }
    switch (index) {
        case 3: {
            Control& dj = c_.at("DJControl1");
            dj.visible = !dj.visible;
            // Kept equal to the control's visibility, because MenuLabel_Click takes the menu's
            // check mark from this flag.
            st_.view.DjControlVisible = dj.visible;
            break;
        }
        case 5:
            if (c_.at("CmdBacktrack").visible) CmdBacktrack_MouseDown(2);
            else ButtonBackgr_MouseDown(2);
            break;
        case 6: calls_.KaraMon(); break;
        case 11: {
            Control& chord = c_.at("ChordFlex");
            chord.visible = !chord.visible;
            break;
        }
        default: break;
    }
    Changed();
}

void Shell::cmdFont1_Click() {
    int& step = app_.core.derived.LyricSizeStep;
    // The lyric size has the steps 0 to 2, bounded here from below and in cmdFont2_Click from
    // above. At the limit the font is not applied again, but the focus still goes back to
    // Picture1.
    if (step > 0) {
        --step;
        zv::ApplyLyricFontSize(app_);
    }
    view_.Focus("Picture1");
}

void Shell::cmdFont2_Click() {
    int& step = app_.core.derived.LyricSizeStep;
    if (step < 2) {
        ++step;
        zv::ApplyLyricFontSize(app_);
    }
    view_.Focus("Picture1");
}

void Shell::CmdHelp_Click() {
    const auto& lang = app_.core.lang;
    const std::string text = std::string("Zavora Pro ") + kAboutVersion + kCrLf + "Synth Plugin :False" +
                             kCrLf + kCrLf + Ui(lang, 31);
    // The about text ends in a question; only Yes opens the support site, and a failure to open it
    // is reported like any other web error.
    if (ShowMessage(app_.core.services, Ui(lang, 110), text, MsgIcon::None, MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        return;
    if (!calls_.OpenUrl(kSupportSiteUrl)) ShowWebError();
}

// Prepares for the options: it asks before interrupting a song, stops playback, clears the songs,
// hides three panels and then shows the wait window.
void Shell::CmdOpzioni_Click() {
    const auto& lang = app_.core.lang;
    // Starts as false, so if the query fails the performer is not asked and the work goes on.
    bool playing = false;
    Step("options playing", [&] { playing = st_.hooks.IsAnythingPlaying(); });
    if (playing) {
        if (ShowMessage(app_.core.services, Ui(lang, 126), Ui(lang, 140), MsgIcon::None,
                        MsgButtons::YesNo) != MsgAnswer::Yes) {
            // Refusing leaves the song and the panels untouched; only the lyric lines are reset.
            zv::ResetLyricLines(app_);
            return;
        }
    }
    // Playback is stopped before the songs are cleared, so nothing is taken away from under a
    // playing song.
    Step("options stop", [&] { st_.hooks.StopSong(); });
    Step("options clear songs", [&] { st_.hooks.ClearSongsForOptions(); });
    Step("options panels", [&] {
        c_.at("FrameMixer").visible = false;
        c_.at("ctrRimbeat1").visible = false;
        c_.at("ZavoraDigitalPiano").visible = false;
    });
    Step("options wait", [&] { calls_.ShowWaitWindow(Ui(lang, 128), Ui(lang, 292)); });
    Changed();
}

}  // namespace zv
