// Presets, their file and the level functions.

#include "core/app.h"
#include "playback/crossfade.h"
#include "playback/mix_presets.h"
#include "platform/atomic_file.h"
#include "tests/support/fake_services.h"
#include "core/core_state.h"
#include "playback/mix_state.h"

#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace zv::test {
namespace mixpresets {

namespace fs = std::filesystem;

// Fixture for the preset table, its file and the level functions. Each test has its own folder,
// which serves as the program folder, so MixPresetsPath points into it. A scripted message box
// keeps what would have been shown to the user, which lets a test check both the text of an error
// and that no box appeared.
class MixPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test programs running side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("zv_mixpresets_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a leftover folder of the same name is cleared
        // first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        app.core.paths.ProgramFolder = dir;
        app.core.services.messages = boxes;
    }
    // Write permission is restored before the removal. A test that takes it away and then stops at
    // a failed assertion would otherwise leave a folder that cannot be emptied.
    void TearDown() override {
        ::chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }
    // A file that cannot be read comes back as an empty string, so a comparison with real contents
    // fails instead of throwing.
    std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }
    void Write(const fs::path& p, const std::string& bytes) { ASSERT_TRUE(platform::WriteFileAtomic(p, bytes)); }

    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    fs::path dir;
};

// ---- Levels --------------------------------------------------------------------

TEST_F(MixPresetsTest, LevelsOfTheBuiltInPresetsAtEveryQuarter) {
    // The table gives levels, where 100 is full volume. The presets store the opposite, an
    // attenuation: Quick holds 35 for its first incoming point, which reads as level 65.
    DefaultMixPresets(app.mix);
    struct Row {
        int preset;
        std::array<int, 5> in, out;
    };
    const Row rows[] = {
        {0, {0, 25, 50, 75, 100}, {100, 75, 50, 25, 0}},
        {1, {65, 85, 100, 100, 100}, {100, 60, 35, 10, 0}},
        {2, {0, 25, 50, 75, 100}, {100, 75, 50, 25, 0}},
        {3, {100, 100, 100, 100, 100}, {100, 88, 68, 40, 0}},
        {4, {0, 14, 100, 100, 100}, {100, 100, 100, 50, 0}},
    };
    for (const Row& r : rows) {
        SelectMixPreset(app, r.preset);
        for (int k = 0; k < 5; ++k) {
            // The steps 0, 25, 50, 75 and 100 fall exactly on the five points of a curve, so no
            // interpolation is involved and the comparison can be exact.
            const float q = 25.0f * static_cast<float>(k);
            EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, q), r.in[k]) << "preset " << r.preset << " q " << q;
            EXPECT_DOUBLE_EQ(MixOutLevel(app.core.opt, q), r.out[k]) << "preset " << r.preset << " q " << q;
        }
    }
}

TEST_F(MixPresetsTest, LevelsBetweenPointsInTheGapsAndAtTheEnd) {
    DefaultMixPresets(app.mix);
    SelectMixPreset(app, 0);
    // Between two points the attenuation runs in a straight line. At 40 it is 15 steps past the
    // point at 25, so 75 + 15 x (50 - 75) / 25 = 60, which is level 40.
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, 40), 40);
    EXPECT_DOUBLE_EQ(MixOutLevel(app.core.opt, 40), 60);
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, 99), 99);
    EXPECT_DOUBLE_EQ(MixOutLevel(app.core.opt, 99), 1);
    // The gaps between the segments read as no attenuation.
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, 25.5f), 100);
    // A segment starts one whole percent after the previous one ends, so 50.5 belongs to neither
    // neighbour. Progress values are whole numbers and do not land there.
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, 50.5f), 100);
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, -1), 100);
    SelectMixPreset(app, 1);
    // The last outgoing quarter of Quick falls from 10 to 0, so at 99 it is 10 x (1 - 24 / 25) =
    // 0.4. That has no exact binary form, hence the comparison as float.
    EXPECT_FLOAT_EQ(static_cast<float>(MixOutLevel(app.core.opt, 99)), 0.4f);
    // The end is forced whatever the curves' last points hold.
    app.core.opt.MixCurveIn = {100, 80, 60, 40, 30};
    app.core.opt.MixCurveOut = {0, 10, 20, 30, 40};
    // Taken from the points alone, the incoming level would end at 70 and the outgoing one at 60.
    // A mix must finish with one song full and the other silent.
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, 100), 100);
    EXPECT_DOUBLE_EQ(MixOutLevel(app.core.opt, 100), 0);
    // One percent earlier the curve still counts: attenuation 40 - 9.6 = 30.4, so level 69.6. The
    // forced value applies at 100 alone.
    EXPECT_DOUBLE_EQ(MixInLevel(app.core.opt, 99), 100 - (40 + 24 * (30 - 40) / 25.0));
}

