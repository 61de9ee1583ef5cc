# Which folders exist and what each needs.
# ZV_SYSLIBS_<x>: system libraries (imported targets) a folder links.
# ZV_DEPS_<sub>: the object libraries (without the zv_obj_ prefix) that the
# quick per-subsystem test target zv_tests_<sub> links; list them all,
# transitively, including the subsystem itself.

# Folders below src/platform, each its own object library.
set(ZV_PLATFORM_FOLDERS time midifile midi clock audio video surface db legacydb fs)

set(ZV_SUBSYSTEMS core song sequencer media media/cdg media/video shell playback karaoke mixer
    songsettings database songlists synth lyricsync editor chords instruments
    players library library/import online options)

pkg_check_modules(ALSA IMPORTED_TARGET alsa)
pkg_check_modules(FLUIDSYNTH IMPORTED_TARGET fluidsynth)
pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libavutil libswresample libswscale)
pkg_check_modules(SOUNDTOUCH IMPORTED_TARGET soundtouch)
pkg_check_modules(XKBCOMMON IMPORTED_TARGET xkbcommon xkbcommon-x11)
pkg_check_modules(ICU IMPORTED_TARGET icu-uc)
pkg_check_modules(MDB IMPORTED_TARGET libmdb glib-2.0)
find_package(SQLite3 REQUIRED)
find_package(SQLiteCpp REQUIRED)

# The key-code table reads what the keyboard layout's keys type.
set(ZV_SYSLIBS_platform PkgConfig::XKBCOMMON)

set(ZV_SYSLIBS_platform_midi PkgConfig::ALSA PkgConfig::FLUIDSYNTH)
set(ZV_SYSLIBS_platform_audio PkgConfig::ALSA PkgConfig::FFMPEG PkgConfig::SOUNDTOUCH mp3lame)
set(ZV_SYSLIBS_platform_video PkgConfig::FFMPEG)
# The song database: SQLite through SQLiteCpp, ICU for the text folds.
set(ZV_SYSLIBS_platform_db SQLiteCpp SQLite::SQLite3 PkgConfig::ICU)
# Old Jet files are read through mdbtools' library.
set(ZV_SYSLIBS_platform_legacydb PkgConfig::MDB)
set(ZV_SYSLIBS_database SQLiteCpp SQLite::SQLite3)
# The import reads the stored files once per run and writes its rows.
set(ZV_SYSLIBS_library_import SQLiteCpp SQLite::SQLite3)

# The per-song settings store reads and writes the library's rows.
set(ZV_SYSLIBS_songsettings SQLiteCpp SQLite::SQLite3)

set(ZV_PLATFORM_ALL platform platform_time platform_midifile platform_midi platform_clock platform_audio platform_video platform_surface platform_db platform_legacydb platform_fs)

# App (src/core/app.h) holds the state of these, so every test target links them
# (the database grid reads its cells through the per-song settings codec).
set(ZV_APP_LIBS core song sequencer media media_cdg media_video playback editor karaoke database library online songsettings ${ZV_PLATFORM_ALL})

set(ZV_DEPS_core      ${ZV_APP_LIBS})
set(ZV_DEPS_song      ${ZV_APP_LIBS})
set(ZV_DEPS_sequencer ${ZV_APP_LIBS})
set(ZV_DEPS_media     ${ZV_APP_LIBS})
set(ZV_DEPS_playback  playback ${ZV_APP_LIBS})
set(ZV_DEPS_karaoke   karaoke playback ${ZV_APP_LIBS})

set(ZV_DEPS_video     ${ZV_APP_LIBS})
set(ZV_DEPS_shell     shell mixer karaoke ${ZV_APP_LIBS})
set(ZV_DEPS_songlists songlists ${ZV_APP_LIBS})
set(ZV_DEPS_editor    ${ZV_APP_LIBS})
set(ZV_DEPS_database database library ${ZV_APP_LIBS})
set(ZV_DEPS_songsettings songsettings playback ${ZV_APP_LIBS})
# The import: its run, check and walk, the .ytb readers, the mixer's key names.
set(ZV_DEPS_library library_import online mixer shell songlists karaoke ${ZV_APP_LIBS})

# Folders of tests/ that get a quick target zv_tests_<folder> (tests/video holds
# the CD+G and video tests; tests/platform the platform layer's own).
set(ZV_TEST_FOLDERS core song sequencer media video playback karaoke platform shell editor songlists database songsettings library)
# The test support (the song-library generator) links the database code.
set(ZV_DEPS_platform shell mixer karaoke songlists ${ZV_APP_LIBS})
