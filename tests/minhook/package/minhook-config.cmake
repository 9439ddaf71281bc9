# Stand-in for an installed MinHook package, for building the tree with
#   -DTORVALEN_SYSTEM_MINHOOK=ON -Dminhook_DIR=<this folder>
# where no MinHook is installed. It is shaped as an installed package is:
# an imported target, minhook::minhook, seen only where find_package ran,
# with only the public header visible, and a freeze of its own. Inside is
# our engine with its own copy of the thread hold (renamed), not the one
# the hook's code writer uses.
if(NOT TARGET minhook::minhook)
  get_filename_component(_minhook_src ${CMAKE_CURRENT_LIST_DIR}/../../../common/minhook ABSOLUTE)
  add_library(minhook_standin STATIC
    ${_minhook_src}/src/hooks.cpp ${_minhook_src}/src/near_alloc.cpp ${_minhook_src}/src/freeze.cpp
    ${_minhook_src}/src/status.cpp ${_minhook_src}/src/x64_decode.cpp ${_minhook_src}/src/relocate.cpp
    ${_minhook_src}/hold/threadhold.cpp)
  target_include_directories(minhook_standin PRIVATE ${_minhook_src}/include ${_minhook_src}/src ${_minhook_src}/hold)
  target_compile_definitions(minhook_standin PRIVATE threadhold=minhook_standin_hold)
  target_link_libraries(minhook_standin PRIVATE ntdll)
  add_library(minhook::minhook INTERFACE IMPORTED)
  set_target_properties(minhook::minhook PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_minhook_src}/include
    INTERFACE_LINK_LIBRARIES minhook_standin)
  unset(_minhook_src)
endif()
