# Test helpers. Windows test programs run through Wine (the cross-compiling
# emulator); host builds run them directly.
if(TORVALEN_TESTS)
  enable_testing()
  if(NOT TARGET GTest::gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(t gtest gtest_main gmock gmock_main)
      if(TARGET ${t})
        target_compile_options(${t} PRIVATE -w)
      endif()
    endforeach()
  endif()
endif()

if(TORVALEN_WINDOWS)
  set(TORVALEN_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
  configure_file(${CMAKE_SOURCE_DIR}/tools/wine-run.in ${TORVALEN_WINE_RUN} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVALEN_WINE_RUN})
endif()

# torvalen_wine_started(target): a Windows program run through wine-run tells
# it that it began (tools/wine-started.cpp), so that one Wine ended before it
# started is told from one that failed.
function(torvalen_wine_started target)
  if(TORVALEN_WINDOWS)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tools/wine-started.cpp)
  endif()
endfunction()

# torvalen_add_test(name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [NOMAIN] [ENV ...])
# One GoogleTest program, one CTest entry.
function(torvalen_add_test name)
  cmake_parse_arguments(T "NOMAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_NOMAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main gmock)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  torvalen_wine_started(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  # End-to-end runs start the stand-in game under Wine with several threads of
  # its own; give them room so timed scenarios are not starved.
  if(name MATCHES "e2e")
    set_tests_properties(${name} PROPERTIES PROCESSORS 4)
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # In-process programs (not the end-to-end runs, whose games are timed) under
  # Wine's heap checking.
  if(TORVALEN_WINDOWS AND NOT name MATCHES "e2e")
    list(APPEND T_ENV TORVALEN_HEAPCHECK=1)
  endif()
  if(T_ENV)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

# torvalen_add_fuzz(name SOURCES ... [FLAGS ...] [DEPENDS ...] [SECONDS s] [MAX_LEN n] [EACH s] [COMMENT text])
# A bounded libFuzzer run (ASan and UBSan on) built with clang beside the host
# build: the program <name>er and the test <name>. A missing clang++ is an error:
# the runs are part of the suite.
# The run's length is the cache setting <NAME>_SECONDS (default SECONDS, 15).
function(torvalen_add_fuzz name)
  cmake_parse_arguments(F "" "SECONDS;MAX_LEN;EACH;COMMENT" "SOURCES;FLAGS;DEPENDS" ${ARGN})
  find_program(TORVALEN_CLANGXX NAMES clang++ clang++-14)
  if(NOT TORVALEN_CLANGXX)
    message(FATAL_ERROR "${name}: no clang++ for the libFuzzer run (Debian packages clang and libclang-rt-14-dev)")
  endif()
  foreach(v SECONDS:15 MAX_LEN:4096 EACH:5)
    string(REPLACE ":" ";" kv ${v})
    list(GET kv 0 key)
    list(GET kv 1 default)
    if(NOT F_${key})
      set(F_${key} ${default})
    endif()
  endforeach()
  set(program ${CMAKE_CURRENT_BINARY_DIR}/${name}er)
  add_custom_command(OUTPUT ${program}
    COMMAND ${TORVALEN_CLANGXX} -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            ${F_FLAGS} ${F_SOURCES} -o ${program}
    DEPENDS ${F_SOURCES} ${F_DEPENDS}
    COMMENT "${F_COMMENT}"
    VERBATIM)
  add_custom_target(${name}er_build ALL DEPENDS ${program})
  string(TOUPPER ${name} upper)
  set(${upper}_SECONDS ${F_SECONDS} CACHE STRING "Length of the ${name} run in seconds")
  add_test(NAME ${name}
           COMMAND ${program} -max_total_time=${${upper}_SECONDS} -timeout=${F_EACH} -rss_limit_mb=2048
                   -max_len=${F_MAX_LEN} -seed=1 -print_final_stats=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()
