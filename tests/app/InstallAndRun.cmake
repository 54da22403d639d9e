# Installs the build tree into a fresh prefix and runs the installed program
# from / without --bundle: it must find its installed bundle and run 30 frames
# with nothing on standard error.
# cmake -DBUILD=... -DWORK=... -P InstallAndRun.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with ${status}")
endif()
foreach(file bin/vaultrix share/vaultrix/Default.png share/vaultrix/res.bin)
  if(NOT EXISTS ${WORK}/prefix/${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()
execute_process(
  COMMAND ${WORK}/prefix/bin/vaultrix --headless --frames 30 --documents ${WORK}/documents
  WORKING_DIRECTORY /
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "30 frames presented")
  message(FATAL_ERROR "the installed program ended with ${status}:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "${out}")
