# Helpers shared by every folder.  Each source folder is one static library
# built from the *.cpp / *.c files that lie directly in it (sub-folders such
# as qt/ are separate libraries, unless named with SUBDIRS: a folder split by
# area, such as cad/shell, is still one library); a folder with no sources
# yet becomes an INTERFACE library so that its dependants link regardless.

# What the build spends its time on is parsing the standard, Qt and
# GoogleTest headers again in every unit: each target with a few sources
# precompiles the ones most of the tree includes (cmake/pch), once.
option(CW_PCH "Precompile the common standard, Qt and GoogleTest headers per target" ON)
# Optimisation of the test programs' own sources (the libraries they test
# are built as the build type says).
set(CW_TEST_OPT -O1 CACHE STRING "Optimisation flags of the test sources")

# Scans sources and the headers beside them: ${moc_var} is ON when one
# declares a Qt meta-object (AUTOMOC is needed), ${qt_var} when one
# includes a Qt header.
function(_cw_scan_qt moc_var qt_var)
  set(_moc OFF)
  set(_qt OFF)
  foreach(_f IN LISTS ARGN)
    if(NOT EXISTS ${_f})
      continue()
    endif()
    file(STRINGS ${_f} _hits REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)|^#include <Q")
    foreach(_h IN LISTS _hits)
      if(_h MATCHES "^#include")
        set(_qt ON)
      else()
        set(_moc ON)
      endif()
    endforeach()
  endforeach()
  set(${moc_var} ${_moc} PARENT_SCOPE)
  set(${qt_var} ${_qt} PARENT_SCOPE)
endfunction()

# The tree's own headers that at least half of a target's sources include
# (and at least three), to be precompiled with the target's kind: a test
# source spends most of its time in the headers of the code it tests.  Only
# headers with an include guard qualify.
function(_cw_common_headers out_var)
  set(_count_of)
  list(LENGTH ARGN _n)
  set(_seen)
  foreach(_src IN LISTS ARGN)
    get_filename_component(_dir ${_src} DIRECTORY)
    file(STRINGS ${_src} _incs REGEX "^#include \"[^\"]+\"")
    set(_mine)
    foreach(_i IN LISTS _incs)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _i "${_i}")
      if(EXISTS ${CW_SOURCE_ROOT}/${_i})
        set(_h ${CW_SOURCE_ROOT}/${_i})
      elseif(EXISTS ${_dir}/${_i})
        get_filename_component(_h ${_dir}/${_i} ABSOLUTE)
      else()
        continue()
      endif()
      if(NOT _h MATCHES "\\.h$")
        continue()
      endif()
      list(APPEND _mine ${_h})
    endforeach()
    list(REMOVE_DUPLICATES _mine)
    foreach(_h IN LISTS _mine)
      string(MAKE_C_IDENTIFIER "${_h}" _k)
      if(NOT DEFINED _c_${_k})
        set(_c_${_k} 0)
        list(APPEND _seen ${_h})
      endif()
      math(EXPR _c_${_k} "${_c_${_k}} + 1")
    endforeach()
  endforeach()
  set(_out)
  foreach(_h IN LISTS _seen)
    string(MAKE_C_IDENTIFIER "${_h}" _k)
    math(EXPR _twice "${_c_${_k}} * 2")
    if(_c_${_k} GREATER_EQUAL 3 AND _twice GREATER_EQUAL _n)
      file(STRINGS ${_h} _guard REGEX "^#pragma once|^#ifndef [A-Z_0-9]+_H")
      if(_guard)
        list(APPEND _out ${_h})
      endif()
    endif()
  endforeach()
  set(${out_var} ${_out} PARENT_SCOPE)
endfunction()

