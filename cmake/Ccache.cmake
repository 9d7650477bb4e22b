# ccache makes rebuilds of the JUCE modules nearly free, also across build folders.
find_program(CCACHE_PROGRAM ccache)

if(CCACHE_PROGRAM)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/ccache-launcher.in" "${CMAKE_BINARY_DIR}/ccache-launcher" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_BINARY_DIR}/ccache-launcher")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_BINARY_DIR}/ccache-launcher")
endif()
