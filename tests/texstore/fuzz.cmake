# libFuzzer run over open + decode (host build).
torvalen_add_fuzz(texstore_fuzz
  SOURCES ${TEXSTORE_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_store.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/store_writer.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bcpack_encoder.cpp
  FLAGS -I${CMAKE_SOURCE_DIR}
  SECONDS 20 MAX_LEN 4096 EACH 10
  COMMENT "Building the texture store fuzzer")
