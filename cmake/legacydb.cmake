# The dump program of the old-database reader: a program of its own, because
# libmdb runs only in that child process (src/platform/legacydb/dump/). Its
# source leaves the platform library, which never links libmdb.
pkg_check_modules(LIBMDB IMPORTED_TARGET libmdb)

set(zv_mdb_dump_src ${PROJECT_SOURCE_DIR}/src/platform/legacydb/dump/zv_mdb_dump.cpp)
set(zv_mdb_dump_walk_src ${PROJECT_SOURCE_DIR}/src/platform/legacydb/dump/mdb_dump_walk.cpp)
if(TARGET zv_obj_platform_legacydb)
  get_target_property(zv_legacydb_srcs zv_obj_platform_legacydb SOURCES)
  list(FILTER zv_legacydb_srcs EXCLUDE REGEX "/legacydb/dump/")
  set_property(TARGET zv_obj_platform_legacydb PROPERTY SOURCES ${zv_legacydb_srcs})
endif()

if(LIBMDB_FOUND)
  add_executable(zv-mdb-dump ${zv_mdb_dump_src} ${zv_mdb_dump_walk_src}
    ${PROJECT_SOURCE_DIR}/src/platform/legacydb/mdb_stream.cpp
    ${PROJECT_SOURCE_DIR}/src/platform/legacydb/legacy_value.cpp)
  target_include_directories(zv-mdb-dump PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(zv-mdb-dump PRIVATE ${ZV_WARNINGS})
  target_link_libraries(zv-mdb-dump PRIVATE PkgConfig::LIBMDB)
  # It runs under a 1 GiB address-space limit, which the sanitizers' shadow
  # memory would exceed at once: it is always built plain.
  set_property(TARGET zv-mdb-dump PROPERTY COMPILE_OPTIONS ${ZV_WARNINGS})
  set_property(TARGET zv-mdb-dump PROPERTY LINK_OPTIONS "")
  # The player finds it beside itself; the tests are told where it is.
  if(TARGET zavora)
    add_dependencies(zavora zv-mdb-dump)
  endif()
  foreach(t zv_tests zv_e2e_tests)
    if(TARGET ${t})
      add_dependencies(${t} zv-mdb-dump)
      target_compile_definitions(${t} PRIVATE ZV_MDB_DUMP="$<TARGET_FILE:zv-mdb-dump>")
    endif()
  endforeach()
endif()

# The dump walk's fuzzer runs the walk in its own process over a file opened
# from memory: it links libmdb and the walk, as the dump program does.
if(TARGET fuzz_mdb_dump)
  if(LIBMDB_FOUND)
    target_sources(fuzz_mdb_dump PRIVATE ${zv_mdb_dump_walk_src})
    target_link_libraries(fuzz_mdb_dump PRIVATE PkgConfig::LIBMDB)
  else()
    target_compile_definitions(fuzz_mdb_dump PRIVATE ZV_NO_LIBMDB)
  endif()
endif()
