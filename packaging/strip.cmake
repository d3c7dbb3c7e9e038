# Run by CPack on the staged files, after the install has stripped the
# binary of its symbols: removes what the compiler's start-up files leave
# beyond them, the compiler's name and notes, as Debian's dh_strip does.
find_program(TALWND_OBJCOPY objcopy REQUIRED)
file(GLOB binaries "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${TALWND_OBJCOPY} --remove-section=.comment --remove-section=.note ${binary}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
