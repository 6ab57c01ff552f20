# Build helpers shared by every subsystem.
#
# The game's libraries and what each may use come from the layer table,
# cmake/Layers.txt (odyssa_layer_libraries below): each library links only
# the libraries below it, and an executable links the library it needs.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(ODY_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ODY_EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(ODY_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(ODY_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(ODY_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ODY_STB REQUIRED IMPORTED_TARGET stb)

# The linker: some 140 executables each link the whole game (every test
# executable, the fuzz runners, the tools), and the default one spends three
# times as long on them as gold, which comes with the same binutils. lld,
# where it is installed, takes 40% less time than gold on the sanitizer
# build's links (their line tables), and as long on the others. The first of
# the list that links is taken.
set(ODYSSA_LINKER lld gold CACHE STRING
  "Linkers to try for every executable, in order (-fuse-ld=<name>); empty: the compiler's default")
if(ODYSSA_LINKER)
  include(CheckLinkerFlag)
  set(ODYSSA_LINKER_USED "")
  foreach(linker IN LISTS ODYSSA_LINKER)
    check_linker_flag(CXX "-fuse-ld=${linker}" ODYSSA_LINKER_${linker}_WORKS)
    if(ODYSSA_LINKER_${linker}_WORKS)
      set(ODYSSA_LINKER_USED ${linker})
      break()
    endif()
  endforeach()
  if(ODYSSA_LINKER_USED)
    add_link_options(-fuse-ld=${ODYSSA_LINKER_USED})
  else()
    message(STATUS "None of the linkers ${ODYSSA_LINKER} usable: the compiler's default links")
  endif()
endif()

# Precompiled headers: every translation unit of the test executables parses
# the test framework's headers and the same standard ones, often for longer
# than its own code. One precompiled header is made for them all. (The game's
# libraries go without: with it GCC 12 warns falsely on string concatenations
# it inlines differently.) A compiler cache (a developer's
# CMAKE_CXX_COMPILER_LAUNCHER) caches whole units instead and would not take
# them, so with a launcher they are left out.
option(ODYSSA_PCH "Precompile the test executables' common headers" ON)
set(ODYSSA_PCH_HEADERS <algorithm> <array> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <memory> <string> <utility> <vector>)
if(ODYSSA_PCH AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT ODYSSA_FUZZ)
  set(ODYSSA_USE_PCH ON)
else()
  set(ODYSSA_USE_PCH OFF)
endif()

