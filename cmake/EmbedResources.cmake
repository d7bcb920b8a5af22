# Turns every file under a folder into bytes linked into the program, with a table from
# the file's base name (without extension) to those bytes.
function(dorvelin_embed_resources out_var dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*")
  list(FILTER files EXCLUDE REGEX "/(README[^/]*|\\.[^/]*)$")
  list(SORT files)
  set(asm "    .section .rodata\n")
  set(table "")
  set(seen "")
  set(index 0)
  foreach(f IN LISTS files)
    get_filename_component(base "${f}" NAME_WLE)
    if(base IN_LIST seen)
      message(FATAL_ERROR "two resources share the name '${base}': ${f}")
    endif()
    list(APPEND seen "${base}")
    string(APPEND asm "    .balign 16\n    .globl dorvelin_res_${index}\ndorvelin_res_${index}:\n    .incbin \"${f}\"\ndorvelin_res_${index}_end:\n    .globl dorvelin_res_${index}_end\n")
    string(APPEND table "  {L\"${base}\", dorvelin_res_${index}, dorvelin_res_${index}_end},\n")
    string(APPEND decls "extern const unsigned char dorvelin_res_${index}[];\nextern const unsigned char dorvelin_res_${index}_end[];\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")
  set(gen "${CMAKE_BINARY_DIR}/generated")
  file(MAKE_DIRECTORY "${gen}")
  file(CONFIGURE OUTPUT "${gen}/embedded_resources.S" CONTENT "${asm}")
  file(CONFIGURE OUTPUT "${gen}/embedded_table.cpp" CONTENT
"// Generated from the files under resources/; do not edit.
#include \"platform/resources/EmbeddedResources.h\"
extern \"C\" {
${decls}}
namespace platform::detail {
const EmbeddedRecord kEmbeddedRecords[] = {
${table}  {nullptr, nullptr, nullptr},
};
}
")
  set_source_files_properties("${gen}/embedded_resources.S" PROPERTIES OBJECT_DEPENDS "${files}")
  set(${out_var} "${gen}/embedded_resources.S" "${gen}/embedded_table.cpp" PARENT_SCOPE)
endfunction()
