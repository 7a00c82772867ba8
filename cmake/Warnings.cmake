# dworp_warnings(target): the project's warning set on one target.
function(dworp_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(DWORP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
