# One CTest test per GoogleTest suite of a test binary: a process per suite rather than one per
# test case, because starting a process (and the leak check as it ends) costs more than most
# tests. The suites are listed when CTest starts, again whenever the binary changed.
# WHOLE registers the binary as one test instead: the sanitizer build uses it, because
# the leak checker's exit pass can itself crash at random (its tracer, seldom), and
# fewer processes give it fewer chances. SHARDS splits such a binary into that many
# processes (GoogleTest's sharding), so a long binary on a slow, loaded machine stays
# within the per-test timeout: PREFIX.all.1 to PREFIX.all.N.
#   kv2_add_gtest_suites(TARGET PREFIX [WHOLE [SHARDS N]] ENVIRONMENT "A=1;B=2")
function(kv2_add_gtest_suites target prefix)
  cmake_parse_arguments(ARG "WHOLE" "SHARDS" "ENVIRONMENT" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  set(env "${ARG_ENVIRONMENT}")
  if(ARG_WHOLE)
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
      add_test(NAME ${prefix}all COMMAND ${target})
      set_tests_properties(${prefix}all PROPERTIES ENVIRONMENT "${env}")
      return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      add_test(NAME ${prefix}all.${number} COMMAND ${target})
      set_tests_properties(${prefix}all.${number} PROPERTIES ENVIRONMENT
        "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
    return()
  endif()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe \"$<TARGET_FILE:${target}>\")
set(list_file \"${list_file}\")
if(NOT EXISTS \"\${list_file}\" OR \"\${exe}\" IS_NEWER_THAN \"\${list_file}\")
  execute_process(COMMAND \"\${exe}\" --gtest_list_tests
    OUTPUT_VARIABLE out RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"Listing the tests of \${exe} failed (\${rc}):\\n\${out}\")
  endif()
  string(REPLACE \"\\n\" \";\" lines \"\${out}\")
  set(script \"\")
  foreach(line IN LISTS lines)
    if(line MATCHES \"^([^ #][^ ]*)\\\\.\")
      set(suite \"\${CMAKE_MATCH_1}\")
      string(APPEND script \"add_test(\\\"${prefix}\${suite}\\\" \\\"\${exe}\\\" \\\"--gtest_filter=\${suite}.*\\\")\\n\")
      string(APPEND script \"set_tests_properties(\\\"${prefix}\${suite}\\\" PROPERTIES ENVIRONMENT \\\"${env}\\\" WORKING_DIRECTORY \\\"${CMAKE_CURRENT_BINARY_DIR}\\\")\\n\")
    endif()
  endforeach()
  file(WRITE \"\${list_file}\" \"\${script}\")
endif()
include(\"\${list_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
