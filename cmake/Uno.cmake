# The UNO runtime of Debian's URE/SDK packages: headers, the three core
# libraries and the IDL tools.  No pkg-config or CMake files ship with it.
set(UNO_PROGRAM_DIR /usr/lib/libreoffice/program)
set(UNO_SDK_DIR /usr/lib/libreoffice/sdk)

find_path(UNO_INCLUDE_DIR sal/types.h PATHS /usr/include/libreoffice REQUIRED)
find_program(UNOIDL_WRITE unoidl-write PATHS ${UNO_SDK_DIR}/bin REQUIRED NO_DEFAULT_PATH)
find_program(CPPUMAKER cppumaker PATHS ${UNO_SDK_DIR}/bin REQUIRED NO_DEFAULT_PATH)
set(UNO_TYPES_RDB ${UNO_PROGRAM_DIR}/types.rdb)

foreach(lib sal cppu cppuhelpergcc3)
  find_library(UNO_${lib}_LIBRARY uno_${lib} PATHS ${UNO_SDK_DIR}/lib REQUIRED NO_DEFAULT_PATH)
endforeach()

add_library(uno_runtime INTERFACE)
target_include_directories(uno_runtime SYSTEM INTERFACE ${UNO_INCLUDE_DIR})
target_compile_definitions(uno_runtime INTERFACE UNX GCC LINUX CPPU_ENV=gcc3)
target_link_libraries(uno_runtime INTERFACE
  ${UNO_cppuhelpergcc3_LIBRARY} ${UNO_cppu_LIBRARY} ${UNO_sal_LIBRARY})
# The private dependencies of the URE libraries are found only through
# the office program folder.
target_link_options(uno_runtime INTERFACE -Wl,-rpath,${UNO_PROGRAM_DIR})
