# Build conventions shared by every subsystem.
#
#   ph_add_library(<name> SOURCES ... [DEPS <ph names>...] [LIBS <external targets>...])
#       a static library target ph_<name>; <name> uses '_' for nested folders
#       (swf/base -> swf_base). Includes are rooted at src/: #include "core/Timer.h".
#   ph_add_test(<name> SOURCES ... [DEPS ...] [LIBS ...])
#       a GoogleTest executable test_<name>, registered with CTest.
#   ph_add_tool(<name> SOURCES ... [DEPS ...] [LIBS ...])
#   ph_add_bench(<name> SOURCES ... [DEPS ...] [LIBS ...])
#   ph_add_fuzzer(<name> SOURCES ... [DEPS ...] [LIBS ...])   only with PH_FUZZ
#   ph_add_child_directories()
#       adds every sub-folder that has a CMakeLists.txt.
#   ph_link_whole(<target> <ph names>...)
#       links whole archives so that static registrations (CVars, script
#       classes, global functions) survive the linker.

include(GNUInstallDirs)

set(PH_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# The public SWF test suite the player's tests run over when it is present:
# next to the source tree, or where the workspace keeps it. Tests skip
# themselves without it; $PH_SWF_CORPUS overrides it at run time.
set(PH_SWF_CORPUS "" CACHE PATH "Folder of the shared SWF corpus (swf-avm1)")
set(PH_SWF_CORPUS_DIR ${PH_SWF_CORPUS})
if(NOT PH_SWF_CORPUS_DIR)
  foreach(candidate ${CMAKE_SOURCE_DIR}/../shared/corpus/swf-avm1 /work/shared/corpus/swf-avm1)
    if(IS_DIRECTORY ${candidate})
      set(PH_SWF_CORPUS_DIR ${candidate})
      break()
    endif()
  endforeach()
endif()
set(PH_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)

if(WIN32)
  # The engine has its own main(): SDL must not rename it. M_PI and the
  # other constants need asking for in strict C++ mode. Large
  # translation units pass the object format's section limit.
  add_compile_definitions(SDL_MAIN_HANDLED _USE_MATH_DEFINES)
  add_compile_options(-Wa,-mbig-obj)
endif()

if(PH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(PH_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

function(_ph_link target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(${target} PUBLIC ph_${dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  endif()
  target_compile_options(${target} PRIVATE ${PH_WARNINGS})
endfunction()

function(ph_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_library(ph_${name} STATIC ${ARG_SOURCES})
  target_include_directories(ph_${name} PUBLIC ${PH_SOURCE_ROOT})
  _ph_link(ph_${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PH_ENGINE_LIBS ${name})
endfunction()

function(ph_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  _ph_link(test_${name} ${ARGN})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
  target_link_libraries(test_${name} PUBLIC GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    PH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PH_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PH_SWF_CORPUS_DIR="${PH_SWF_CORPUS_DIR}")
  # Tests that open a GL context carry the label "gl" (their target name
  # ends in _gl): the sanitizer run checks them without leak detection,
  # because the GL driver leaks at exit.
  set(labels ${name})
  if(name MATCHES "_gl$")
    list(APPEND labels gl)
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 300 LABELS "${labels}")
endfunction()

function(ph_add_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _ph_link(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

function(ph_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  _ph_link(bench_${name} ${ARGN})
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_${name} PUBLIC benchmark::benchmark)
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

if(PH_FUZZ)
  add_custom_target(fuzzers)   # builds every fuzz target
endif()

function(ph_add_fuzzer name)
  if(NOT PH_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  _ph_link(fuzz_${name} ${ARGN})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(fuzz_${name} PRIVATE PH_SWF_CORPUS_DIR="${PH_SWF_CORPUS_DIR}")
  add_dependencies(fuzzers fuzz_${name})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# Whole-archive linking of engine libraries: the archives come first on the
# link line with every member kept; the normal link items that follow find
# nothing left to pull in.
function(ph_link_whole target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE ph_${lib})
    target_link_options(${target} PRIVATE
      "SHELL:-Wl,--whole-archive $<TARGET_FILE:ph_${lib}> -Wl,--no-whole-archive")
  endforeach()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(ph_add_child_directories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