# Precompiles cmake/pch/<kind>.h (and the headers named after the count)
# for a target's C++ sources when it has enough of them to pay for the
# header's own compilation.  ${done_var} tells whether it did.
function(cw_precompile target kind count done_var)
  set(_done OFF)
  if(CW_PCH AND count GREATER_EQUAL 3)
    # Named from the root (<cad/model/draw_doc.h>): the generated header
    # then reads the same in every checkout, as the compiler cache needs.
    set(_hdrs)
    foreach(_h IN ITEMS ${CW_SOURCE_ROOT}/cmake/pch/${kind}.h ${ARGN})
      file(RELATIVE_PATH _r ${CW_SOURCE_ROOT} ${_h})
      list(APPEND _hdrs "$<$<COMPILE_LANGUAGE:CXX>:<${_r}$<ANGLE-R>>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${_hdrs})
    set(_done ON)
  endif()
  set(${done_var} ${_done} PARENT_SCOPE)
endfunction()

# Unity builds: a target's C++ sources are compiled a few at a time, each
# group through one generated unit, so that the headers they share are
# parsed once per group instead of once per source.  The generated units
# include the sources by their names from the root, never by absolute path:
# they then read the same in every checkout and the compiler cache can
# reuse one checkout's objects in another.  Sources that cannot share a
# unit (each defines a file-local name the other defines too, say) are
# named together on a line of cmake/unity_apart.txt; a source named alone
# there is compiled on its own.  scripts/unity_check.py finds such pairs.
# A library made with UNITS_BY_FOLDER never mixes the sources of two of its
# folders in one unit: a program that links one folder's code (the DXF
# reader) does not pull in another folder's only because a unit holds both.
option(CW_UNITY "Compile the sources of a target a few at a time in one unit" ON)
set(CW_UNITY_BATCH 8 CACHE STRING "Sources per unity unit")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CW_SOURCE_ROOT}/cmake/unity_apart.txt)
function(_cw_unity name out_var)
  cmake_parse_arguments(ARG "BY_FOLDER" "BINARY_DIR" "SOURCES;SOLO" ${ARGN})
  if(NOT ARG_BINARY_DIR)
    set(ARG_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(_solo)
  set(_batch)
  set(_rels)
  if(CW_UNITY)
    file(STRINGS ${CW_SOURCE_ROOT}/cmake/unity_apart.txt _apart REGEX "^[^#]")
  endif()
  foreach(_s IN LISTS ARG_SOURCES)
    if(NOT CW_UNITY OR NOT _s MATCHES "\\.cpp$" OR _s IN_LIST ARG_SOLO)
      list(APPEND _solo ${_s})
      continue()
    endif()
    file(RELATIVE_PATH _r ${CW_SOURCE_ROOT} ${_s})
    string(MAKE_C_IDENTIFIER "${_r}" _k)
    set(_away_${_k})
    set(_alone OFF)
    string(REGEX REPLACE "([][.+*?^$()|\\])" "\\\\\\1" _re "${_r}")
    set(_mine ${_apart})
    list(FILTER _mine INCLUDE REGEX "(^|[ \t])${_re}([ \t]|$)")
    foreach(_line IN LISTS _mine)
      string(REGEX REPLACE "[ \t]+" ";" _pair "${_line}")
      list(LENGTH _pair _pn)
      list(FIND _pair "${_r}" _at)
      if(_at EQUAL -1)
        continue()
      elseif(_pn EQUAL 1)
        set(_alone ON)
      else()
        list(REMOVE_ITEM _pair "${_r}")
        list(APPEND _away_${_k} ${_pair})
      endif()
    endforeach()
    if(_alone)
      list(APPEND _solo ${_s})
    else()
      list(APPEND _batch ${_s})
      list(APPEND _rels ${_r})
    endif()
  endforeach()
  list(LENGTH _batch _n)
  if(_n LESS 3)
    set(${out_var} ${ARG_SOURCES} PARENT_SCOPE)
    return()
  endif()
  # Each source goes into the first unit that has room and holds none of
  # the sources it must stay apart from (BY_FOLDER: and holds sources of
  # the source's own folder only).
  set(_groups 0)
  foreach(_r IN LISTS _rels)
    string(MAKE_C_IDENTIFIER "${_r}" _k)
    set(_dir)
    if(ARG_BY_FOLDER)
      get_filename_component(_dir "${_r}" DIRECTORY)
    endif()
    set(_put -1)
    set(_g 0)
    while(_g LESS _groups)
      list(LENGTH _unit_${_g} _size)
      if(_size LESS CW_UNITY_BATCH AND "${_dir}" STREQUAL "${_dir_${_g}}")
        set(_clash OFF)
        foreach(_o IN LISTS _away_${_k})
          if(_o IN_LIST _unit_${_g})
            set(_clash ON)
          endif()
        endforeach()
        if(NOT _clash)
          set(_put ${_g})
          break()
        endif()
      endif()
      math(EXPR _g "${_g} + 1")
    endwhile()
    if(_put EQUAL -1)
      set(_put ${_groups})
      set(_unit_${_put})
      set(_dir_${_put} "${_dir}")
      math(EXPR _groups "${_groups} + 1")
    endif()
    list(APPEND _unit_${_put} ${_r})
  endforeach()
  set(_units)
  set(_g 0)
  while(_g LESS _groups)
    set(_text "// Generated by the build: these sources compiled as one unit.\n")
    foreach(_r IN LISTS _unit_${_g})
      string(APPEND _text "#include \"${_r}\"\n")
    endforeach()
    set(_u ${ARG_BINARY_DIR}/${name}_unity/unity_${_g}.cpp)
    file(CONFIGURE OUTPUT ${_u} CONTENT "${_text}" @ONLY)
    list(APPEND _units ${_u})
    math(EXPR _g "${_g} + 1")
  endwhile()
  set(${out_var} ${_units} ${_solo} PARENT_SCOPE)
endfunction()

function(cw_library name)
  cmake_parse_arguments(ARG "UNITS_BY_FOLDER" "DIR" "DEPS;PUBLIC_INCLUDES;EXCLUDE;SUBDIRS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(_globs ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  set(_hglobs ${ARG_DIR}/*.h)
  foreach(_sub IN LISTS ARG_SUBDIRS)
    list(APPEND _globs ${ARG_DIR}/${_sub}/*.cpp ${ARG_DIR}/${_sub}/*.c)
    list(APPEND _hglobs ${ARG_DIR}/${_sub}/*.h)
  endforeach()
  file(GLOB _srcs CONFIGURE_DEPENDS ${_globs})
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${_ex}")
  endforeach()
  if(_srcs)
    file(GLOB _hdrs CONFIGURE_DEPENDS ${_hglobs})
    _cw_scan_qt(_moc _qt ${_srcs} ${_hdrs})
    # The sources are added by cw_finish_libraries(), once the sanitized
    # tests have said which of them they compile on their own.
    add_library(${name} STATIC)
    set(_moc_hdrs)
    if(_moc)
      # Moc finds the headers it must read among the sources.
      set(_moc_hdrs ${_hdrs})
    endif()
    set_target_properties(${name} PROPERTIES
      CW_SOURCES "${_srcs}" CW_MOC_HEADERS "${_moc_hdrs}" CW_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}
      CW_UNITS_BY_FOLDER ${ARG_UNITS_BY_FOLDER})
    set_property(GLOBAL APPEND PROPERTY CW_LIBRARIES ${name})
    set_target_properties(${name} PROPERTIES AUTOMOC ${_moc})
    target_include_directories(${name} PUBLIC ${CW_SOURCE_ROOT} ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${CW_WARNINGS})
    list(LENGTH _srcs _n)
    set(_cpp ${_srcs})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    _cw_common_headers(_common ${_cpp})
    if(_qt)
      cw_precompile(${name} qt ${_n} _pch ${_common})
    else()
      cw_precompile(${name} std ${_n} _pch ${_common})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CW_SOURCE_ROOT} ${ARG_PUBLIC_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# What every test source is compiled with: the folders of the checkout come
# from a small library of the build (tests/support/test_paths.h, included
# into every test source, through the precompiled header when there is one),
# so that a test's object does not depend on where the checkout lies.
function(_cw_test_common name pch_kind count)
  set(_paths ${CW_SOURCE_ROOT}/tests/support/test_paths.h)
  _cw_common_headers(_common ${ARGN})
  cw_precompile(${name} ${pch_kind} ${count} _pch ${_paths} ${_common})
  target_compile_options(${name} PRIVATE ${CW_WARNINGS} ${CW_TEST_OPT})
  if(NOT _pch)
    target_compile_options(${name} PRIVATE -include ${_paths})
  endif()
  file(RELATIVE_PATH _rel ${CW_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    CW_TEST_SOURCE_REL="${_rel}"
    CW_PYTHON="${CW_PYTHON}")
  target_link_libraries(${name} PRIVATE cw_test_paths)
endfunction()

# The environment of one test program: the common entries and a home of
# its own, <build>/test-home/<name>, with its private runtime folder.
function(cw_test_env name out)
  set(_home ${CW_TEST_HOME}/${name})
  file(MAKE_DIRECTORY ${_home}/run)
  file(CHMOD ${_home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${out} ${CW_TEST_ENV}
    HOME=${_home}
    XDG_CONFIG_HOME=${_home}/.config
    XDG_DATA_HOME=${_home}/.local/share
    XDG_CACHE_HOME=${_home}/.cache
    XDG_RUNTIME_DIR=${_home}/run
    PARENT_SCOPE)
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
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  _cw_scan_qt(_moc _qt ${_srcs} ${_hdrs})
  _cw_unity(${name} _units SOURCES ${_srcs})
  if(_moc)
    list(APPEND _units ${_hdrs})
  endif()
  add_executable(${name} ${_units})
  set_target_properties(${name} PROPERTIES AUTOMOC ${_moc})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  list(LENGTH _srcs _n)
  if(_qt)
    _cw_test_common(${name} test_qt ${_n} ${_srcs})
  else()
    _cw_test_common(${name} test ${_n} ${_srcs})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  cw_test_env(${name} _env)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${_env};${ARG_ENV}"
    TIMEOUT 900)
endfunction()

# A Google Benchmark executable under bench/, built by scripts/bench.sh (its
# own build folder, CW_BUILD_BENCH=ON); never run by CTest.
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

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer.  A test lists
# the library sources it wants instrumented beside its own: every library
# source is compiled once, sanitized, into one object library
# (cw_sanitized_objects, made by cw_sanitized_objects() after the last
# test), and each test links just the objects of the sources it named.
# float-cast-overflow is named on its own: GCC leaves it out of "undefined".
set(CW_SAN_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
function(cw_sanitized_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  set(_own)
  set(_lib)
  foreach(_s IN LISTS ARG_SOURCES)
    string(FIND "${_s}" "${CW_SOURCE_ROOT}/tests/" _at)
    if(_at EQUAL 0)
      list(APPEND _own ${_s})
    else()
      list(APPEND _lib ${_s})
    endif()
  endforeach()
  _cw_unity(${name} _units SOURCES ${_own})
  add_executable(${name} ${_units})
  set_property(GLOBAL APPEND PROPERTY CW_SAN_LIB_SOURCES ${_lib})
  set_property(GLOBAL APPEND PROPERTY CW_SAN_LIB_LIBS ${ARG_LIBS})
  # The objects of the named sources: their paths end in <source>.o.
  set(_re)
  foreach(_s IN LISTS _lib)
    file(RELATIVE_PATH _r ${CW_SOURCE_ROOT} ${_s})
    string(REGEX REPLACE "([.+])" "\\\\\\1" _r "${_r}")
    list(APPEND _re "/${_r}\\.o$")
  endforeach()
  if(_re)
    list(JOIN _re "|" _re)
    target_link_libraries(${name} PRIVATE
      "$<FILTER:$<TARGET_OBJECTS:cw_sanitized_objects>,INCLUDE,${_re}>")
    add_dependencies(${name} cw_sanitized_objects)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_compile_options(${name} PRIVATE ${CW_SAN_FLAGS} -O1)
  target_link_options(${name} PRIVATE ${CW_SAN_FLAGS})
  target_include_directories(${name} PRIVATE ${CW_SOURCE_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  list(LENGTH _own _n)
  _cw_test_common(${name} test ${_n} ${_own})
  add_test(NAME ${name} COMMAND ${name})
  cw_test_env(${name} _env)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${_env};ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENV}"
    TIMEOUT 900)
endfunction()

# Gives every cw_library its sources, after the last test folder.  A
# library source that a sanitized test compiles on its own (see
# cw_sanitized_test) is compiled alone in its library too: a test that
# links both the sanitized object and the library must not pull a second
# copy of it from a unity unit that it needs for another source.
function(cw_finish_libraries)
  get_property(_libs GLOBAL PROPERTY CW_LIBRARIES)
  get_property(_san GLOBAL PROPERTY CW_SAN_LIB_SOURCES)
  foreach(_lib IN LISTS _libs)
    get_target_property(_srcs ${_lib} CW_SOURCES)
    get_target_property(_hdrs ${_lib} CW_MOC_HEADERS)
    get_target_property(_dir ${_lib} CW_BINARY_DIR)
    get_target_property(_by_folder ${_lib} CW_UNITS_BY_FOLDER)
    set(_how)
    if(_by_folder)
      set(_how BY_FOLDER)
    endif()
    _cw_unity(${_lib} _units ${_how} SOURCES ${_srcs} SOLO ${_san} BINARY_DIR ${_dir})
    target_sources(${_lib} PRIVATE ${_units} ${_hdrs})
  endforeach()
endfunction()

# The sanitized library sources of every cw_sanitized_test, each compiled
# once.  Called after the last test folder.
function(cw_sanitized_objects)
  get_property(_srcs GLOBAL PROPERTY CW_SAN_LIB_SOURCES)
  get_property(_libs GLOBAL PROPERTY CW_SAN_LIB_LIBS)
  if(NOT _srcs)
    return()
  endif()
  list(REMOVE_DUPLICATES _srcs)
  list(REMOVE_DUPLICATES _libs)
  add_library(cw_sanitized_objects OBJECT ${_srcs})
  set_target_properties(cw_sanitized_objects PROPERTIES AUTOMOC OFF)
  target_compile_options(cw_sanitized_objects PRIVATE ${CW_SAN_FLAGS} -O1 ${CW_WARNINGS})
  target_include_directories(cw_sanitized_objects PRIVATE ${CW_SOURCE_ROOT})
  # The libraries' usage requirements (include folders, generated headers).
  target_link_libraries(cw_sanitized_objects PRIVATE ${_libs})
  list(LENGTH _srcs _n)
  cw_precompile(cw_sanitized_objects std ${_n} _pch)
endfunction()

# A libFuzzer program built with clang++ (CW_BUILD_FUZZERS=ON, set by
# scripts/fuzz.sh in a build folder of its own; the tests never run these),
# every source instrumented (-fsanitize=fuzzer,address,undefined).  The
# tree's compiler is GCC, so each source is compiled by a custom command of
# its own (shared by the programs of one folder); DEFINES go to the sources
# listed under ENTRY only.  The programs land in
# <build folder>/<test folder>/libfuzzer/<name>; the target cw_fuzzers
# builds them all.
option(CW_BUILD_FUZZERS "Build the libFuzzer programs when clang++ is found" OFF)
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
    set(_launcher ${CW_CCACHE_LAUNCHER})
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
  add_custom_target(${name} DEPENDS ${_out})
  if(NOT TARGET cw_fuzzers)
    add_custom_target(cw_fuzzers)
  endif()
  add_dependencies(cw_fuzzers ${name})
  # What scripts/fuzz.sh runs.
  set_property(GLOBAL APPEND PROPERTY CW_FUZZ_LIST ${_out})
endfunction()
