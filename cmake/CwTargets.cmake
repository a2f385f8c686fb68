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

# A libFuzzer program built with clang++ (when found; CW_BUILD_FUZZERS=OFF
# leaves these out), every source instrumented
# (-fsanitize=fuzzer,address,undefined).  The tree's compiler is GCC, so
# each source is compiled by a custom command of its own (shared by the
# programs of one folder); DEFINES go to the sources listed under ENTRY
# only.  Part of the build; run by hand:
# <build folder>/<test folder>/libfuzzer/<name>.
option(CW_BUILD_FUZZERS "Build the libFuzzer programs when clang++ is found" ON)
function(cw_libfuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;ENTRY;DEFINES;INCLUDES;LIBS;DEPENDS" ${ARGN})
  if(NOT CW_BUILD_FUZZERS)
    return()
  endif()
  find_program(CW_CLANGXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15
               clang++-14)
  if(NOT CW_CLANGXX)
    return()
  endif()
  set(_flags -std=c++20 -g -O1 -fno-omit-frame-pointer
      -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -I${CW_SOURCE_ROOT} ${ARG_INCLUDES})
  set(_launcher)
  if(CCACHE_PROGRAM)
    set(_launcher ${CCACHE_PROGRAM})
  endif()
  set(_objs)
  get_property(_made DIRECTORY PROPERTY CW_LIBFUZZER_OBJECTS)
  foreach(_src IN LISTS ARG_SOURCES ARG_ENTRY)
    file(RELATIVE_PATH _rel ${CW_SOURCE_ROOT} ${_src})
    set(_defs)
    if(_src IN_LIST ARG_ENTRY)
      set(_obj ${CMAKE_CURRENT_BINARY_DIR}/libfuzzer/obj/${name}/${_rel}.o)
      set(_defs ${ARG_DEFINES})
    else()
      set(_obj ${CMAKE_CURRENT_BINARY_DIR}/libfuzzer/obj/common/${_rel}.o)
    endif()
    list(APPEND _objs ${_obj})
    if(_obj IN_LIST _made)
      continue()
    endif()
    list(APPEND _made ${_obj})
    file(RELATIVE_PATH _shown ${CMAKE_BINARY_DIR} ${_obj})
    add_custom_command(
      OUTPUT ${_obj}
      COMMAND ${_launcher} ${CW_CLANGXX} ${_flags} ${_defs} -MD -MF ${_obj}.d -c ${_src} -o ${_obj}
      DEPENDS ${_src} ${ARG_DEPENDS}
      DEPFILE ${_obj}.d
      COMMENT "Building CXX object ${_shown} (clang, libFuzzer)"
      VERBATIM)
  endforeach()
  set_property(DIRECTORY PROPERTY CW_LIBFUZZER_OBJECTS ${_made})
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/libfuzzer/${name})
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CW_CLANGXX} -fsanitize=fuzzer,address,undefined ${_objs} -o ${_out} ${ARG_LIBS}
    DEPENDS ${_objs}
    COMMENT "Linking libFuzzer program ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${_out})
endfunction()
