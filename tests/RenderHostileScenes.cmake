# Runs vantrel-render on every scene of tests/hostile: each run renders (exit 0) or ends with
# exactly one line "vantrel-render: ..." on stderr and exit 1 — never a crash or an abort.
file(GLOB scenes ${SCENES}/*.json)
if(NOT scenes)
  message(FATAL_ERROR "no scenes in ${SCENES}")
endif()
foreach(scene IN LISTS scenes)
  execute_process(COMMAND ${RENDER} ${scene} -o ${OUT}/hostile.png
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET TIMEOUT 60)
  get_filename_component(name ${scene} NAME)
  if(rc EQUAL 0)
    message(STATUS "${name}: rendered")
  elseif(rc EQUAL 1 AND err MATCHES "^vantrel-render: [^\n]+\n$")
    message(STATUS "${name}: ${err}")
  else()
    message(FATAL_ERROR "${name}: exit ${rc}\n${err}")
  endif()
endforeach()
