# Lists the generated icon and cursor with icotool and compares the list
# with what the module promises: 24 then 16 pixels at 32 bpp, and a
# 32 x 32 monochrome cursor with its hot spot at (14, 15).
set(expected
  "--icon --index=1 --width=24 --height=24 --bit-depth=32 --palette-size=0"
  "--icon --index=2 --width=16 --height=16 --bit-depth=32 --palette-size=0"
  "--cursor --index=1 --width=32 --height=32 --bit-depth=1 --palette-size=2 --hotspot-x=14 --hotspot-y=15")
set(listing)
foreach(image IN LISTS IMAGES)
  execute_process(COMMAND ${ICOTOOL} -l ${image}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "icotool cannot read ${image}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  list(APPEND listing ${lines})
endforeach()
list(SORT listing)
list(SORT expected)
if(NOT listing STREQUAL expected)
  message(FATAL_ERROR "icotool lists:\n${listing}\nexpected:\n${expected}")
endif()
