# Helpers shared by every folder: one library per layer, test areas, fuzz
# targets and benchmarks. Sources are globbed so that adding a class never
# means editing a list.
include(GoogleTest)

# vx_add_layer(NAME DIR [DEPS ...]): a static library of every .cpp under DIR
# (but main.cpp files and paths matching VX_LAYER_EXCLUDE).
function(vx_add_layer name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(VX_LAYER_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${VX_LAYER_EXCLUDE}")
  endif()
  if(NOT srcs)
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "// This layer has no sources yet.\n")
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# vx_add_test_area(AREA): tests/AREA/*.cpp become one executable whose tests are
# named AREA.Suite.Test; tests/AREA/threads/*.cpp another one labelled "threads".
function(vx_add_test_area area)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${area})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB thread_srcs CONFIGURE_DEPENDS ${dir}/threads/*.cpp)
  if(srcs)
    add_executable(test_${area} ${srcs})
    target_link_libraries(test_${area} PRIVATE vx_test_deps)
    gtest_discover_tests(test_${area} TEST_PREFIX "${area}." DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS "${area}")
  endif()
  if(thread_srcs)
    add_executable(test_${area}_threads ${thread_srcs})
    target_link_libraries(test_${area}_threads PRIVATE vx_test_deps)
    gtest_discover_tests(test_${area}_threads TEST_PREFIX "${area}." DISCOVERY_MODE PRE_TEST
                         PROPERTIES LABELS threads)
  endif()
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
    add_executable(replay_${area}_${name} ${src} ${CMAKE_CURRENT_SOURCE_DIR}/ReplayMain.cpp)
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

# vx_add_bench(NAME SRC): a Google Benchmark program bench_NAME.
function(vx_add_bench name src)
  add_executable(bench_${name} ${src})
  target_link_libraries(bench_${name} PRIVATE vx_bench_deps)
endfunction()
