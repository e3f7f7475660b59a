# What `make install` and the Debian package put where: the programs in bin/
# (apps/CMakeLists.txt), the shipped files in share/kolm/, the manual pages in
# share/man/man1/.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kolm
        PATTERN "*.rescue.kol" EXCLUDE PATTERN "*.kpe" EXCLUDE PATTERN "*.py" EXCLUDE)

# Manual pages and the changelog are installed compressed, as Debian's policy asks.
find_program(GZIP gzip REQUIRED)
function(kolm_gzip source out)
  add_custom_command(OUTPUT ${out} COMMAND ${GZIP} -9nc ${source} > ${out} DEPENDS ${source} VERBATIM)
endfunction()
file(GLOB KOLM_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(KOLM_GZIPPED)
foreach(page ${KOLM_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  kolm_gzip(${page} ${CMAKE_BINARY_DIR}/man/${name}.gz)
  list(APPEND KOLM_GZIPPED ${CMAKE_BINARY_DIR}/man/${name}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
kolm_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/man/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
add_custom_target(kolm_compressed_docs ALL DEPENDS ${KOLM_GZIPPED} ${CMAKE_BINARY_DIR}/man/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kolm)

# `make deb`: one package, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KOLM developers <developers@kolm-suite.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal MIDI sequencer, FM instrument and sysex patch editors")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "KOLM is a suite of music programs for MIDI instruments and OPL2 FM\n"
       "synthesis in the terminal: the 40-track sequencer kol, the FM instrument\n"
       "editor kolfm, the sysex patch editor kolpe, the configurator kolconf and\n"
       "the tools kolhelp, koldump, fmbuild, fmlist and keyshow.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened at run time (src/platform/libs), so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KOLM_JACK_PACKAGE}, ${KOLM_ALSA_PACKAGE}, ${KOLM_SNDFILE_PACKAGE}, ${KOLM_ADPLUG_PACKAGE}, ${KOLM_FLUIDSYNTH_PACKAGE}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fluid-soundfont-gm | timgm6mb-soundfont")
set(CPACK_STRIP_FILES ON)
include(CPack)
