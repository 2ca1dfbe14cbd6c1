# Editors look for compile_commands.json at the repository root. Only the
# default release tree, build/, links it there: the sanitizer, fuzzer and
# other trees compile with other flags and compilers, and whichever was
# configured last would otherwise decide what the editor sees. A file of
# the user's own at that place is left alone.
if(PROJECT_IS_TOP_LEVEL AND CMAKE_BINARY_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build")
    set(link ${PROJECT_SOURCE_DIR}/compile_commands.json)
    if(IS_SYMLINK ${link} OR NOT EXISTS ${link})
        file(CREATE_LINK build/compile_commands.json ${link} SYMBOLIC)
    endif()
endif()
