# Runs orbel-cache end to end: a hand-written JSON becomes a cache file; dump then write of
# that file gives the same bytes; check accepts it and refuses a file that is not one.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expected_rc)
  execute_process(COMMAND ${TOOL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  INPUT_FILE ${INPUT})
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "orbel-cache ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_in text needle)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${needle}\" in:\n${text}")
  endif()
endfunction()

set(INPUT ${FIXTURES}/local-ads.json)
run(0 write ${WORK}/first.dat)
expect_in("${out}" "wrote a list of 2 OrbelLocalAd")

set(INPUT /dev/null)
run(0 dump ${WORK}/first.dat)
file(WRITE ${WORK}/first.json "${out}")
expect_in("${out}" "\"base64\": \"iVBORw0KGgoBAgM=\"")

set(INPUT ${WORK}/first.json)
run(0 write ${WORK}/second.dat)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first.dat ${WORK}/second.dat RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "dump then write changed the bytes")
endif()

set(INPUT /dev/null)
run(0 check ${WORK}/second.dat)
expect_in("${out}" "a list of 2 OrbelLocalAd")
run(0 dump --brief ${WORK}/first.dat)
expect_in("${out}" "\"length\": 11")
expect_in("${out}" "\"sha256\": \"")
file(WRITE ${WORK}/brief.json "${out}")

# Any MS-NRBF file dumps, a real formatter's Decimal array included; check names a graph of
# another kind.
run(0 dump ${FIXTURES}/decimal-array.dat)
expect_in("${out}" "\"-0.0001\"")
run(1 check ${FIXTURES}/foreign-record.dat)
expect_in("${err}" "foreign-record.dat: not a cache file, a graph of another kind: the root is a \"ServedAd\"")

# Refusals: a file that is not MS-NRBF, a missing file, a brief dump fed back, no arguments.
run(1 check ${FIXTURES}/local-ads.json)
expect_in("${err}" "local-ads.json: at byte 0: not an MS-NRBF stream")
run(1 check ${WORK}/absent.dat)
expect_in("${err}" "absent.dat: no such file")
set(INPUT ${WORK}/brief.json)
run(1 write ${WORK}/third.dat)
expect_in("${err}" "dump without --brief")
run(2)
# Command lines that cannot be run: a subcommand without its file, --brief outside dump, an
# unknown subcommand.
run(2 dump)
run(2 check --brief ${WORK}/first.dat)
run(2 list ${WORK}/first.dat)
