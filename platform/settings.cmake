# Build-time defaults of the formula search client's settings. A
# deployment sets the real service's address; the default is the stand-in
# service on loopback at its fixed port.
set(ORVIK_FORMULA_SERVICE_PORT 8443 CACHE STRING "Port of the stand-in formula service run as a program")
set(ORVIK_FORMULA_SERVICE_BASE_URL "https://127.0.0.1:${ORVIK_FORMULA_SERVICE_PORT}"
  CACHE STRING "FormulaServiceBaseUrl: scheme, host, optional port and path prefix, no closing slash")
include(${CMAKE_CURRENT_LIST_DIR}/service_url.cmake)
orvik_check_service_url(ORVIK_FORMULA_SERVICE_BASE_URL "${ORVIK_FORMULA_SERVICE_BASE_URL}")
set(ORVIK_FORMULA_SERVICE_CA_FILE "" CACHE STRING "PEM file of the authorities the client trusts; empty for the system store")
set(ORVIK_FORMULA_CONNECT_TIMEOUT_MS 15000 CACHE STRING "Connect time-out of the upload, in milliseconds")
set(ORVIK_FORMULA_STALL_BYTES_PER_SECOND 1 CACHE STRING "Transfer speed below which the upload counts as stalled")
set(ORVIK_FORMULA_STALL_SECONDS 30 CACHE STRING "Seconds of stall after which the upload is given up")
set(ORVIK_FORMULA_TRANSFER_CAP_MS 120000 CACHE STRING "Overall cap of the upload, in milliseconds")
set(ORVIK_FORMULA_ANSWER_CAP_BYTES 1048576 CACHE STRING "Largest answer body the upload takes, in bytes")

set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/settings.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "ORVIK_FORMULA_SERVICE_BASE_URL=\"${ORVIK_FORMULA_SERVICE_BASE_URL}\""
  "ORVIK_FORMULA_SERVICE_CA_FILE=\"${ORVIK_FORMULA_SERVICE_CA_FILE}\""
  ORVIK_FORMULA_CONNECT_TIMEOUT_MS=${ORVIK_FORMULA_CONNECT_TIMEOUT_MS}
  ORVIK_FORMULA_STALL_BYTES_PER_SECOND=${ORVIK_FORMULA_STALL_BYTES_PER_SECOND}
  ORVIK_FORMULA_STALL_SECONDS=${ORVIK_FORMULA_STALL_SECONDS}
  ORVIK_FORMULA_TRANSFER_CAP_MS=${ORVIK_FORMULA_TRANSFER_CAP_MS}
  ORVIK_FORMULA_ANSWER_CAP_BYTES=${ORVIK_FORMULA_ANSWER_CAP_BYTES}ULL)
