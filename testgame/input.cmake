# The stand-in's input equipment: its XInput imports (by name and by ordinal 2),
# a layer's SDL3.dll with scripted pads, and a scripted pad source for the
# loader's test build to forward to.
if(CMAKE_DLLTOOL)
  set(TG_DLLTOOL ${CMAKE_DLLTOOL})
else()
  find_program(TG_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
endif()
set(TG_XINPUT_IMPORTS ${CMAKE_CURRENT_BINARY_DIR}/libtg_xinput_imports.a)
add_custom_command(OUTPUT ${TG_XINPUT_IMPORTS}
  COMMAND ${TG_DLLTOOL} -d ${CMAKE_CURRENT_SOURCE_DIR}/xinput_imports.def -l ${TG_XINPUT_IMPORTS}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/xinput_imports.def VERBATIM)
add_custom_target(testgame_xinput_imports DEPENDS ${TG_XINPUT_IMPORTS})

# Kept unoptimised: their entries must be long enough to be detoured.
add_library(testgame_sdl3 SHARED sdl3/sdl3.cpp)
set_target_properties(testgame_sdl3 PROPERTIES OUTPUT_NAME SDL3 PREFIX "")
target_compile_options(testgame_sdl3 PRIVATE -O0)
add_library(testgame_pads SHARED pads/tgpads.cpp)
set_target_properties(testgame_pads PROPERTIES OUTPUT_NAME tgpads PREFIX "")
