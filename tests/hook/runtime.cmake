# In-process test programs over the hook's runtime, driven by the harness
# (harness.h), for any test area. Include from an area's CMakeLists; use
# inside if(TORVALEN_WINDOWS) (with STORY: if(TORVALEN_WINDOWS AND TARGET testgame)).

# torvalen_runtime_test(name SOURCES ... [STORY] [STAMP t] [TIMEOUT s] [LIBS ...] [INCLUDES ...])
# With STORY the program is the game image: the story fixture (story_fixture.h),
# 64 MiB and more, the stand-in's engine code and script machine linked in,
# and the known build's time stamp (or STAMP).
function(torvalen_runtime_test name)
  cmake_parse_arguments(R "STORY" "TIMEOUT;STAMP" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 120)
  endif()
  if(NOT R_STAMP)
    set(R_STAMP 0x6AF783D4)
  endif()
  set(tests ${CMAKE_SOURCE_DIR}/tests)
  set(tg ${CMAKE_SOURCE_DIR}/testgame)
  set(sources ${R_SOURCES})
  set(includes ${tests}/hook)
  if(R_STORY)
    list(APPEND sources ${tests}/story/story_fixture.cpp ${tests}/story/bigimage.S)
    set(includes ${tests}/story ${tests}/hook)
  endif()
  list(APPEND sources ${tests}/hook/harness.cpp)
  if(R_STORY)
    list(APPEND sources $<TARGET_OBJECTS:testgame_world>)
  endif()
  torvalen_add_test(${name} SOURCES ${sources} LIBS torvalen_runtime torvalen_startup ${R_LIBS}
                    TIMEOUT ${R_TIMEOUT})
  target_include_directories(${name} PRIVATE ${includes} ${R_INCLUDES})
  if(R_STORY)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND Python3::Interpreter ${tg}/pe_patch.py $<TARGET_FILE:${name}> --stamp ${R_STAMP} VERBATIM)
  endif()
endfunction()
