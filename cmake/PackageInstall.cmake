# Runs at install time, after the forms are in place (see Package.cmake): strips them, makes the
# factory presets through the installed plug-ins themselves, the manual pages from the installed
# commands' --help, and the copyright file and changelog Debian looks for. Everything is made from
# the installed, stripped files, so it is what the package ships; a cross build runs them through
# its emulator (PACKAGE_EMULATOR, empty for a native build).

set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(vst3 "${prefix}/lib/vst3/${PACKAGE_PRODUCT}.vst3")
set(lv2 "${prefix}/lib/lv2/${PACKAGE_PRODUCT}.lv2")
set(app "${prefix}/bin/${PACKAGE_NAME}")
set(render "${prefix}/bin/${PACKAGE_NAME}-render")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "packaging: '${command}' failed: ${result}")
    endif()
endfunction()

# As Debian's dh_strip does: no symbol table and no debug sections, in the plug-ins' modules
# (which keep the symbols hosts look up) as in the commands.
file(GLOB_RECURSE modules "${vst3}/*.so" "${lv2}/*.so" "${prefix}/lib/clap/*.clap")
foreach(module IN LISTS modules)
    run("${PACKAGE_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded "${module}")
endforeach()
foreach(command IN ITEMS "${app}" "${render}")
    run("${PACKAGE_STRIP}" --remove-section=.comment --remove-section=.note "${command}")
endforeach()

# A home of its own and the installed bundles alone on the LV2 path, so that no plug-in installed on
# the building machine (an LV2 host looks in ~/.lv2 first) stands in for the packaged one.
set(home "${PACKAGE_BINARY_DIR}/package/home")
file(REMOVE_RECURSE "${home}")
file(MAKE_DIRECTORY "${home}")
set(isolated "${CMAKE_COMMAND}" -E env "HOME=${home}" "LV2_PATH=${prefix}/lib/lv2")

run(${isolated} ${PACKAGE_EMULATOR} "${render}" --write-factory-presets "${prefix}/share/vst3/presets/${PACKAGE_COMPANY}/${PACKAGE_PRODUCT}"
    --plugin "${vst3}" --quiet)
run(${isolated} ${PACKAGE_EMULATOR} "${render}" --write-factory-presets "${prefix}/lib/lv2/${PACKAGE_PRODUCT}-presets.lv2"
    --plugin "${lv2}" --quiet)

# help2man runs the command itself: in a cross build, a script of the command's name that runs the
# installed one through the emulator.
set(commands "${prefix}/bin")
if(PACKAGE_EMULATOR)
    set(commands "${PACKAGE_BINARY_DIR}/package/emulated")
    file(MAKE_DIRECTORY "${commands}")
    string(REPLACE ";" " " emulator "${PACKAGE_EMULATOR}")
    foreach(command IN ITEMS "${PACKAGE_NAME}" "${PACKAGE_NAME}-render")
        file(WRITE "${commands}/${command}" "#!/bin/sh\nexec ${emulator} '${prefix}/bin/${command}' \"$@\"\n")
        file(CHMOD "${commands}/${command}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endforeach()
endif()

# help2man names each page after the first word of the command's --version.
set(man "${prefix}/share/man/man1")
file(MAKE_DIRECTORY "${man}")
foreach(page IN ITEMS "${PACKAGE_NAME}|the ${PACKAGE_PRODUCT} guitar pedal as a standalone app"
                      "${PACKAGE_NAME}-render|render audio files through the ${PACKAGE_PRODUCT} plug-in")
    string(REPLACE "|" ";" page "${page}")
    list(GET page 0 command)
    list(GET page 1 description)
    run(${isolated} "${PACKAGE_HELP2MAN}" --no-info --no-discard-stderr --name "${description}"
        --output "${man}/${command}.1" "${commands}/${command}")
    run("${PACKAGE_GZIP}" -9nf "${man}/${command}.1")
endforeach()

# The copyright file carries LICENSE in full (Debian has no copy of the AGPL of its own), as the
# machine-readable format wants a licence text: each line indented, an empty line as " .".
set(doc "${prefix}/share/doc/${PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(READ "${PACKAGE_SOURCE_DIR}/LICENSE" licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n" "\n " licence " ${licence}")
string(REPLACE "\n \n" "\n .\n" licence "${licence}")
string(REPLACE "\n \n" "\n .\n" licence "${licence}")
file(READ "${PACKAGE_SOURCE_DIR}/packaging/debian/copyright.in" copyright)
string(REGEX REPLACE "\n#[^\n]*" "" copyright "\n${copyright}")
string(REGEX REPLACE "^\n+" "" copyright "${copyright}")
string(REPLACE "\n\n\n" "\n\n" copyright "${copyright}")
string(REPLACE "@AGPL_TEXT@" "${licence}" copyright "${copyright}")
file(WRITE "${doc}/copyright" "${copyright}")

file(COPY_FILE "${PACKAGE_SOURCE_DIR}/packaging/debian/changelog" "${doc}/changelog.Debian")
run("${PACKAGE_GZIP}" -9nf "${doc}/changelog.Debian")

file(REMOVE_RECURSE "${home}" "${PACKAGE_BINARY_DIR}/package/emulated")
