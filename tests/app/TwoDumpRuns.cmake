# Runs `vaultrix --headless --frames 30 --dump DIR` twice and checks that each
# run wrote 30 frames and that the second run's files equal the first's byte
# for byte.
# cmake -DVAULTRIX=... -DBUNDLE=... -DWORK=... -P TwoDumpRuns.cmake
file(REMOVE_RECURSE ${WORK})
foreach(run one two)
  file(MAKE_DIRECTORY ${WORK}/${run})
  execute_process(
    COMMAND ${VAULTRIX} --headless --frames 30 --dump ${WORK}/${run} --bundle ${BUNDLE}
            --documents ${WORK}/documents-${run}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} ended with ${status}")
  endif()
  file(GLOB frames ${WORK}/${run}/frame-*.png)
  list(LENGTH frames count)
  if(NOT count EQUAL 30)
    message(FATAL_ERROR "run ${run} wrote ${count} frames, not 30")
  endif()
endforeach()
foreach(n RANGE 1 30)
  string(LENGTH "${n}" digits)
  math(EXPR zeros "5 - ${digits}")
  string(REPEAT "0" ${zeros} pad)
  set(name frame-${pad}${n}.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/one/${name} ${WORK}/two/${name}
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} differs between the two runs")
  endif()
endforeach()
message(STATUS "30 frames, the same in both runs")
