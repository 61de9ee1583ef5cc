# Build rules shared by every subsystem. Sources are found by folder, so a new
# file needs no edit here; a new subsystem or platform folder is listed in
# cmake/deps.cmake with what it needs.

set(ZV_WARNINGS -Wall -Wextra -Werror)
# GCC 12 reports overlapping copies inside std::string concatenation at -O2/-O3
# that cannot happen (a known false positive); it would break Release builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZV_WARNINGS -Wno-restrict)
endif()

# The checkout's folders reach only the files that include zv_paths.h, so
# objects do not depend on where the checkout lies (ccache shares them).
configure_file(${PROJECT_SOURCE_DIR}/cmake/zv_paths.h.in ${CMAKE_BINARY_DIR}/generated/zv_paths.h @ONLY)

# Every object library of ours gets the same flags.
function(zv_common target)
  target_compile_options(${target} PRIVATE ${ZV_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Core Threads::Threads)
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
endfunction()

# Engine sources of a folder: every .cpp except those below ui/ (and the
# SQLite extension's entry point, a module of its own).
function(zv_engine_sources out dir)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER all EXCLUDE REGEX "/ui/")
  list(FILTER all EXCLUDE REGEX "/sqlite_ext/")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# zv_obj_platform (src/platform/*.cpp) and zv_obj_platform_<sub> for each subfolder.
