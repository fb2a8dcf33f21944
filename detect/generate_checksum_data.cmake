# Turns the signature data files into the C++ source that compiles them into
# the program (run as a script: cmake -DSIGNATURES=... -DICONS=... -DOUTPUT=...
# -P generate_checksum_data.cmake). It runs on the build machine, so cross
# builds generate the same source. A malformed row stops the build with its
# file and line.
#
# Output texts (split by LoadChecksumTables):
#   sample A, B, C  "|" key "|" key ... "|"   (an unknown key is an empty field)
#   names           name "|" name ...
#   icon keys and families, "|"-separated without ends

foreach(var SIGNATURES ICONS OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "generate_checksum_data: ${var} is not set")
  endif()
endforeach()

set(max_sample_key 13005000)  # 200 bytes of FF: C670C8
set(max_icon_key 2147483647)  # the sum is a signed 32-bit number

# Reads the data lines of a file into <out_lines> as "<line number>:<text>"
# (comments and blank lines dropped). Characters that CMake lists treat
# specially are masked first; in a data line they then fail the name and key
# checks like any other stray character.
function(read_data_lines file out_lines)
  file(READ "${file}" content)
  foreach(special IN ITEMS "\\" ";" "[" "]")
    string(REPLACE "${special}" "?" content "${content}")
  endforeach()
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(result "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" " " line "${line}")
    list(APPEND result "${number}:${line}")
  endforeach()
  set(${out_lines} "${result}" PARENT_SCOPE)
endfunction()

# Checks a hexadecimal key: upper case, no leading zero, not "0", at most
# <max> as a number.
function(check_key where key max)
  if(NOT key MATCHES "^[1-9A-F][0-9A-F]?[0-9A-F]?[0-9A-F]?[0-9A-F]?[0-9A-F]?[0-9A-F]?[0-9A-F]?$")
    message(FATAL_ERROR "${where}: \"${key}\" is not a key (upper-case hexadecimal, no leading zero, not 0)")
  endif()
  math(EXPR value "0x${key}")
  if(value GREATER max)
    message(FATAL_ERROR "${where}: key ${key} is larger than any sum can be")
  endif()
endfunction()

function(check_name where name)
  if(NOT name MATCHES "^[A-Za-z0-9][A-Za-z0-9._-]*$")
    message(FATAL_ERROR "${where}: \"${name}\" is not a name (letters, digits, \".\", \"_\", \"-\")")
  endif()
endfunction()

# Signatures: name, key A, key B, key C ("-" for unknown).
read_data_lines("${SIGNATURES}" rows)
set(text_a "|")
set(text_b "|")
set(text_c "|")
set(names "")
set(triples "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([0-9]+):(.*)$" _ "${row}")
  set(where "${SIGNATURES}:${CMAKE_MATCH_1}")
  string(REPLACE " " ";" fields "${CMAKE_MATCH_2}")
  list(LENGTH fields count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "${where}: expected a name and three keys, found ${count} fields")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 a)
  list(GET fields 2 b)
  list(GET fields 3 c)
  check_name("${where}" "${name}")
  if(a STREQUAL "-" AND b STREQUAL "-" AND c STREQUAL "-")
    set(a "")
    set(b "")
    set(c "")
  else()
    foreach(key IN ITEMS "${a}" "${b}" "${c}")
      if(key STREQUAL "-")
        message(FATAL_ERROR "${where}: a row needs all three keys or none")
      endif()
      check_key("${where}" "${key}" ${max_sample_key})
    endforeach()
    list(FIND triples "${a}/${b}/${c}" seen)
    if(NOT seen EQUAL -1)
      message(FATAL_ERROR "${where}: keys ${a} ${b} ${c} are already used by an earlier row")
    endif()
    list(APPEND triples "${a}/${b}/${c}")
  endif()
  string(APPEND text_a "${a}|")
  string(APPEND text_b "${b}|")
  string(APPEND text_c "${c}|")
  list(APPEND names "${name}")
endforeach()
if(names STREQUAL "")
  message(FATAL_ERROR "${SIGNATURES}: no signature rows")
endif()
list(JOIN names "|" names_text)

# Icons: family, key.
read_data_lines("${ICONS}" rows)
set(icon_keys "")
set(icon_families "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "^([0-9]+):(.*)$" _ "${row}")
  set(where "${ICONS}:${CMAKE_MATCH_1}")
  string(REPLACE " " ";" fields "${CMAKE_MATCH_2}")
  list(LENGTH fields count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "${where}: expected a family and an icon key, found ${count} fields")
  endif()
  list(GET fields 0 family)
  list(GET fields 1 key)
  check_name("${where}" "${family}")
  check_key("${where}" "${key}" ${max_icon_key})
  list(APPEND icon_families "${family}")
  list(APPEND icon_keys "${key}")
endforeach()
if(icon_keys STREQUAL "")
  message(FATAL_ERROR "${ICONS}: no icon rows")
endif()
list(JOIN icon_keys "|" icon_keys_text)
list(JOIN icon_families "|" icon_families_text)

# Long texts are cut into literals of at most 64 characters.
function(literal text out)
  set(result "")
  string(LENGTH "${text}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${text}" ${at} 64 piece)
    string(APPEND result "\n      \"${piece}\"")
    math(EXPR at "${at} + 64")
  endwhile()
  if(result STREQUAL "")
    set(result "\"\"")
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

literal("${text_a}" lit_a)
literal("${text_b}" lit_b)
literal("${text_c}" lit_c)
literal("${names_text}" lit_names)
literal("${icon_keys_text}" lit_icon_keys)
literal("${icon_families_text}" lit_icon_families)

set(source "// Generated by detect/generate_checksum_data.cmake from
// detect/data/checksum_signatures.tsv and detect/data/icon_checksums.txt.
// Do not edit: edit the data files.
#include \"detect/checksum_tables.h\"

namespace karvo {

const ChecksumTableTexts& CompiledChecksumTexts() {
  static const ChecksumTableTexts texts{${lit_a},${lit_b},${lit_c},${lit_names},${lit_icon_keys},${lit_icon_families}};
  return texts;
}

}  // namespace karvo
")

# Rewritten only when it changes, so an unchanged table compiles nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
