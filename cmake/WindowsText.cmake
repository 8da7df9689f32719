# Text files for the Windows zip, made at build time by windows_text.py: plain ASCII with CR LF
# ends, which cmd.exe's `type` and Notepad both show right.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# suite_windows_text(<output> <input> [NAME=VALUE ...]): adds the command that writes <output>.
function(suite_windows_text output input)
  add_custom_command(OUTPUT ${output}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/windows_text.py ${input} ${output} ${ARGN}
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/windows_text.py VERBATIM)
endfunction()