function(zv_platform_libraries)
  set(libs)
  file(GLOB top CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/*.cpp)
  add_library(zv_obj_platform OBJECT ${top} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  zv_common(zv_obj_platform)
  target_link_libraries(zv_obj_platform PUBLIC Qt6::Gui Qt6::Widgets Qt6::Network ${ZV_SYSLIBS_platform})
  list(APPEND libs zv_obj_platform)
  foreach(sub IN LISTS ZV_PLATFORM_FOLDERS)
    zv_engine_sources(srcs ${PROJECT_SOURCE_DIR}/src/platform/${sub})
    add_library(zv_obj_platform_${sub} OBJECT ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    zv_common(zv_obj_platform_${sub})
    target_link_libraries(zv_obj_platform_${sub} PUBLIC Qt6::Gui ${ZV_SYSLIBS_platform_${sub}})
    list(APPEND libs zv_obj_platform_${sub})
  endforeach()
  add_library(zv_platform STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(zv_platform PUBLIC ${libs})
  # The text folds for the sqlite3 command's .load (the benchmark compares
  # our queries there); built beside the benchmarks.
  if(TARGET zv_obj_platform_db)
    add_library(zv_sqlite_ext MODULE EXCLUDE_FROM_ALL
      ${PROJECT_SOURCE_DIR}/src/platform/db/sqlite_ext/zv_sqlite_ext.cpp
      ${PROJECT_SOURCE_DIR}/src/platform/db/text_fold.cpp)
    set_target_properties(zv_sqlite_ext PROPERTIES PREFIX "")
    target_compile_options(zv_sqlite_ext PRIVATE ${ZV_WARNINGS})
    target_include_directories(zv_sqlite_ext PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zv_sqlite_ext PRIVATE SQLite::SQLite3 PkgConfig::ICU)
  endif()
  set(ZV_PLATFORM_LIBS ${libs} PARENT_SCOPE)
endfunction()

# A subsystem entry may be a subfolder ("media/cdg"): it becomes its own object
# library (zv_obj_media_cdg) and its files leave the parent's library.
function(zv_engine_libraries)
  set(libs)
  foreach(sub IN LISTS ZV_SUBSYSTEMS)
    zv_engine_sources(srcs ${PROJECT_SOURCE_DIR}/src/${sub})
    foreach(other IN LISTS ZV_SUBSYSTEMS)
      string(FIND "${other}" "${sub}/" pos)
      if(pos EQUAL 0)
        list(FILTER srcs EXCLUDE REGEX "/src/${other}/")
      endif()
    endforeach()
    string(REPLACE "/" "_" name "${sub}")
    add_library(zv_obj_${name} OBJECT ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    zv_common(zv_obj_${name})
    target_link_libraries(zv_obj_${name} PUBLIC ${ZV_SYSLIBS_${name}})
    list(APPEND libs zv_obj_${name})
  endforeach()
  # The composition root of the states (App's constructor): it includes every
  # state's header, so it lives with the wiring in app/, outside the core;
  # everything that builds an App links it through the engine.
  add_library(zv_obj_app_states OBJECT ${PROJECT_SOURCE_DIR}/app/app_states.cpp)
  zv_common(zv_obj_app_states)
  add_library(zv_engine STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(zv_engine PUBLIC ${libs} zv_obj_app_states zv_platform)
endfunction()

function(zv_ui_library)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/ui/*.cpp)
  add_library(zv_ui STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  zv_common(zv_ui)
  target_link_libraries(zv_ui PUBLIC zv_engine Qt6::Widgets Qt6::Gui)
  set_target_properties(zv_ui PROPERTIES AUTOMOC ON)
  target_precompile_headers(zv_ui PRIVATE <QtWidgets> <QtGui> <QtCore>)
endfunction()

# app/: main.cpp is the program; the rest (the program's one wiring) is the
# library zv_app, which the end-to-end tests start as main() does.
function(zv_executable)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/app_states\\.cpp$")  # in the engine (zv_obj_app_states)
  add_library(zv_app STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  zv_common(zv_app)
  target_link_libraries(zv_app PUBLIC zv_ui)
  set_target_properties(zv_app PROPERTIES AUTOMOC ON)
  add_executable(zavora ${PROJECT_SOURCE_DIR}/app/main.cpp)
  zv_common(zavora)
  target_link_libraries(zavora PRIVATE zv_app)
endfunction()

# tools/<name>/: every .cpp but main.cpp is the library zv_tool_<name> (the UI
# tests link it and call it directly); main.cpp makes the program <name>.
# Pictures the UI tests have a tool write go under the build's artifacts/.
set(ZV_TOOLS_RUNNING_THE_PROGRAM mixer_soak)
# Tool libraries a tool's library calls (named before it in the folder order).
set(ZV_TOOL_USES_mixer_soak midi_balance)
function(zv_tools)
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tools/*)
  foreach(d IN LISTS dirs)
    get_filename_component(name ${d} NAME)
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    if(NOT IS_DIRECTORY ${d} OR NOT srcs)
      continue()
    endif()
    set(lib ${srcs})
    list(FILTER lib EXCLUDE REGEX "/main\\.cpp$")
    add_library(zv_tool_${name} STATIC ${lib} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    zv_common(zv_tool_${name})
    target_link_libraries(zv_tool_${name} PUBLIC zv_ui)
    foreach(used IN LISTS ZV_TOOL_USES_${name})
      target_link_libraries(zv_tool_${name} PUBLIC zv_tool_${used})
    endforeach()
    if(EXISTS ${d}/main.cpp)
      add_executable(${name} ${d}/main.cpp)
      zv_common(${name})
      target_link_libraries(${name} PRIVATE zv_tool_${name})
      # A tool that runs the whole program (its windows and wiring) links
      # the wiring library; its own library stays free of it, since the UI
      # tests link every tool library.
      if(name IN_LIST ZV_TOOLS_RUNNING_THE_PROGRAM)
        target_link_libraries(${name} PRIVATE zv_app)
      endif()
    endif()
    if(TARGET zv_ui_tests)
      target_link_libraries(zv_ui_tests PRIVATE zv_tool_${name})
    endif()
  endforeach()
  if(TARGET zv_ui_tests)
    target_compile_definitions(zv_ui_tests PRIVATE ZV_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
  endif()
  # The keyboard-shortcut documents, made from the key map at every build into
  # the build's res/.
  if(TARGET shortcutsdoc)
    set(docs ${CMAKE_BINARY_DIR}/res/shortcuts_en.pdf ${CMAKE_BINARY_DIR}/res/shortcuts_it.pdf)
    add_custom_command(OUTPUT ${docs}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:shortcutsdoc> ${CMAKE_BINARY_DIR}/res
      DEPENDS shortcutsdoc
      COMMENT "Keyboard-shortcut documents")
    add_custom_target(shortcut_docs ALL DEPENDS ${docs})
    # The program run from the build tree seeds its folder with them.
    add_dependencies(zavora shortcut_docs)
    if(TARGET zv_ui_tests)
      add_dependencies(zv_ui_tests shortcut_docs)
      target_compile_definitions(zv_ui_tests PRIVATE ZV_SHORTCUT_DOCS_DIR="${CMAKE_BINARY_DIR}/res")
    endif()
  endif()
endfunction()

# Test files share most of what they include (the states, gtest, Qt) and
# instantiate the same templates: compiled a few to one unit they build in
# about half the time. Each suite keeps its helpers in a namespace of its
# own, which is what lets them share a unit. ZV_UNITY=OFF compiles them one
# by one (quicker when working on one test file).
option(ZV_UNITY "Compile the test suites in batches" ON)
function(zv_unity target)
  if(ZV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  endif()
endfunction()

# zv_tests: every tests/<x>/*.cpp outside ui/ and fuzz/; zv_ui_tests: tests/**/ui/*.cpp.
# zv_tests_<sub> (not built by default) builds one subsystem's tests against only
# what that subsystem needs, for quick work on it.
function(zv_tests)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.cpp)
  # Relative to tests/: a checkout whose own path holds "/fuzz/" keeps its suites.
  list(FILTER all EXCLUDE REGEX "/tests/fuzz/")
  list(FILTER all EXCLUDE REGEX "/tests/e2e/")
  # Data, not suites (the include check's fixture tree has sources of its own).
  list(FILTER all EXCLUDE REGEX "/tests/data/")
  set(engine ${all})
  list(FILTER engine EXCLUDE REGEX "/ui/")
  set(ui ${all})
  list(FILTER ui INCLUDE REGEX "/ui/")
  list(FILTER engine EXCLUDE REGEX "/tests/support/")

  file(GLOB support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(zv_test_support OBJECT ${support} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  zv_common(zv_test_support)
  target_link_libraries(zv_test_support PUBLIC GTest::gtest GTest::gmock Qt6::Widgets)

  # The mixer's allocation count replaces the global operator new: it gets a
  # binary of its own, so the other suites keep the sanitizers' allocators
  # (the check of new against delete, the thread checker's view of the heap).
  set(alloc ${PROJECT_SOURCE_DIR}/tests/media/audio_alloc_test.cpp)
  list(REMOVE_ITEM engine ${alloc})
  add_executable(zv_alloc_tests ${alloc} ${PROJECT_SOURCE_DIR}/tests/media/audio_test_util.cpp)
  zv_common(zv_alloc_tests)
  target_link_libraries(zv_alloc_tests PRIVATE zv_engine zv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME zv_alloc_tests COMMAND zv_alloc_tests)

  add_executable(zv_tests ${engine})
  zv_common(zv_tests)
  target_link_libraries(zv_tests PRIVATE zv_engine zv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME zv_tests COMMAND zv_tests)
  set_tests_properties(zv_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  zv_unity(zv_tests)

  add_executable(zv_ui_tests ${ui})
  zv_common(zv_ui_tests)
  target_link_libraries(zv_ui_tests PRIVATE zv_ui zv_test_support GTest::gtest GTest::gmock Qt6::Test)
  set_target_properties(zv_ui_tests PROPERTIES AUTOMOC ON)
  add_test(NAME zv_ui_tests COMMAND zv_ui_tests)
  zv_unity(zv_ui_tests)
  set_tests_properties(zv_ui_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96")

  zv_tools()

  # The running program end to end: its own wiring, offscreen, with a
  # recording MIDI port and a capturing audio sink.
  file(GLOB e2e CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*.cpp)
  if(e2e)
    add_executable(zv_e2e_tests ${e2e})
    zv_common(zv_e2e_tests)
    target_link_libraries(zv_e2e_tests PRIVATE zv_app zv_test_support GTest::gtest GTest::gmock Qt6::Test)
    set_target_properties(zv_e2e_tests PROPERTIES AUTOMOC ON)
    target_compile_definitions(zv_e2e_tests PRIVATE ZV_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
    add_test(NAME zv_e2e_tests COMMAND zv_e2e_tests)
    if(TARGET shortcut_docs)
      add_dependencies(zv_e2e_tests shortcut_docs)
    endif()
    zv_unity(zv_e2e_tests)
    # Alone: it checks times a performer would notice (notes, pictures), which
    # the other suites' load on a small machine would blur.
    set_tests_properties(zv_e2e_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96" RUN_SERIAL ON)

    # Keys as the X server delivers them (its test extension presses them):
    # the same binary on a virtual display of its own, only those tests.
    pkg_check_modules(XCB_XTEST IMPORTED_TARGET xcb xcb-xtest)
    find_program(ZV_XVFB_RUN xvfb-run)
    if(XCB_XTEST_FOUND AND ZV_XVFB_RUN)
      target_link_libraries(zv_e2e_tests PRIVATE PkgConfig::XCB_XTEST)
      target_compile_definitions(zv_e2e_tests PRIVATE ZV_HAVE_XTEST=1)
      add_test(NAME zv_e2e_xserver_tests
               COMMAND ${ZV_XVFB_RUN} -a -s "-screen 0 1280x800x24 -dpi 96"
                       env QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 $<TARGET_FILE:zv_e2e_tests>
                       --gtest_filter=KeysFromTheXServer.*)
      set_tests_properties(zv_e2e_xserver_tests PROPERTIES RUN_SERIAL ON
                           ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan_xserver.supp")
    endif()

    # Media for the end-to-end tests, made at build time (a test never starts
    # a program): a tone as MP3 and a short clip with moving pictures and sound.
    find_program(ZV_FFMPEG ffmpeg)
    set(e2e_media ${CMAKE_BINARY_DIR}/e2e_media)
    if(ZV_FFMPEG)
      add_custom_command(
        OUTPUT ${e2e_media}/tone.mp3 ${e2e_media}/long.mp3 ${e2e_media}/clip.mp4
        COMMAND ${CMAKE_COMMAND} -E make_directory ${e2e_media}
        COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:duration=8
                -c:a libmp3lame -b:a 128k ${e2e_media}/tone.mp3
        COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=frequency=880:duration=60
                -af volume=4 -c:a libmp3lame -b:a 128k ${e2e_media}/long.mp3
        COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=5
                -f lavfi -i sine=frequency=330:duration=5 -c:v mpeg4 -q:v 2 -g 12 -pix_fmt yuv420p -c:a aac
                -shortest ${e2e_media}/clip.mp4
        VERBATIM)
      add_custom_target(zv_e2e_media DEPENDS ${e2e_media}/tone.mp3 ${e2e_media}/long.mp3 ${e2e_media}/clip.mp4)
      add_dependencies(zv_e2e_tests zv_e2e_media)
    endif()
    target_compile_definitions(zv_e2e_tests PRIVATE ZV_E2E_MEDIA="${e2e_media}")

    # The layout check: every window walked on X screens of three sizes,
    # without and with a window manager. Its script starts the X servers, so
    # the binary never starts a process itself.
    file(GLOB layout_check CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/layout/*.cpp)
    add_executable(zv_layout_tests ${layout_check} ${PROJECT_SOURCE_DIR}/tests/e2e/harness.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/e2e/main.cpp)
    zv_common(zv_layout_tests)
    target_link_libraries(zv_layout_tests PRIVATE zv_app zv_test_support GTest::gtest GTest::gmock Qt6::Test)
    set_target_properties(zv_layout_tests PROPERTIES AUTOMOC ON)
    target_compile_definitions(zv_layout_tests PRIVATE ZV_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
    if(TARGET shortcut_docs)
      add_dependencies(zv_layout_tests shortcut_docs)
    endif()
    foreach(wm IN ITEMS bare openbox)
      add_test(NAME zv_layout_check_${wm}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/layout/run_layout_check.sh $<TARGET_FILE:zv_layout_tests> ${wm})
      set_tests_properties(zv_layout_check_${wm} PROPERTIES RUN_SERIAL ON)
    endforeach()
  endif()

  # The start-up's message boxes above the always-on-top splash: the real
  # player on a virtual X display under a window manager (openbox), with
  # damaged library files.
  if(TARGET zavora)
    add_test(NAME zv_startup_boxes COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/startup_boxes_above_splash.sh
             $<TARGET_FILE:zavora> ${PROJECT_SOURCE_DIR}/tests/data/jet/songs.zv5pro)
    set_tests_properties(zv_startup_boxes PROPERTIES RUN_SERIAL ON TIMEOUT 300)
  endif()

  foreach(sub IN LISTS ZV_TEST_FOLDERS)
    set(mine ${engine})
    list(FILTER mine INCLUDE REGEX "/tests/${sub}/")
    if(NOT mine)
      continue()
    endif()
    set(objs zv_obj_app_states)
    foreach(dep IN LISTS ZV_DEPS_${sub})
      list(APPEND objs zv_obj_${dep})
    endforeach()
    add_executable(zv_tests_${sub} EXCLUDE_FROM_ALL ${mine})
    zv_common(zv_tests_${sub})
    target_link_libraries(zv_tests_${sub} PRIVATE ${objs} zv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  endforeach()

  # The crash driver of the library file commands: one command, killed at a
  # named point; the kill test (tests/database) starts it as a child process.
  add_executable(zv_db_driver ${PROJECT_SOURCE_DIR}/tests/support/zv_db_driver/main.cpp)
  zv_common(zv_db_driver)
  target_link_libraries(zv_db_driver PRIVATE zv_engine zv_test_support GTest::gtest)
  foreach(t zv_tests zv_tests_database)
    if(TARGET ${t})
      add_dependencies(${t} zv_db_driver)
      target_compile_definitions(${t} PRIVATE ZV_DB_DRIVER="$<TARGET_FILE:zv_db_driver>")
    endif()
  endforeach()

  # The import's crash driver: one folder import from a JSON request, killed
  # at a named point; the import's kill test (tests/library) starts it.
  add_executable(zv_import_driver ${PROJECT_SOURCE_DIR}/tests/support/zv_import_driver/main.cpp)
  zv_common(zv_import_driver)
  target_link_libraries(zv_import_driver PRIVATE zv_engine)
  foreach(t zv_tests zv_tests_library)
    if(TARGET ${t})
      add_dependencies(${t} zv_import_driver)
      target_compile_definitions(${t} PRIVATE ZV_IMPORT_DRIVER="$<TARGET_FILE:zv_import_driver>")
    endif()
  endforeach()

  # Clips for the frame decoder's tests, made at build time by FFmpeg's own
  # encoders in the containers video songs come in. Frame N shows N % 16 in
  # its left half and N / 16 in its right half, so a picture tells its frame
  # through lossy coding. Scene-cut detection is off: key frames come every
  # 12 pictures, as a real clip's do. The MPEG-1 file starts at about 0.53 s
  # (the muxer's preload) and the FLV's first picture comes 25 ms after its
  # sound, as the encoders make them; the MPEG-1 one is coded at a constant
  # rate, so that every picture carries its own time stamp as in a real clip.
  # Tests read them through ZV_VIDEO_MEDIA (tests/video/video_clips.h,
  # tests/media/audio_test_util.h).
  find_program(ZV_FFMPEG ffmpeg)
  set(video_media ${CMAKE_BINARY_DIR}/video_media)
  if(ZV_FFMPEG)
    set(clips)
    foreach(spec "clip.mpg|25|-c:v mpeg1video -bf 2 -b:v 2M -minrate 2M -maxrate 2M -bufsize 1M -c:a mp2"
                 "clip.flv|25|-c:v flv1 -q:v 2 -c:a libmp3lame -ar 44100"
                 "clip.avi|25|-c:v mpeg4 -q:v 2 -c:a mp2"
                 "clip.wmv|25|-c:v wmv2 -q:v 2 -c:a wmav2"
                 "clip.mp4|25|-c:v mpeg4 -q:v 2 -c:a aac"
                 "ntsc.avi|30000/1001|-c:v mpeg4 -q:v 2 -c:a mp2"
                 "ntsc.wmv|30000/1001|-c:v wmv2 -q:v 2 -c:a wmav2")
      string(REPLACE "|" ";" parts "${spec}")
      list(GET parts 0 name)
      list(GET parts 1 rate)
      list(GET parts 2 codecs)
      separate_arguments(codecs UNIX_COMMAND "${codecs}")
      set(pic "color=c=black:s=64x48:r=${rate}:d=8,format=yuv444p,geq=lum='22+13*if(lt(X,W/2),mod(N,16),trunc(N/16))':cb=128:cr=128")
      add_custom_command(
        OUTPUT ${video_media}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${video_media}
        COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i ${pic}
                -f lavfi -i sine=frequency=440:duration=8 -g 12 -sc_threshold 1000000000 -pix_fmt yuv420p
                ${codecs} -shortest ${video_media}/${name}
        DEPENDS ${PROJECT_SOURCE_DIR}/cmake/zavora.cmake
        VERBATIM)
      list(APPEND clips ${video_media}/${name})
    endforeach()
    # Sound without pictures: a WAV (not a video container) and an M4A.
    add_custom_command(
      OUTPUT ${video_media}/tone.wav ${video_media}/tone.m4a
      COMMAND ${CMAKE_COMMAND} -E make_directory ${video_media}
      COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=duration=1 ${video_media}/tone.wav
      COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -i ${video_media}/tone.wav -c:a aac
              ${video_media}/tone.m4a
      VERBATIM)
    list(APPEND clips ${video_media}/tone.wav ${video_media}/tone.m4a)
    # Frame k a solid grey of 8 k + 4 (k < 31), 1.2 s, with and without a
    # tone; a 1 s clip with a stereo tone for the sound export; 2 s of
    # pictures without sound; over two hours of silence as FLAC (it
    # compresses to next to nothing).
    set(grey "color=c=black:s=64x48:r=25:d=1.2,format=yuv444p,geq=lum='16+(8*N+4)*219/255':cb=128:cr=128")
    add_custom_command(
      OUTPUT ${video_media}/grey.mp4 ${video_media}/grey_silent.mp4 ${video_media}/export.mp4
             ${video_media}/pictures_only.mp4 ${video_media}/silence_2h.flac
      COMMAND ${CMAKE_COMMAND} -E make_directory ${video_media}
      COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i ${grey}
              -f lavfi -i sine=frequency=440:duration=1.2 -c:v mpeg4 -g 12 -pix_fmt yuv420p -q:v 1
              -c:a aac -shortest ${video_media}/grey.mp4
      COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i ${grey}
              -c:v mpeg4 -g 12 -pix_fmt yuv420p -q:v 1 ${video_media}/grey_silent.mp4
      COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=blue:s=64x48:r=25:d=1
              -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -ac 2 -c:v mpeg4 -c:a aac -shortest
              ${video_media}/export.mp4
      COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=black:s=64x64:d=2
              -c:v mpeg4 -an ${video_media}/pictures_only.mp4
      COMMAND ${ZV_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 7300
              -c:a flac ${video_media}/silence_2h.flac
      DEPENDS ${PROJECT_SOURCE_DIR}/cmake/zavora.cmake
      VERBATIM)
    list(APPEND clips ${video_media}/grey.mp4 ${video_media}/grey_silent.mp4 ${video_media}/export.mp4
         ${video_media}/pictures_only.mp4 ${video_media}/silence_2h.flac)
    add_custom_target(zv_video_media DEPENDS ${clips})
    add_dependencies(zv_tests zv_video_media)
    foreach(t zv_tests_video zv_tests_media)
      if(TARGET ${t})
        add_dependencies(${t} zv_video_media)
      endif()
    endforeach()
  endif()
  target_compile_definitions(zv_tests PRIVATE ZV_VIDEO_MEDIA="${video_media}")
  foreach(t zv_tests_video zv_tests_media)
    if(TARGET ${t})
      target_compile_definitions(${t} PRIVATE ZV_VIDEO_MEDIA="${video_media}")
    endif()
  endforeach()
endfunction()

# The layer check over src/ (cmake/include_check.cpp), from the layer chain and
# the "Upward includes" table of ARCHITECTURE.md; its own fixture shows that it
# finds what it should (an include upward, an engine file including a window's
# header, one of the wiring's, a stale table row) and lets the rest through.
function(zv_include_check)
  add_executable(zv_include_check ${PROJECT_SOURCE_DIR}/cmake/include_check.cpp)
  target_compile_options(zv_include_check PRIVATE ${ZV_WARNINGS})
  add_test(NAME include_layers
           COMMAND zv_include_check ${PROJECT_SOURCE_DIR}/ARCHITECTURE.md ${PROJECT_SOURCE_DIR}/src)
  set(fixture ${PROJECT_SOURCE_DIR}/tests/data/include_check)
  add_test(NAME include_layers_finds_faults
           COMMAND zv_include_check ${fixture}/ARCHITECTURE.md ${fixture}/src)
  set_tests_properties(include_layers_finds_faults PROPERTIES PASS_REGULAR_EXPRESSION
    "^high/ui/panel.h:3: includes \"app/wiring.h\", the wiring\nloose/file.h: its folder has no place in the layer chain\nlow/bad.cpp:3: includes \"high/top.h\", of `high`, above `low`\nlow/bad.cpp:4: includes \"low/ui/window.h\", a window's header, from engine code\nlow/sub/deep.cpp:1: includes \"mid/middle.h\", of `mid`, above `low/sub`\nthe Upward includes table names `low/gone.cpp` including `high/top.h`, which it no longer does \\(remove the row\\)\n9 files checked against 5 ranked folders, 6 findings\n$")
endfunction()

function(zv_benchmarks)
  find_package(benchmark QUIET)
  add_custom_target(bench)
  if(NOT benchmark_FOUND)
    return()
  endif()
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/bench/*)
  foreach(d IN LISTS dirs)
    if(NOT IS_DIRECTORY ${d} OR d MATCHES "/bench/fuzz$")
      continue()
    endif()
    get_filename_component(name ${d} NAME)
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    if(NOT srcs)
      continue()
    endif()
    add_executable(bench_${name} EXCLUDE_FROM_ALL ${srcs} ${PROJECT_SOURCE_DIR}/bench/bench_main.cpp)
    zv_common(bench_${name})
    target_link_libraries(bench_${name} PRIVATE zv_ui benchmark::benchmark)
    add_dependencies(bench bench_${name})
    if(name STREQUAL "songlists")
      target_sources(bench_songlists PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/song_library.cpp)
    endif()
    if(name STREQUAL "library")
      # The import's tree, the scan's folder tree and the libraries come from
      # the tests' own writers.
      target_sources(bench_library PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/import_tree.cpp
                     ${PROJECT_SOURCE_DIR}/tests/support/folder_tree.cpp
                     ${PROJECT_SOURCE_DIR}/tests/support/media_fixtures.cpp
                     ${PROJECT_SOURCE_DIR}/tests/support/song_library.cpp)
    endif()
    if(name STREQUAL "explorer")
      # The explorer's benchmarks walk the generated folder trees of the tests.
      target_sources(bench_explorer PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/folder_tree.cpp)
    endif()
    if(name STREQUAL "database")
      # The song database's benchmarks write the project's generated library
      # and compare with the sqlite3 command, which loads our extension.
      target_sources(bench_database PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/song_library.cpp)
      add_dependencies(bench_database zv_sqlite_ext)
      target_compile_definitions(bench_database PRIVATE ZV_SQLITE_EXT="$<TARGET_FILE:zv_sqlite_ext>")
    endif()
  endforeach()
endfunction()

# One libFuzzer target per tests/fuzz/*.cpp; configure with CXX=clang++ -DZV_FUZZ=ON.
function(zv_fuzzers)
  if(NOT ZV_FUZZ)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(src IN LISTS srcs)
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" name ${name})
    add_executable(fuzz_${name} ${src})
    zv_common(fuzz_${name})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE zv_engine)
  endforeach()
endfunction()
