# VORNHALE_SANITIZERS builds every target, JUCE included, with the given sanitizers, e.g.
# "address,undefined" or "thread". VORNHALE_FUZZING builds the fuzz targets (clang only); the
# plug-in's own sources then carry the coverage instrumentation libFuzzer steers by.
set(VORNHALE_SANITIZERS "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
option(VORNHALE_FUZZING "Instrument for libFuzzer and build the fuzz targets (clang)" OFF)

if(VORNHALE_SANITIZERS)
    add_compile_options(-fsanitize=${VORNHALE_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    # A sanitizer's report names files and lines, which line tables give; full debug information
    # (variables, types) makes the instrumented JUCE modules compile 10 to 15 % slower.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-gline-tables-only)
    endif()
    add_link_options(-fsanitize=${VORNHALE_SANITIZERS})
endif()
