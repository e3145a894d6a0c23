# Writes a header holding the bytes of the example host configuration and the
# example catalogue. Run with -DOUTPUT=... -DHOST_CONFIG=... -DCATALOGUE=...
function(torin_embed_bytes variable path out)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line keeps the header readable (CMake's regular
  # expressions have no {16}).
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_pattern)
  string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
  get_filename_component(name "${path}" NAME)
  string(CONCAT text
    "// ${name}, followed by a terminating zero byte\n"
    "inline constexpr unsigned char ${variable}[] = {\n    ${bytes}0x00};\n"
    "inline constexpr std::size_t ${variable}Size = ${size};\n\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

torin_embed_bytes(kExampleHostConfig "${HOST_CONFIG}" config_text)
torin_embed_bytes(kExampleCatalogue "${CATALOGUE}" catalogue_text)
get_filename_component(config_name "${HOST_CONFIG}" NAME)
get_filename_component(catalogue_name "${CATALOGUE}" NAME)

file(WRITE "${OUTPUT}.tmp"
  "// Generated at build time from the files of examples/; do not edit.\n"
  "#pragma once\n#include <cstddef>\n\nnamespace torin_host {\n\n"
  "inline constexpr char kExampleHostConfigName[] = \"${config_name}\";\n"
  "inline constexpr char kExampleCatalogueName[] = \"${catalogue_name}\";\n\n"
  "${config_text}" "${catalogue_text}"
  "}  // namespace torin_host\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
