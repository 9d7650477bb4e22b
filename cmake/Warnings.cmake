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
