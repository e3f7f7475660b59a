# What `make install` and the Debian package put where: the programs in bin/
# (apps/CMakeLists.txt), the shipped files in share/kolm/, the manual pages in
# share/man/man1/.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kolm
        PATTERN "*.rescue.kol" EXCLUDE)
file(GLOB KOLM_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/*.1)
install(FILES ${KOLM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `make deb`: one package, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KOLM developers <kolm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal MIDI sequencer, FM instrument and sysex patch editors")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "terminal MIDI sequencer, FM instrument and sysex patch editors\n"
    " KOLM is a suite of music programs for MIDI instruments and OPL2 FM\n"
    " synthesis in the terminal: the 40-track sequencer kol, the FM instrument\n"
    " editor kolfm, the sysex patch editor kolpe, the configurator kolconf and\n"
    " the tools kolhelp, koldump, fmbuild, fmlist and keyshow.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fluid-soundfont-gm | timgm6mb-soundfont")
set(CPACK_STRIP_FILES ON)
include(CPack)
