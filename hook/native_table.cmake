# torvalen_native_table(<out_dir>): generates <out_dir>/native_table.inc, the
# hook's constant native table, from the project's native list.
function(torvalen_native_table out_dir)
  set(_list ${CMAKE_SOURCE_DIR}/common/natives/natives.tsv)
  set(_gen ${CMAKE_SOURCE_DIR}/hook/runtime/gen_native_table.py)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_custom_command(OUTPUT ${out_dir}/native_table.inc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND Python3::Interpreter ${_gen} ${_list} ${out_dir}/native_table.inc
    DEPENDS ${_gen} ${_list}
    COMMENT "Generating the native table"
    VERBATIM)
endfunction()
