# VORNHALE_SANITIZERS builds every target, JUCE included, with the given sanitizers, e.g.
# "address,undefined" or "thread". VORNHALE_FUZZING adds the coverage libFuzzer needs (clang only).
set(VORNHALE_SANITIZERS "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
option(VORNHALE_FUZZING "Instrument for libFuzzer and build the fuzz targets (clang)" OFF)

if(VORNHALE_SANITIZERS)
    add_compile_options(-fsanitize=${VORNHALE_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VORNHALE_SANITIZERS})
endif()

if(VORNHALE_FUZZING)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
