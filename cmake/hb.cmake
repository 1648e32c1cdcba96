# hb_subsystem(NAME [DEPENDS lib...]): one static library per folder under src/, built from
# every .cpp in it. A folder with no sources yet gives an interface library, so that callers
# can link it before its code exists.
function(hb_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(hb_${name} STATIC ${sources})
    target_include_directories(hb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(hb_${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(hb_${name} INTERFACE)
    target_include_directories(hb_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(hb_${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# hb_test(NAME LABEL label SOURCES src... LIBS lib...): a GoogleTest program whose tests
# CTest lists one by one, each carrying the label (unit, peer or browser).
if(HB_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
function(hb_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} hb_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE HB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             HB_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# hb_fuzzer(NAME SOURCES src... LIBS lib...): a libFuzzer program (clang, HB_FUZZ=ON). The
# libraries it links are built with the fuzzer's coverage instrumentation too.
function(hb_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets fuzz_${name})
endfunction()