TEST_F(MixPresetsTest, ProgressIsExactAndHeldToItsRange) {
    // The arguments are the time left and the whole time: 100 ms of 3000 are done, which is 3.33%
    // and reads 3.
    EXPECT_EQ(MixProgress(2900, 3000), 3);
    EXPECT_EQ(MixProgress(1400, 2500), 43);  // 43.99999... rounds down
    EXPECT_EQ(MixProgress(0, 3000), 100);
    // A timer that runs past the end gives a negative remainder, which is held at 100.
    EXPECT_EQ(MixProgress(-500, 3000), 100);
    EXPECT_EQ(MixProgress(4950, 1000), 0);   // a leftover longer than the time
    // A time of 0 is treated as 3000 ms: 2900 of 3000 is 96.67, so 96.
    EXPECT_EQ(MixProgress(100, 0), 96);      // no division by zero
}

// ---- Choosing a preset ------------------------------------------------------------

TEST_F(MixPresetsTest, LabelClicksCycleThroughTheFivePresets) {
    DefaultMixPresets(app.mix);
    SelectMixPreset(app, 0);
    std::vector<std::string> names;
    // Starting from preset 0, the clicks select 1, 2, 3, 4 and then 0 again, which is why MixStd
    // comes last.
    for (int i = 0; i < 5; ++i) {
        labelmixt_MouseDown(app, 1);
        // Captions are padded with blanks to 32 characters, so the padding is cut off before the
        // names are compared.
        names.push_back(app.mix.PresetCaption.substr(0, app.mix.PresetCaption.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Quick", "Slow", "Switch", "Dj mix", "MixStd"}));
    EXPECT_EQ(app.mix.PresetCaption.size(), 32u);
    // A stored index past the five also cycles back to the first.
    app.core.opt.MixPresetIndex = 7;
    // An index of -1 asks for the next preset instead of naming one.
    SelectMixPreset(app, -1);
    EXPECT_EQ(app.core.opt.MixPresetIndex, 0);
    // An index outside the table changes nothing.
    SelectMixPreset(app, 8);
    // The table has eight records, 0 to 7, so 8 is the first index outside it.
    EXPECT_EQ(app.core.opt.MixPresetIndex, 0);
}

TEST_F(MixPresetsTest, StartUpWithoutAFileChoosesTheStoredPresetOverTheOptionCurves) {
    app.core.opt.MixPresetIndex = 2;
    // Curves and time that match no preset, so it is clear afterwards whether the chosen preset
    // replaced them.
    app.core.opt.MixCurveIn = {1, 2, 3, 4, 5};
    app.core.opt.MixTimeMs = 1234;
    RegisterMixStartup(app);
    // Registering only puts the load step into the start-up hook. Nothing is loaded until the
    // steps are run, and the preset is selected after that, from a filled table.
    RunGuardedSteps(app, app.core.hooks.startup.mixPresets);
    SelectMixPreset(app, app.core.opt.MixPresetIndex);
    EXPECT_EQ(app.core.opt.MixCurveIn, (std::array<int, 5>{100, 75, 50, 25, 0}));
    EXPECT_EQ(app.core.opt.MixTimeMs, 5000);
    EXPECT_EQ(app.core.opt.MixTimeMs, 5000);  // the options see the active set
    EXPECT_TRUE(boxes->shown.empty());
    // Starting without a file uses the built-in presets in memory and does not create one.
    EXPECT_FALSE(fs::exists(MixPresetsPath(app)));

    // A second App that never had an index stored ends up with the first preset.
    App fresh;
    fresh.core.paths.ProgramFolder = dir;
    LoadMixPresets(fresh, MixPresetsPath(fresh));
    SelectMixPreset(fresh, fresh.core.opt.MixPresetIndex);
    EXPECT_EQ(fresh.mix.PresetCaption.substr(0, 6), "MixStd");
    EXPECT_EQ(fresh.core.opt.MixTimeMs, 3000);
}

TEST_F(MixPresetsTest, OptionsAreHeldToTheirRanges) {
    // A row damages one field of otherwise default settings and checks that field after the
    // validation.
    struct Row {
        const char* name;
        std::function<void(Settings&)> set;
        std::function<void(const Settings&)> check;
    };
    // Two kinds of correction are covered. An index or Auto-Mix value outside its choices falls
    // back to 0, and a time of zero or less becomes 3000. A positive time is moved to the nearest
    // limit, 1000 or 10000, and a curve value to 0 or 100.
    const Row rows[] = {
        {"mix type 9", [](Settings& o) { o.MixPresetIndex = 9; }, [](const Settings& o) { EXPECT_EQ(o.MixPresetIndex, 0); }},
        {"mix type -1", [](Settings& o) { o.MixPresetIndex = -1; }, [](const Settings& o) { EXPECT_EQ(o.MixPresetIndex, 0); }},
        {"FadeOutTime -5", [](Settings& o) { o.MixTimeMs = -5; }, [](const Settings& o) { EXPECT_EQ(o.MixTimeMs, 3000); }},
        {"FadeOutTime 0", [](Settings& o) { o.MixTimeMs = 0; }, [](const Settings& o) { EXPECT_EQ(o.MixTimeMs, 3000); }},
        {"FadeOutTime 500", [](Settings& o) { o.MixTimeMs = 500; }, [](const Settings& o) { EXPECT_EQ(o.MixTimeMs, 1000); }},
        {"FadeOutTime 60000", [](Settings& o) { o.MixTimeMs = 60000; }, [](const Settings& o) { EXPECT_EQ(o.MixTimeMs, 10000); }},
        {"MixI 150", [](Settings& o) { o.MixCurveIn[1] = 150; }, [](const Settings& o) { EXPECT_EQ(o.MixCurveIn[1], 100); }},
        {"MixO -3", [](Settings& o) { o.MixCurveOut[4] = -3; }, [](const Settings& o) { EXPECT_EQ(o.MixCurveOut[4], 0); }},
        {"Auto-Mix 3", [](Settings& o) { o.AutoMix = 3; }, [](const Settings& o) { EXPECT_EQ(o.AutoMix, 0); }},
        {"Auto-Mix 2 kept", [](Settings& o) { o.AutoMix = 2; }, [](const Settings& o) { EXPECT_EQ(o.AutoMix, 2); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Settings o;
        r.set(o);
        ValidateMixOptions(o);
        r.check(o);
    }
}

// ---- The preset file ----------------------------------------------------------------

TEST_F(MixPresetsTest, TheWriterLaysOutTheBuiltInPresetsByteForByte) {
    DefaultMixPresets(app.mix);
    ASSERT_TRUE(SaveMixPresets(app, MixPresetsPath(app)));
    const std::string b = Read(MixPresetsPath(app));
    // Eight records of 128 bytes. A record holds five incoming values at 0, five outgoing at 20,
    // the time at 40, the name at 44 and 52 filler bytes from 76, with each number taking four
    // bytes, lowest first.
    ASSERT_EQ(b.size(), 1024u);
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end.
    EXPECT_EQ(b.substr(128, 8), std::string("\x23\x00\x00\x00\x0F\x00\x00\x00", 8));  // Quick: 35, 15
    EXPECT_EQ(b.substr(40, 4), std::string("\xB8\x0B\x00\x00", 4));                 // 3000
    EXPECT_EQ(b.substr(44, 32), "MixStd" + std::string(26, ' '));
    for (int r = 0; r < 8; ++r) EXPECT_EQ(b.substr(128 * r + 76, 52), std::string(52, '\0')) << r;
    // Read and written again, identical.
    App again;
    again.core.paths.ProgramFolder = dir;
    LoadMixPresets(again, MixPresetsPath(again));
    // The first file is removed so that the comparison below can only read what the second App
    // wrote.
    fs::remove(MixPresetsPath(app));
    ASSERT_TRUE(SaveMixPresets(again, MixPresetsPath(again)));
    EXPECT_EQ(Read(MixPresetsPath(app)), b);
}

TEST_F(MixPresetsTest, AForeignFileWithFillerAndUnassignedBytesRoundTrips) {
    std::string b = SerializeMixPresets(app.mix.MixPresets);
    // The fixed seed gives the same filler on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 52; ++k) b[static_cast<size_t>(128 * r + 76 + k)] = static_cast<char>(rng() & 0xFF);
    // The first five bytes have no character assigned in Windows-1252. With a zero and 0xFF beside
    // them they show that a name survives the conversion both ways, even where a byte stands for
    // no printable character.
    const char odd[] = {'\x81', '\x8D', '\x8F', '\x90', '\x9D', '\0', '\xFF'};
    // Offset 44 + 384 is the name of record 3.
    for (size_t k = 0; k < sizeof odd; ++k) b[44 + 128 * 3 + k] = odd[k];
    Write(MixPresetsPath(app), b);
    LoadMixPresets(app, MixPresetsPath(app));
    EXPECT_TRUE(boxes->shown.empty());
    ASSERT_TRUE(SaveMixPresets(app, MixPresetsPath(app)));
    EXPECT_EQ(Read(MixPresetsPath(app)), b);
}

TEST_F(MixPresetsTest, FilesOfEveryLength) {
    DefaultMixPresets(app.mix);
    // The built-in presets do not touch records 6 and 7, so these times can come only from the
    // file and reveal whether it was taken over.
    app.mix.MixPresets[6].MixTimeMs = 7000;
    app.mix.MixPresets[7].MixTimeMs = 8000;
    const std::string full = SerializeMixPresets(app.mix.MixPresets);
    struct Row {
        const char* name;
        std::string bytes;
        bool box;
        int time7;  // record 7's time after the load (3000: left as the fresh App has it)
    };
    // The limit is 972 bytes, the full 1024 without the last record's filler. At 971 the last byte
    // of a name is missing, and although record 7's time lies complete at bytes 936 to 939 it is
    // not used: a short file is refused as a whole. Bytes beyond 1024 are ignored.
    const Row rows[] = {
        {"972 bytes", full.substr(0, 972), false, 8000},
        {"longer", full + std::string(100, 'x'), false, 8000},
        {"973 bytes", full.substr(0, 973), false, 8000},
        {"971 bytes", full.substr(0, 971), true, 3000},
        {"500 bytes", full.substr(0, 500), true, 3000},
        {"1 byte", full.substr(0, 1), true, 3000},
        {"empty", std::string(), true, 3000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new App for each length, so that values from an accepted file cannot show up in the
        // row of a refused one.
        App a;
        auto shown = std::make_shared<ScriptedMessageBox>();
        a.core.services.messages = shown;
        const fs::path p = dir / "m.zimxp";
        Write(p, r.bytes);
        LoadMixPresets(a, p);
        ASSERT_EQ(shown->shown.size(), r.box ? 1u : 0u);
        if (r.box) {
            EXPECT_EQ(shown->shown[0].text, "error loading mixing type");
            EXPECT_EQ(shown->shown[0].icon, MsgIcon::None);
            EXPECT_EQ(shown->shown[0].buttons, MsgButtons::Ok);
        }
        EXPECT_EQ(a.mix.MixPresets[7].MixTimeMs, r.time7);
        // Holds for every row, since a refused file leaves the built-in presets in place.
        EXPECT_EQ(a.mix.MixPresets[1].MixTimeMs, 2500);
        EXPECT_EQ(a.mix.MixPresets[0].Name.substr(0, 6), "MixStd");
    }
    // A short file comes back whole, with a zero filler at the end.
    App a;
    Write(dir / "s.zimxp", full.substr(0, 972));
    LoadMixPresets(a, dir / "s.zimxp");
    EXPECT_EQ(SerializeMixPresets(a.mix.MixPresets), full);
}

TEST_F(MixPresetsTest, DamagedValuesAreCorrectedAndSavedCorrected) {
    DefaultMixPresets(app.mix);
    std::string b = SerializeMixPresets(app.mix.MixPresets);
    // Writes a 32-bit number at a byte offset, lowest byte first. The conversion to unsigned keeps
    // the shift well defined for the negative values below.
    auto put = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    put(40, 0);                 // record 0: time 0
    put(128 + 40, -7);          // record 1: negative time
    put(256 + 40, 2000000000);  // record 2: huge time
    put(384 + 0, -5);           // record 3: attenuation -5
    put(384 + 20, 255);         // record 3: attenuation 255
    // The damage is written directly, past the preset writer, to give the loader values it has to
    // correct itself.
    Write(MixPresetsPath(app), b);
    App a;
    LoadMixPresets(a, MixPresetsPath(app));
    // Zero and negative times become 3000, while a time that is merely too long is cut to 10000.
    // Curve values move to the nearer end of 0 to 100.
    EXPECT_EQ(a.mix.MixPresets[0].MixTimeMs, 3000);
    EXPECT_EQ(a.mix.MixPresets[1].MixTimeMs, 3000);
    EXPECT_EQ(a.mix.MixPresets[2].MixTimeMs, 10000);
    EXPECT_EQ(a.mix.MixPresets[3].InCurve[0], 0);
    EXPECT_EQ(a.mix.MixPresets[3].OutCurve[0], 100);
    SelectMixPreset(a, 0);
    EXPECT_EQ(a.core.opt.MixTimeMs, 3000);
    const std::string again = SerializeMixPresets(a.mix.MixPresets);
    // The corrected values are what gets serialized: bytes B8 0B are 3000, and 64 is 100.
    EXPECT_EQ(again.substr(40, 4), std::string("\xB8\x0B\x00\x00", 4));
    EXPECT_EQ(again.substr(384 + 20, 4), std::string("\x64\x00\x00\x00", 4));
}

TEST_F(MixPresetsTest, MissingFileGivesTheDefaultsSilentlyAndWritesNothing) {
    app.mix.MixPresets[6].MixTimeMs = 4321;
    LoadMixPresets(app, MixPresetsPath(app));
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_EQ(app.mix.MixPresets[4].Name.substr(0, 6), "Dj mix");
    // Only the built-in presets are filled in. Record 6 lies beyond them and keeps the value it
    // had.
    EXPECT_EQ(app.mix.MixPresets[6].MixTimeMs, 4321);
    EXPECT_FALSE(fs::exists(MixPresetsPath(app)));
}

TEST_F(MixPresetsTest, AFolderInPlaceOfTheFileShowsTheLoadError) {
    // The path exists but cannot be read as a file, so unlike a missing file it is reported. The
    // built-in presets are still available afterwards.
    fs::create_directories(MixPresetsPath(app));
    LoadMixPresets(app, MixPresetsPath(app));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, "error loading mixing type");
    EXPECT_EQ(app.mix.MixPresets[0].MixTimeMs, 3000);
    // Saving over a folder fails with the box; the folder stays.
    EXPECT_FALSE(SaveMixPresets(app, MixPresetsPath(app)));
    ASSERT_EQ(boxes->shown.size(), 2u);
    // rfind with position 0 can match only at the start, so this tests the beginning of the text
    // and leaves the reason after it open.
    EXPECT_EQ(boxes->shown[1].text.rfind("Error saving mixing type :", 0), 0u);
    EXPECT_TRUE(fs::is_directory(MixPresetsPath(app)));
}

TEST_F(MixPresetsTest, AnUnwritableFolderKeepsTheOldFileAndTheMemory) {
    DefaultMixPresets(app.mix);
    ASSERT_TRUE(SaveMixPresets(app, MixPresetsPath(app)));
    const std::string before = Read(MixPresetsPath(app));
    // Changes the table after the first save, so that memory and file differ and each can be
    // checked on its own.
    app.mix.MixPresets[0].MixTimeMs = 9000;
    ::chmod(dir.c_str(), 0555);
    {
        // Lasts until the end of the block, so the permissions are restored by the original user.
        test::FileAccessAsNobody nobody;  // root would write anyway
        ASSERT_TRUE(test::FileAccessAsNobody::Active());
        EXPECT_FALSE(SaveMixPresets(app, MixPresetsPath(app)));
    }
    ::chmod(dir.c_str(), 0755);
    ASSERT_EQ(boxes->shown.size(), 1u);
    const std::string& text = boxes->shown[0].text;
    EXPECT_EQ(text.rfind("Error saving mixing type :", 0), 0u);
    // The message has to carry a reason after its fixed beginning.
    EXPECT_GT(text.size(), std::string("Error saving mixing type :").size());
    EXPECT_EQ(Read(MixPresetsPath(app)), before);
    // The failed save does not roll the table back, so the user's change is still there for
    // another attempt.
    EXPECT_EQ(app.mix.MixPresets[0].MixTimeMs, 9000);
}

TEST_F(MixPresetsTest, NamesArePaddedOrCutTo32Characters) {
    // Three characters plus 29 blanks make 32, the width of the name field in a record.
    EXPECT_EQ(PadPresetName("Abc"), "Abc" + std::string(29, ' '));
    EXPECT_EQ(PadPresetName(std::string(40, 'x')), std::string(32, 'x'));
    // "é" is one Windows-1252 byte: it counts as one character.
    EXPECT_EQ(PadPresetName("caf\xC3\xA9"), "caf\xC3\xA9" + std::string(28, ' '));
}

}  // namespace mixpresets
}  // namespace zv::test