# odyssa_test_pch(<target>): the test executable reuses the tests'
# precompiled header, made by a small executable of its own built with the
# same flags, so no test waits on another's whole build.
function(odyssa_test_pch target)
  if(NOT ODYSSA_USE_PCH)
    return()
  endif()
  if(NOT TARGET odyssa_testpch)
    set(anchor ${CMAKE_BINARY_DIR}/pch/TestPch.cpp)
    if(NOT EXISTS ${anchor})
      file(WRITE ${anchor} "int main() { return 0; }\n")
    endif()
    add_executable(odyssa_testpch ${anchor})
    target_link_libraries(odyssa_testpch PRIVATE odyssa_deps GTest::gtest)
    set_target_properties(odyssa_testpch PROPERTIES UNITY_BUILD OFF)
    target_precompile_headers(odyssa_testpch PRIVATE <gtest/gtest.h> ${ODYSSA_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM odyssa_testpch)
endfunction()

add_library(odyssa_deps INTERFACE)
target_link_libraries(odyssa_deps INTERFACE
  PkgConfig::ODY_SDL2 PkgConfig::ODY_EPOXY PkgConfig::ODY_FFMPEG
  PkgConfig::ODY_TINYXML2 PkgConfig::ODY_SQLITE PkgConfig::ODY_STB
  Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(odyssa_deps INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(odyssa_deps INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)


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

# The game's libraries, one per library of the layer table: `odyssa_<name>`
# made of the .cpp files directly in its folders (never those of a folder
# below, which is a member of its own) and of its units, linked to the
# libraries it uses. The last library is the top one, which pulls in all the
# others; ODYSSA_TOP_LIBRARY names it.
function(odyssa_layer_libraries)
  set(table ${PROJECT_SOURCE_DIR}/cmake/Layers.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines)
  set(libs "")
  set(current "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    if(line MATCHES "^library[ \t]+([A-Za-z0-9_]+)([ \t]+uses[ \t]+(.*))?$")
      set(current ${CMAKE_MATCH_1})
      list(APPEND libs ${current})
      separate_arguments(uses_${current} UNIX_COMMAND "${CMAKE_MATCH_3}")
      set(members_${current} "")
    elseif(line MATCHES "^[ \t]+face[ \t]")
      # Public headers: only the include check reads them.
    elseif(current AND line MATCHES "^[ \t]+([^ \t].*)$")
      separate_arguments(found UNIX_COMMAND "${CMAKE_MATCH_1}")
      list(APPEND members_${current} ${found})
    endif()
  endforeach()

  # A unit belongs to its own library, not to its folder's.
  set(claimed "")
  foreach(lib IN LISTS libs)
    foreach(member IN LISTS members_${lib})
      if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${member})
        list(APPEND claimed ${PROJECT_SOURCE_DIR}/${member}.cpp)
      endif()
    endforeach()
  endforeach()

  foreach(lib IN LISTS libs)
    set(sources "")
    foreach(member IN LISTS members_${lib})
      if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${member})
        file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${member}/*.cpp)
        # A main.cpp is an executable's own.
        list(REMOVE_ITEM found ${claimed} ${PROJECT_SOURCE_DIR}/${member}/main.cpp)
        list(APPEND sources ${found})
      elseif(EXISTS ${PROJECT_SOURCE_DIR}/${member}.cpp)
        list(APPEND sources ${PROJECT_SOURCE_DIR}/${member}.cpp)
      endif()
    endforeach()
    set(uses odyssa_deps)
    foreach(used IN LISTS uses_${lib})
      list(APPEND uses odyssa_${used})
    endforeach()
    if(sources)
      add_library(odyssa_${lib} STATIC ${sources})
      target_link_libraries(odyssa_${lib} PUBLIC ${uses})
      set_target_properties(odyssa_${lib} PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
    else()
      add_library(odyssa_${lib} INTERFACE)
      target_link_libraries(odyssa_${lib} INTERFACE ${uses})
    endif()
  endforeach()

  list(GET libs -1 top)
  set(ODYSSA_TOP_LIBRARY odyssa_${top} PARENT_SCOPE)
  set(ODYSSA_LIBRARIES ${libs} PARENT_SCOPE)
endfunction()

set(ODYSSA_TEST_SHARDS 0 CACHE STRING
  "0: every test case is its own CTest test; N: each test executable runs as N CTest shards (times its SHARD_FACTOR)")
set(ODYSSA_TEST_SEED 0 CACHE STRING
  "0: shards run their cases in the order of the sources; N: each shard shuffles its cases with seed N")

# odyssa_test(<name> [SHARD_FACTOR <n>] FOLDERS <dir>...)
# One GoogleTest executable per subsystem; each test case is its own CTest
# test, or each executable runs as ODYSSA_TEST_SHARDS shards, times
# SHARD_FACTOR for an executable whose cases are long (the whole game's runs),
# so that its shards take about as long as the others'.
function(odyssa_test name)
  cmake_parse_arguments(ARG "" "SHARD_FACTOR" "FOLDERS" ${ARGN})
  if(NOT ARG_SHARD_FACTOR)
    set(ARG_SHARD_FACTOR 1)
  endif()
  odyssa_collect_sources(sources ${ARG_FOLDERS})
  if(NOT sources)
    return()
  endif()
  # The headless drivers and the sample tree are set inside every test
  # executable (tests/support/TestEnvironment.cpp), so a test started by hand
  # runs exactly as under CTest. Its object is built once for all of them
  # (an object library: a static library would drop the unreferenced object).
  if(NOT TARGET odyssa_testenvironment)
    add_library(odyssa_testenvironment OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
    target_compile_definitions(odyssa_testenvironment PRIVATE
      "ODYSSA2_TEST_SAMPLE=\"${CMAKE_BINARY_DIR}/sample\"")
    set_target_properties(odyssa_testenvironment PROPERTIES UNITY_BUILD OFF)
  endif()
  add_executable(${name} ${sources})
  # The data builders of tools/ that the tests write their fixtures with.
  get_property(builders GLOBAL PROPERTY ODYSSA_TEST_BUILDERS)
  target_link_libraries(${name} PRIVATE odyssa_testenvironment ${ODYSSA_TOP_LIBRARY} odyssa_bareplayer
    odyssa_testsupport ${builders} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  odyssa_test_pch(${name})
  if(ODYSSA_TEST_SHARDS GREATER 0)
    # Each shard runs its share of the cases in one process: the suite must
    # not depend on a test running alone, and start-up is paid once a shard.
    # With a seed the cases of a shard run shuffled (the same order every
    # run): a test that leans on what an earlier one left behind fails.
    set(shuffle "")
    if(ODYSSA_TEST_SEED GREATER 0)
      set(shuffle GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=${ODYSSA_TEST_SEED})
    endif()
    math(EXPR shards "${ODYSSA_TEST_SHARDS} * ${ARG_SHARD_FACTOR}")
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard}
        COMMAND ${CMAKE_COMMAND} -E env GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${shard}
                ${shuffle} $<TARGET_FILE:${name}>
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      # A clean build has no timings yet: the long shards are marked so they
      # start first and the short executables fill the cores beside them,
      # rather than one long shard starting last and running alone.
      if(ARG_SHARD_FACTOR GREATER 1)
        set_tests_properties(${name}.shard${shard} PROPERTIES COST 1000)
      endif()
    endforeach()
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
endfunction()
