# Helpers shared by every folder.  Each source folder is one static library
# built from the *.cpp / *.c files that lie directly in it (sub-folders such
# as qt/ are separate libraries, unless named with SUBDIRS: a folder split by
# area, such as cad/shell, is still one library); a folder with no sources
# yet becomes an INTERFACE library so that its dependants link regardless.

function(cw_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PUBLIC_INCLUDES;EXCLUDE;SUBDIRS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(_globs ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  foreach(_sub IN LISTS ARG_SUBDIRS)
    list(APPEND _globs ${ARG_DIR}/${_sub}/*.cpp ${ARG_DIR}/${_sub}/*.c)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${_ex}")
  endforeach()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${CW_SOURCE_ROOT} ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${CW_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CW_SOURCE_ROOT} ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest executable per test folder, registered as one CTest test.
# Extra ENV entries are appended to the common test environment.
function(cw_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV;SOURCES" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND _srcs ${ARG_SOURCES})
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${CW_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    CW_TESTDATA_DIR="${CW_TESTDATA_DIR}"
    CW_SOURCE_DIR="${CW_SOURCE_ROOT}"
    CW_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    CW_PYTHON="${CW_PYTHON}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${CW_TEST_ENV};${ARG_ENV}"
    TIMEOUT 900)
endfunction()

# A Google Benchmark executable under bench/.  Built with the tests so it
# never rots; run by hand (scripts/bench.sh), never by CTest.
function(cw_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT CW_BUILD_BENCH)
    return()
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND _srcs ${ARG_SOURCES})
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_options(${name} PRIVATE ${CW_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    CW_TESTDATA_DIR="${CW_TESTDATA_DIR}" CW_PYTHON="${CW_PYTHON}")
endfunction()

# A test compiled with AddressSanitizer and UndefinedBehaviorSanitizer from
# the listed sources only (library sources included directly), so the
# sanitized build stays small and needs no second build tree.
function(cw_sanitized_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # float-cast-overflow is named on its own: GCC leaves it out of "undefined".
  set(_san -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined,float-cast-overflow)
  target_compile_options(${name} PRIVATE ${_san} ${CW_WARNINGS})
  target_link_options(${name} PRIVATE ${_san})
  target_include_directories(${name} PRIVATE ${CW_SOURCE_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CW_TESTDATA_DIR="${CW_TESTDATA_DIR}"
    CW_SOURCE_DIR="${CW_SOURCE_ROOT}"
    CW_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    CW_PYTHON="${CW_PYTHON}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${CW_TEST_ENV};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENV}"
    TIMEOUT 900)
endfunction()
