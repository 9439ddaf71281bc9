# Test plugins and end-to-end test programs over the stand-in game (Wine),
# for any test area. Include from an area's CMakeLists inside
# if(TORVALEN_WINDOWS AND TARGET testgame).

# torvalen_test_plugin(target OUTPUT file-stem DIR folder SOURCES ...)
function(torvalen_test_plugin target)
  cmake_parse_arguments(P "" "OUTPUT;DIR" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${P_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${P_OUTPUT} PREFIX "" SUFFIX ".asi"
                        RUNTIME_OUTPUT_DIRECTORY ${P_DIR} LIBRARY_OUTPUT_DIRECTORY ${P_DIR})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/hook/include
                             ${CMAKE_SOURCE_DIR}/tests/hook/plugins)
  target_link_libraries(${target} PRIVATE Torvalen)
endfunction()

# torvalen_e2e_test(name SOURCES ... PLUGIN_DIR folder PLUGINS targets ... [TIMEOUT s]
#                   [MENU] [DRIVER] [SERIAL])
# A GoogleTest program with the e2e helpers (e2e.h); e2e::pluginFile reads
# from PLUGIN_DIR. MENU gives it the menu plug-in's path (MENU_ASI), DRIVER the
# menu's driver build's (DRIVER_ASI), either one the menu's data folder
# (MENU_DATA); SERIAL runs it alone (its keys, pads or windows need the
# stand-in's window in front).
function(torvalen_e2e_test name)
  cmake_parse_arguments(E "MENU;DRIVER;SERIAL" "PLUGIN_DIR;TIMEOUT" "SOURCES;PLUGINS" ${ARGN})
  if(NOT E_TIMEOUT)
    set(E_TIMEOUT 180)
  endif()
  torvalen_add_test(${name} SOURCES ${E_SOURCES} ${CMAKE_SOURCE_DIR}/tests/hook/e2e.cpp TIMEOUT ${E_TIMEOUT})
  target_compile_definitions(${name} PRIVATE
    TG_DIR="${CMAKE_BINARY_DIR}/testgame" PLUGIN_DIR="${E_PLUGIN_DIR}"
    HOOK_DLL="$<TARGET_FILE:Torvalen>" SEAM_DLL="$<TARGET_FILE:TorvalenSeam>"
    LOADER_DLL="$<TARGET_FILE:TorvalenLoaderSeam>")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/hook)
  add_dependencies(${name} Torvalen TorvalenSeam TorvalenLoaderSeam testgame_all ${E_PLUGINS})
  if(E_MENU)
    target_compile_definitions(${name} PRIVATE MENU_ASI="$<TARGET_FILE:Lumicade>")
    add_dependencies(${name} Lumicade)
  endif()
  if(E_DRIVER)
    target_compile_definitions(${name} PRIVATE DRIVER_ASI="$<TARGET_FILE:lumicade_driver>")
    add_dependencies(${name} lumicade_driver)
  endif()
  if(E_MENU OR E_DRIVER)
    target_compile_definitions(${name} PRIVATE MENU_DATA="${CMAKE_SOURCE_DIR}/menu/data")
  endif()
  if(E_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
