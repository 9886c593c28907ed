# embed_asset(<target> <symbol> <file>): links the bytes of <file> into <target> as
#   extern const unsigned char <symbol>[]; extern const unsigned <symbol>_size;
function(embed_asset target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND bin2cpp ${abs} ${symbol} ${out}
    DEPENDS bin2cpp ${abs}
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()
