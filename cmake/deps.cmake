# Which folders exist and what each needs.
# ZV_SYSLIBS_<x>: system libraries (imported targets) a folder links.
# ZV_DEPS_<sub>: the object libraries (without the zv_obj_ prefix) that the
# quick per-subsystem test target zv_tests_<sub> links; list them all,
# transitively, including the subsystem itself.

# Folders below src/platform, each its own object library.
set(ZV_PLATFORM_FOLDERS time midifile midi clock audio)

set(ZV_SUBSYSTEMS core song sequencer media shell playback karaoke mixer
    songsettings database songlists synth lyricsync editor chords instruments
    players library online options)

pkg_check_modules(ALSA IMPORTED_TARGET alsa)
pkg_check_modules(FLUIDSYNTH IMPORTED_TARGET fluidsynth)
pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libavutil libswresample libswscale)
pkg_check_modules(SOUNDTOUCH IMPORTED_TARGET soundtouch)

set(ZV_SYSLIBS_platform_midi PkgConfig::ALSA PkgConfig::FLUIDSYNTH)
set(ZV_SYSLIBS_platform_audio PkgConfig::ALSA PkgConfig::FFMPEG PkgConfig::SOUNDTOUCH mp3lame)

set(ZV_PLATFORM_ALL platform platform_time platform_midifile platform_midi platform_clock platform_audio)

set(ZV_DEPS_core      core ${ZV_PLATFORM_ALL})
set(ZV_DEPS_song      song core ${ZV_PLATFORM_ALL})
set(ZV_DEPS_sequencer sequencer song core ${ZV_PLATFORM_ALL})
set(ZV_DEPS_media     media sequencer song core ${ZV_PLATFORM_ALL})
set(ZV_DEPS_playback  playback media sequencer song core ${ZV_PLATFORM_ALL})
set(ZV_DEPS_karaoke   karaoke playback media sequencer song core ${ZV_PLATFORM_ALL})

# Tests of the platform layer live in tests/platform and link all of it.
set(ZV_PLATFORM_FOLDERS_AS_TESTS platform)
set(ZV_DEPS_platform ${ZV_PLATFORM_ALL})
