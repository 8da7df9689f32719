# Helpers for the toolset: one per kind of target.

# Warnings, sanitizer and hardening flags for every target of the suite.
add_library(suite_flags INTERFACE)
target_compile_options(suite_flags INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
# GCC 12 warns of overlapping copies inside libstdc++'s own string concatenation once it inlines it
# at -O3 (a false report of that compiler), so Release builds of ordinary code such
# as "\r" + text would fail under SUITE_WERROR.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(suite_flags INTERFACE -Wno-restrict)
endif()
if(SUITE_WERROR)
  target_compile_options(suite_flags INTERFACE -Werror)
endif()
if(SUITE_FUZZ)
  target_compile_options(suite_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  target_link_options(suite_flags INTERFACE -fsanitize=address,undefined)
elseif(SUITE_SANITIZE)
  target_compile_options(suite_flags INTERFACE -fsanitize=${SUITE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(suite_flags INTERFACE -fsanitize=${SUITE_SANITIZE} -fno-sanitize-recover=all)
elseif(NOT WIN32)
  # Release builds get the hardening that Debian builds its packages with: checked buffer
  # functions, stack protection, a read-only relocation table bound at start, and a
  # position-independent executable (ELF options; a Windows build has its own). The code of the
  # shared library, and of the libraries linked into it, is position-independent code instead.
  set(release $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  set(pic $<BOOL:$<TARGET_PROPERTY:POSITION_INDEPENDENT_CODE>>)
  set(executable $<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>)
  target_compile_definitions(suite_flags INTERFACE $<${release}:_FORTIFY_SOURCE=2>)
  target_compile_options(suite_flags INTERFACE $<${release}:-fstack-protector-strong $<IF:${pic},-fPIC,-fPIE>>)
  target_link_options(suite_flags INTERFACE $<${release}:$<${executable}:-pie> -Wl,-z,relro,-z,now>)
endif()

# A Windows program carries the application manifest cmake/windows/program.manifest, through a
# resource script that names it by its absolute path (windres runs in the build tree).
if(WIN32)
  enable_language(RC)
  set(SUITE_PROGRAM_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/windows/program.manifest)
  set(SUITE_PROGRAM_RC ${PROJECT_BINARY_DIR}/program.rc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/program.rc.in ${SUITE_PROGRAM_RC} @ONLY)
endif()

# suite_program_runtime(<target>): the C++ runtime linked into the program, the C library left shared.
# A level loop starts a program once a file, and loading libstdc++ and libgcc_s was most of a start. A
# fully static program starts sooner still, but it would carry its own copy of the C library, outside
# the system's updates of it (Debian's lintian refuses it as statically-linked-binary). A sanitizer
# build keeps the shared runtime its sanitizer libraries expect; the Windows build links its whole
# runtime statically (cmake/mingw-w64.cmake). Test programs that stand for a tool get the same.
function(suite_program_runtime target)
  if(NOT WIN32 AND NOT SUITE_SANITIZE AND NOT SUITE_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# add_tool(NAME <name> MAIN <main.cpp> SOURCES <core sources...>)
# Builds <name>_core (everything but main), the executable <name> in build/bin, and its install rule.
function(add_tool)
  cmake_parse_arguments(TOOL "" "NAME;MAIN" "SOURCES" ${ARGN})
  add_library(${TOOL_NAME}_core STATIC ${TOOL_SOURCES})
  target_include_directories(${TOOL_NAME}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${TOOL_NAME}_core PUBLIC support suite_flags)
  add_executable(${TOOL_NAME} ${TOOL_MAIN})
  if(WIN32)
    target_sources(${TOOL_NAME} PRIVATE ${SUITE_PROGRAM_RC})
    # A changed manifest builds the resource again.
    set_property(SOURCE ${SUITE_PROGRAM_RC} APPEND PROPERTY OBJECT_DEPENDS ${SUITE_PROGRAM_MANIFEST})
  endif()
  target_link_libraries(${TOOL_NAME} PRIVATE ${TOOL_NAME}_core)
  suite_program_runtime(${TOOL_NAME})
  install(TARGETS ${TOOL_NAME} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (CPack's, or cmake --install --strip) also drops the compiler's notes.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${TOOL_NAME}>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endfunction()

# add_suite_test(NAME <name> SOURCES <sources...> LIBS <libs...>)
# One GoogleTest executable; the built tools are found through SUITE_BIN_DIR.
function(add_suite_test)
  cmake_parse_arguments(SUITE "" "NAME" "SOURCES;LIBS" ${ARGN})
  # The end-to-end tests run the built tools through the POSIX tool runner; a Windows build has the rest.
  if(WIN32)
    list(FILTER SUITE_SOURCES EXCLUDE REGEX "_e2e_test\\.cpp$")
  endif()
  add_executable(${SUITE_NAME} ${SUITE_SOURCES})
  target_link_libraries(${SUITE_NAME} PRIVATE ${SUITE_LIBS} test_common GTest::gtest GTest::gtest_main suite_flags)
  set_target_properties(${SUITE_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${SUITE_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
