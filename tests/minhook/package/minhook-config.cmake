# Stand-in for an installed MinHook package, for building the tree with
#   -DTORVALEN_SYSTEM_MINHOOK=ON -Dminhook_DIR=<this folder>
# where no MinHook is installed: our engine built under the package's target
# name, minhook::minhook, with only its public header visible to users.
if(NOT TARGET minhook::minhook)
  get_filename_component(_minhook_src ${CMAKE_CURRENT_LIST_DIR}/../../../common/minhook ABSOLUTE)
  add_library(minhook_standin STATIC
    ${_minhook_src}/src/hooks.cpp ${_minhook_src}/src/near_alloc.cpp ${_minhook_src}/src/freeze.cpp
    ${_minhook_src}/src/status.cpp ${_minhook_src}/src/x64_decode.cpp ${_minhook_src}/src/relocate.cpp)
  target_include_directories(minhook_standin PUBLIC ${_minhook_src}/include PRIVATE ${_minhook_src}/src)
  add_library(minhook::minhook ALIAS minhook_standin)
  unset(_minhook_src)
endif()
