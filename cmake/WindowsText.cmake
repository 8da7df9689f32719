# Text files for the Windows zip, made at build time by windows_text.py with CR LF ends: plain
# ASCII, which cmd.exe's `type` and Notepad both show right, or with UTF8 every character kept, as
# UTF-8 with a byte order mark.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# suite_windows_text(<output> <input> [UTF8] [NAME=VALUE ...]): adds the command that writes <output>.
function(suite_windows_text output input)
  cmake_parse_arguments(PARSE_ARGV 2 text "UTF8" "" "")
  set(mode)
  if(text_UTF8)
    set(mode --utf8)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/windows_text.py ${mode} ${input} ${output}
      ${text_UNPARSED_ARGUMENTS}
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/windows_text.py VERBATIM)
endfunction()
