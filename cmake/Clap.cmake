# The CLAP form comes from clap-juce-extensions (JUCE 8 has no CLAP client of its own), kept
# unmodified in third_party/. Our changes to it are the numbered patches in cmake/clap-patches:
# they are applied to a copy in the build folder whenever the set of patches (or the pinned copy)
# changes, so that the tree in the repository stays exactly what its upstream published.
set(PEDAL_CLAP_PINNED_DIR "${PROJECT_SOURCE_DIR}/third_party/clap-juce-extensions")
set(PEDAL_CLAP_DIR "${CMAKE_BINARY_DIR}/clap-juce-extensions")

file(GLOB PEDAL_CLAP_PATCHES "${CMAKE_CURRENT_LIST_DIR}/clap-patches/*.patch")
list(SORT PEDAL_CLAP_PATCHES)
set(_clap_fingerprint_input "${PROJECT_SOURCE_DIR}/third_party/README.md" ${PEDAL_CLAP_PATCHES})
set(_clap_fingerprint "")
foreach(_file IN LISTS _clap_fingerprint_input)
    file(SHA256 "${_file}" _hash)
    string(APPEND _clap_fingerprint "${_hash}\n")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_clap_fingerprint_input})

set(_clap_marker "${PEDAL_CLAP_DIR}/.pedal-patches")
if(EXISTS "${_clap_marker}")
    file(READ "${_clap_marker}" _clap_applied)
endif()
if(NOT _clap_applied STREQUAL _clap_fingerprint)
    file(REMOVE_RECURSE "${PEDAL_CLAP_DIR}")
    file(COPY "${PEDAL_CLAP_PINNED_DIR}/" DESTINATION "${PEDAL_CLAP_DIR}")
    foreach(_patch IN LISTS PEDAL_CLAP_PATCHES)
        execute_process(COMMAND patch -p1 --forward --silent -i "${_patch}"
                        WORKING_DIRECTORY "${PEDAL_CLAP_DIR}" RESULT_VARIABLE _patch_result)
        if(NOT _patch_result EQUAL 0)
            file(REMOVE_RECURSE "${PEDAL_CLAP_DIR}")
            message(FATAL_ERROR "could not apply ${_patch} to clap-juce-extensions")
        endif()
    endforeach()
    file(WRITE "${_clap_marker}" "${_clap_fingerprint}")
endif()

set(CLAP_JUCE_EXTENSIONS_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
add_subdirectory("${PEDAL_CLAP_DIR}" "${CMAKE_BINARY_DIR}/clap-juce-extensions-build" EXCLUDE_FROM_ALL)
