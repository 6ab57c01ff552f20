# Build helpers shared by every subsystem.
#
# Each subsystem is one static library made of the sources of its folders.
# The subsystems call each other both ways (the platform spine calls the
# game's frame function, the game calls the platform), so every executable
# links them all through one rescanned link group: `odyssa_engine`.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(ODY_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ODY_EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(ODY_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(ODY_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(ODY_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ODY_STB REQUIRED IMPORTED_TARGET stb)

add_library(odyssa_deps INTERFACE)
target_link_libraries(odyssa_deps INTERFACE
  PkgConfig::ODY_SDL2 PkgConfig::ODY_EPOXY PkgConfig::ODY_FFMPEG
  PkgConfig::ODY_TINYXML2 PkgConfig::ODY_SQLITE PkgConfig::ODY_STB
  Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(odyssa_deps INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(odyssa_deps INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)

set_property(GLOBAL PROPERTY ODYSSA_LIBRARIES "")

# Every .cpp below the given folders (relative to the calling CMakeLists);
# a folder that does not exist yet is skipped.
function(odyssa_collect_sources out)
  set(sources "")
  foreach(folder IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
      list(APPEND sources ${found})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# odyssa_library(<name> FOLDERS <dir>... LOOSE <dir>...)
# A subsystem library from every .cpp below the FOLDERS and the .cpp files
# directly in the LOOSE folders (not below them), relative to the calling
# CMakeLists. A folder that does not exist yet is skipped.
function(odyssa_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LOOSE" ${ARGN})
  odyssa_collect_sources(sources ${ARG_FOLDERS})
  foreach(folder IN LISTS ARG_LOOSE)
    file(GLOB loose CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${loose})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC odyssa_deps)
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
  set_property(GLOBAL APPEND PROPERTY ODYSSA_LIBRARIES ${name})
endfunction()

function(odyssa_finish_engine)
  get_property(libs GLOBAL PROPERTY ODYSSA_LIBRARIES)
  list(JOIN libs "," joined)
  add_library(odyssa_engine INTERFACE)
  target_link_libraries(odyssa_engine INTERFACE
    "$<LINK_GROUP:RESCAN,${joined}>" odyssa_deps)
endfunction()

set(ODYSSA_TEST_SHARDS 0 CACHE STRING
  "0: every test case is its own CTest test; N: each test executable runs as N CTest shards")

# odyssa_test(<name> FOLDERS <dir>...)
# One GoogleTest executable per subsystem; each test case is its own CTest
# test, or each executable runs as ODYSSA_TEST_SHARDS shards.
function(odyssa_test name)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  odyssa_collect_sources(sources ${ARG_FOLDERS})
  if(NOT sources)
    return()
  endif()
  # The headless drivers and the sample tree are set inside every test
  # executable (tests/support/TestEnvironment.cpp), so a test started by hand
  # runs exactly as under CTest.
  set(env_source ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  add_executable(${name} ${sources} ${env_source})
  set_source_files_properties(${env_source} TARGET_DIRECTORY ${name} PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON
    COMPILE_DEFINITIONS "ODYSSA2_TEST_SAMPLE=\"${CMAKE_BINARY_DIR}/sample\"")
  target_link_libraries(${name} PRIVATE odyssa_engine odyssa_testsupport
    GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  if(ODYSSA_TEST_SHARDS GREATER 0)
    # Each shard runs its share of the cases in one process: the suite must
    # not depend on a test running alone, and start-up is paid once a shard.
    math(EXPR last "${ODYSSA_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard}
        COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${ODYSSA_TEST_SHARDS} GTEST_SHARD_INDEX=${shard}
                $<TARGET_FILE:${name}>
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    endforeach()
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
endfunction()
