# Our own sources build without warnings. The flags go on the files, not the targets, because
# JUCE compiles its modules inside our targets and keeps its own warning settings.
function(vornhale_enable_warnings)
    if(MSVC)
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "/W4")
    else()
        set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")
    endif()
endfunction()
