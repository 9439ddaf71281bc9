# libFuzzer run over open + decode, built with clang beside the host build (sanitizers on).
find_program(TS_CLANGXX NAMES clang++ clang++-14)
if(NOT TS_CLANGXX)
  message(STATUS "texstore: no clang++, fuzz run not built")
  return()
endif()
set(_fuzz ${CMAKE_CURRENT_BINARY_DIR}/texstore_fuzzer)
set(_fuzz_sources ${TEXSTORE_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_store.cpp
                  ${CMAKE_CURRENT_SOURCE_DIR}/store_writer.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bcpack_encoder.cpp)
add_custom_command(OUTPUT ${_fuzz}
  COMMAND ${TS_CLANGXX} -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
          -I${CMAKE_SOURCE_DIR} ${_fuzz_sources} -o ${_fuzz}
  DEPENDS ${_fuzz_sources}
  COMMENT "Building the texture store fuzzer"
  VERBATIM)
add_custom_target(texstore_fuzzer_build ALL DEPENDS ${_fuzz})
set(TEXSTORE_FUZZ_SECONDS 20 CACHE STRING "Length of the texture store fuzz run in seconds")
add_test(NAME texstore_fuzz
         COMMAND ${_fuzz} -max_total_time=${TEXSTORE_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                 -max_len=4096 -seed=1 -print_final_stats=1)
set_tests_properties(texstore_fuzz PROPERTIES TIMEOUT 120)
