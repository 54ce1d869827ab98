# korvane_embed(target symbol file): links the bytes of `file` into `target` as
# `symbol_data` / `symbol_size` (see src/core/embedded.h). The assembler's .incbin
# keeps large files (fonts) out of the compiler and fast to build.
function(korvane_embed target symbol file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "File to embed not found: ${file} (run scripts/setup)")
  endif()
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.S")
  file(WRITE "${asm}.in"
"    .section .rodata
    .global ${symbol}_data
    .global ${symbol}_size
    .balign 16
${symbol}_data:
    .incbin \"${file}\"
${symbol}_end:
    .byte 0
    .balign 8
${symbol}_size:
    .quad ${symbol}_end - ${symbol}_data
#if defined(__linux__) && defined(__ELF__)
    .section .note.GNU-stack,\"\",%progbits
#endif
")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
