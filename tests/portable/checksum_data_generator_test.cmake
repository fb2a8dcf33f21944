# Checks the signature data generator: good data is compiled into the texts
# the tables are split from; malformed rows stop the build.
# Run: cmake -DGENERATOR=<generate_checksum_data.cmake> -DWORK=<dir> -P <this>
file(MAKE_DIRECTORY "${WORK}")
set(good_icons "# family key\nFam\t1A\n")

function(generate name signatures icons out_result out_source)
  file(WRITE "${WORK}/${name}.tsv" "${signatures}")
  file(WRITE "${WORK}/${name}.txt" "${icons}")
  file(REMOVE "${WORK}/${name}.cpp")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSIGNATURES=${WORK}/${name}.tsv -DICONS=${WORK}/${name}.txt
            -DOUTPUT=${WORK}/${name}.cpp -P ${GENERATOR}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  set(source "")
  if(EXISTS "${WORK}/${name}.cpp")
    file(READ "${WORK}/${name}.cpp" source)
  endif()
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_source} "${source}" PARENT_SCOPE)
endfunction()

# Good: comments, blank lines, tabs or spaces, unknown keys.
generate(good "# header | with [brackets]; and \"quotes\"\n\nFirst\t1A\t2B\tC670C8\nSecond - - -\r\nThird  3 4 5\n"
         "${good_icons}Other 7FFFFFFF\n" result source)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "good data refused")
endif()
foreach(expected IN ITEMS "\"|1A||3|\"" "\"|2B||4|\"" "\"|C670C8||5|\"" "\"First|Second|Third\""
                          "\"1A|7FFFFFFF\"" "\"Fam|Other\"")
  string(FIND "${source}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated source lacks ${expected}:\n${source}")
  endif()
endforeach()

# Bad signature rows, each refused.
set(bad_rows
  "Partial\t1A\t-\t-"
  "Zero\t0\t1\t2"
  "LeadingZero\t01\t1\t2"
  "Lower\t1a\t1\t2"
  "TooLarge\tC670C9\t1\t2"
  "ThreeFields\t1\t2"
  "FiveFields\t1\t2\t3\t4"
  "Bad|Name\t1\t2\t3"
  "A\t1\t2\t3\nB\t1\t2\t3")
set(n 0)
foreach(row IN LISTS bad_rows)
  math(EXPR n "${n} + 1")
  generate(bad${n} "Ok 5 6 7\n${row}\n" "${good_icons}" result source)
  if(result EQUAL 0)
    message(FATAL_ERROR "row accepted: ${row}")
  endif()
endforeach()

# A ";" (written here outside a list, which it would split).
generate(bad_semicolon "Ok 5 6 7\nBad;Name\t1\t2\t3\n" "${good_icons}" result source)
if(result EQUAL 0)
  message(FATAL_ERROR "row with \";\" accepted")
endif()

# Bad icon rows, each refused.
foreach(row IN ITEMS "Fam 0" "Fam" "Fam 1 2" "Fam 80000000" "Fam 0A")
  math(EXPR n "${n} + 1")
  generate(bad${n} "Ok 5 6 7\n" "${row}\n" result source)
  if(result EQUAL 0)
    message(FATAL_ERROR "icon row accepted: ${row}")
  endif()
endforeach()
