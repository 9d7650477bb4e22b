# Our own sources build without warnings. The flags go on the files, not the targets, because
# JUCE compiles its modules inside our targets and keeps its own warning settings. They are
# appended: a file may carry options of its own (the engine's floating-point flags, the fuzzers'
# coverage), set before or after, and a file shared by several targets gets here more than once.
function(vornhale_enable_warnings)
    if(MSVC)
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS "/W4")
    else()
        set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS "-Wall;-Wextra")
    endif()
endfunction()

# A target made of our own sources alone (the JUCE it uses is compiled in a library it links):
# the warnings go on the whole target, and its sources are compiled a batch at a time, each batch
# one translation unit (a unity build). Most of a test file's compile time is JUCE's headers and
# the code they instantiate; in a batch that is paid once. A source with options of its own (the
# engine's floating-point flags) is compiled on its own, as CMake keeps such files out of batches.
# Editing one file recompiles its batch: turn the option off for quicker rebuilds while working on
# a few files.
option(VORNHALE_UNITY_BUILD "Compile the framework, the test programs, benchmarks and tools in batches of eight files" ON)

function(vornhale_enable_own_target target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    endif()
    # GCC takes a batch's files for headers and warns of every test fixture in an anonymous
    # namespace, which in a source file of its own is the right place for one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${VORNHALE_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
endfunction()
