# Writes the files of a fixture folder into a C++ header, so a portable test
# has them wherever it runs (natively, and under Wine, which sees no source
# tree). Run as a script:
#   cmake -DFILES="a.lnk;b.lnk" -DNAME=kShellLinkFixtures -DOUTPUT=x.h -P embed_fixtures.cmake
# The header defines karvo::fixture::<NAME>, an array of {file name, bytes}.
foreach(var FILES NAME OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_fixtures: ${var} is not set")
  endif()
endforeach()

set(text "// Made by tests/portable/embed_fixtures.cmake from tests/fixtures: do not edit.\n")
string(APPEND text "#pragma once\n\n#include <cstdint>\n#include <span>\n#include <string_view>\n\n")
string(APPEND text "namespace karvo::fixture {\n\n")
string(APPEND text "#ifndef KARVO_EMBEDDED_FILE\n#define KARVO_EMBEDDED_FILE\n")
string(APPEND text "struct EmbeddedFile {\n  std::string_view name;\n  std::span<const uint8_t> bytes;\n};\n#endif\n\n")
set(entries "")
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  string(MAKE_C_IDENTIFIER "${NAME}_${name}" id)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "inline constexpr uint8_t ${id}[] = {${bytes}};\n")
  string(APPEND entries "    EmbeddedFile{\"${name}\", ${id}},\n")
endforeach()
string(APPEND text "\ninline constexpr EmbeddedFile ${NAME}[] = {\n${entries}};\n\n}  // namespace karvo::fixture\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
