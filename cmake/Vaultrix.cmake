# Helpers shared by every folder: one library per layer, test areas, fuzz
# targets and benchmarks. Sources are globbed so that adding a class never
# means editing a list.
include(GoogleTest)

# vx_add_layer(NAME DIRS [DEPS ...]): a static library of every .cpp under the
# directories of the list DIRS (but main.cpp files and paths matching
# VX_LAYER_EXCLUDE), linking DEPS.
function(vx_add_layer name dirs)
  set(srcs)
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(VX_LAYER_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${VX_LAYER_EXCLUDE}")
  endif()
  if(NOT srcs)
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "// This layer has no sources yet.\n")
  endif()
  add_library(${name} STATIC ${srcs})
  list(REMOVE_ITEM ARGN "-")
  target_link_libraries(${name} PUBLIC ${ARGN})
  vx_unity_library(${name})
endfunction()

# Libraries build as unity batches too: one translation unit per batch parses
# the runtime's headers once instead of once per file, which matters most in
# the sanitizer presets. The libraries whose files share file-local names
# (statics holders, element helpers) stay out of it.
set(VX_LIBRARIES_OUTSIDE_UNITY vx_runtime vx_core vx_game3d)
set(VX_LIBRARY_UNITY_BATCH 16)
function(vx_unity_library name)
  if(NOT name IN_LIST VX_LIBRARIES_OUTSIDE_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${VX_LIBRARY_UNITY_BATCH})
  endif()
endfunction()

# vx_add_test_area(AREA): tests/AREA/*.cpp become one executable whose tests are
# named AREA.Suite.Test; tests/AREA/threads/*.cpp another one labelled "threads".
# Both share the precompiled header of vx_test_pch and are unity builds in
# batches of VX_TEST_UNITY_BATCH files, but for the areas in
# VX_TEST_AREAS_OUTSIDE_UNITY (see tests/CMakeLists.txt). With
# VX_THREADS_TESTS_ONLY (the tsan preset) only the threads executables exist.
function(vx_add_test_area area)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${area})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB thread_srcs CONFIGURE_DEPENDS ${dir}/threads/*.cpp)
  if(srcs AND NOT VX_THREADS_TESTS_ONLY)
    vx_add_test_executable(test_${area} ${area} "${area}" ${srcs})
  endif()
  if(thread_srcs)
    vx_add_test_executable(test_${area}_threads ${area} threads ${thread_srcs})
  endif()
endfunction()

function(vx_add_test_executable target area labels)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE vx_test_deps)
  target_precompile_headers(${target} REUSE_FROM vx_test_pch)
  if(NOT area IN_LIST VX_TEST_AREAS_OUTSIDE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${VX_TEST_UNITY_BATCH})
  endif()
  # The test list is read from the program before its tests run; a sanitizer
  # build on a busy machine takes longer than CMake's default 5 s to start,
  # and a list not read fails the whole run.
  gtest_discover_tests(${target} TEST_PREFIX "${area}." DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 300 PROPERTIES LABELS "${labels}")
endfunction()

# vx_add_fuzz_area(AREA): fuzz/AREA/NAME.cpp defines LLVMFuzzerTestOneInput.
# With VX_FUZZ it becomes a libFuzzer binary fuzz_AREA_NAME; in every build a
# replay binary runs its seed corpus fuzz/AREA/corpus/NAME as the ctest
# AREA.Fuzz.NAME.
function(vx_add_fuzz_area area)
  file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  foreach(src ${targets})
    get_filename_component(name ${src} NAME_WE)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${area}/corpus/${name})
    add_executable(replay_${area}_${name} ${src} $<TARGET_OBJECTS:vx_fuzz_replay_main>)
    target_link_libraries(replay_${area}_${name} PRIVATE vx_fuzz_deps)
    add_test(NAME ${area}.Fuzz.${name} COMMAND replay_${area}_${name} ${corpus})
    set_tests_properties(${area}.Fuzz.${name} PROPERTIES LABELS "${area};fuzz")
    if(VX_FUZZ)
      add_executable(fuzz_${area}_${name} ${src})
      target_compile_options(fuzz_${area}_${name} PRIVATE -fsanitize=fuzzer)
      target_link_options(fuzz_${area}_${name} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(fuzz_${area}_${name} PRIVATE vx_fuzz_deps)
    endif()
  endforeach()
endfunction()

# vx_add_bench(NAME SRC): a Google Benchmark program bench_NAME, and the ctest
# bench.NAME (label bench) that runs each of its benchmarks for one short
# iteration: it checks that they set up and run without an error or a log
# line (the program's main fails them), it times nothing.
function(vx_add_bench name src)
  add_executable(bench_${name} ${src})
  target_link_libraries(bench_${name} PRIVATE vx_bench_deps)
  add_test(NAME bench.${name} COMMAND bench_${name} --benchmark_min_time=0)
  set_tests_properties(bench.${name} PROPERTIES LABELS bench ENVIRONMENT VX_BENCH_BRIEF=1)
endfunction()
