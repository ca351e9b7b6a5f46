# Fails when LIBRARY imports a DLL that is not part of Windows.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(TOLOWER "${headers}" headers)
string(REGEX MATCHALL "dll name: [^\n]+" imports "${headers}")
list(FILTER imports EXCLUDE REGEX
     " (advapi32|comctl32|comdlg32|gdi32|kernel32|msvcrt|ole32|oleaut32|shell32|user32)\\.dll$")
if(imports)
  message(FATAL_ERROR "${LIBRARY} needs ${imports}")
endif()
