# DWORP_SANITIZE=ON: every program and library, the tools and the tests, is
# built with AddressSanitizer and UndefinedBehaviorSanitizer (with the check
# of calls through mistyped function pointers, which only clang has). Any
# report ends the program with a failure, so a test run under it passes only
# when nothing was reported. DWORP_FUZZ=ON builds the same way and adds the
# coverage the fuzz targets steer by.
if(NOT DWORP_SANITIZE AND NOT DWORP_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DWORP_SANITIZE and DWORP_FUZZ need clang: configure with CC=clang CXX=clang++")
endif()

set(DWORP_SANITIZERS address,undefined,function)
add_compile_options(-fsanitize=${DWORP_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=${DWORP_SANITIZERS})
if(DWORP_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
