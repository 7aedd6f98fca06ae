# Fails when the committed contract differs from what the host's tables say now.
# Usage: cmake -DTOOL=<orvena_contract> -DCOMMITTED=<host.json> -P check_contract.cmake
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE current RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "orvena_contract failed (${rc})")
endif()
if(EXISTS ${COMMITTED})
  file(READ ${COMMITTED} committed)
else()
  set(committed "")
endif()
if(NOT current STREQUAL committed)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/host.json.current "${current}")
  execute_process(COMMAND diff -u ${COMMITTED} ${CMAKE_CURRENT_BINARY_DIR}/host.json.current)
  message(FATAL_ERROR
    "page/core/contract/host.json is not what the host's tables say (diff above).\n"
    "Regenerate it from the build folder's tool and commit it:\n"
    "  build/orvena_contract > page/core/contract/host.json")
endif()
