# Reads Vantrel.aex's import and export tables with objdump -p. The host loads the module on
# its own, so it may import only system DLLs, never a mingw runtime DLL; and it exports exactly
# the two entry points under their plain names.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" dll_lines "${out}")
set(dlls)
foreach(line IN LISTS dll_lines)
  string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
  string(TOUPPER "${dll}" dll)
  list(APPEND dlls "${dll}")
endforeach()
list(SORT dlls)
# SHELL32 holds ShellExecuteA, which the About button uses to open the product page.
set(allowed KERNEL32.DLL MSVCRT.DLL SHELL32.DLL)
if(NOT dlls STREQUAL allowed)
  message(FATAL_ERROR "imported DLLs: ${dlls}; expected: ${allowed}")
endif()

# Export names follow the "[Ordinal/Name Pointer] Table" heading as "[   n] Name" lines.
string(FIND "${out}" "[Ordinal/Name Pointer] Table" at)
if(at LESS 0)
  message(FATAL_ERROR "no export name table in ${MODULE}")
endif()
string(SUBSTRING "${out}" ${at} -1 tail)
string(REGEX MATCHALL "\n[ \t]*\\[ *[0-9]+\\] [^\n]+" export_lines "${tail}")
set(names)
foreach(line IN LISTS export_lines)
  string(REGEX REPLACE "^\n[ \t]*\\[ *[0-9]+\\] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL "EffectMain;PluginDataEntryFunction2")
  message(FATAL_ERROR "exported names: ${names}")
endif()
message(STATUS "imports: ${dlls}; exports: ${names}")
