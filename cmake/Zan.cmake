# Shared build rules: one library per folder, warnings as errors on our code.

set(ZAN_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
# GCC 12 reports false -Wrestrict positives inside std::string and false
# -Wmaybe-uninitialized positives on moved std::optional<std::vector> at -O2/-O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZAN_WARNINGS -Wno-restrict -Wno-maybe-uninitialized)
endif()

if(ZAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: every object is instrumented for libFuzzer's coverage and checked by
# AddressSanitizer; the fuzz targets link libFuzzer itself (tests/fuzz).
if(ZAN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZAN_FUZZ needs clang (cmake --preset fuzz sets clang 16)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/sanitizer-ignorelist.txt)
  add_link_options(-fsanitize=address,undefined)
  # The default builds keep the code warning-free; a warning only clang gives does not
  # stop a fuzzing run.
  list(REMOVE_ITEM ZAN_WARNINGS -Werror)
endif()

# The ThreadSanitizer build of the suites labelled "tsan" (the connection tests).
if(ZAN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# zan_library(<name> [DEPS <targets...>])
# Builds every .cpp of the calling folder into a static library <name>.
function(zan_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${ZAN_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zan_test(<name> [DEPS <targets...>])
# Builds every .cpp of the calling folder into one GoogleTest executable run by ctest.
function(zan_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_compile_options(${name} PRIVATE ${ZAN_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZAN_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZAN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# zan_bench(<name> <source> [DEPS <targets...>])
function(zan_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${ZAN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
