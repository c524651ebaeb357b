# Installing (cmake --install, under any prefix) and the Debian package made
# of the same files (cpack -G DEB in the build folder, or make deb).
#
# Everything the package ships beside the binaries is made at configure time
# into <build>/share (CMake configures again when a source of it changes).

set(share_dir ${CMAKE_BINARY_DIR}/share)
set(doc_dir ${share_dir}/doc)
file(MAKE_DIRECTORY ${doc_dir})

# Compressed as Debian does: the highest level, no name or time stamp inside,
# so that the same input gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(brindle_gzip input output)
  execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -c ${input} OUTPUT_FILE ${output}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${input}")
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()

# The program, and the Qt build of it that it starts when there is a display.
install(TARGETS brindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(BRINDLE_WITH_QT)
  install(TARGETS brindle_qt RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/brindle)
endif()

# The manual page (tests read the plain one in the build folder).
configure_file(res/brindle.1.in ${CMAKE_BINARY_DIR}/brindle.1 @ONLY)
brindle_gzip(${CMAKE_BINARY_DIR}/brindle.1 ${share_dir}/brindle.1.gz)
install(FILES ${share_dir}/brindle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence as a machine-readable copyright file, and the changelog. The
# package's version is the project's, without a Debian revision: the
# package is made here, from this source, so its changelog is the native
# package's changelog.gz.
file(READ LICENSE licence_text)
string(REGEX REPLACE "\n+$" "" licence_text "${licence_text}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" licence_holder "${licence_text}")
set(licence_holder "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
file(WRITE ${doc_dir}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Brindle\n"
     "\n"
     "Files: *\n"
     "Copyright: ${licence_holder}\n"
     "License: Expat\n"
     " ${licence_text}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
brindle_gzip(${CMAKE_SOURCE_DIR}/res/package/changelog ${doc_dir}/changelog.gz)
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brindle)

# The desktop entry, the icon (scalable, and rendered at the sizes desktops
# ask for most) and the AppStream metainfo: only a build with windows.
if(BRINDLE_WITH_QT)
  install(FILES res/${BRINDLE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES res/${BRINDLE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  set(icons ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
  install(FILES res/brindle.svg DESTINATION ${icons}/scalable/apps)
  find_program(RSVG_CONVERT rsvg-convert)
  if(RSVG_CONVERT)
    foreach(size 48 256)
      set(png ${share_dir}/icons/${size}x${size}/brindle.png)
      file(MAKE_DIRECTORY ${share_dir}/icons/${size}x${size})
      execute_process(COMMAND ${RSVG_CONVERT} --width=${size} --height=${size}
                              --output=${png} ${CMAKE_SOURCE_DIR}/res/brindle.svg
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "rsvg-convert could not render res/brindle.svg at ${size} px")
      endif()
      install(FILES ${png} DESTINATION ${icons}/${size}x${size}/apps)
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/brindle.svg)
  else()
    message(WARNING "rsvg-convert (librsvg2-bin) not found: "
                    "the icon is installed as scalable only, not at 48 and 256 px")
  endif()
endif()

# The Debian package: brindle_<version>_<arch>.deb, its dependencies worked
# out from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Brindle developers")
set(CPACK_PACKAGE_CONTACT "The Brindle developers <brindle@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stock quote viewer for portfolios of ticker symbols")
set(CPACK_PACKAGE_DESCRIPTION
    "Brindle keeps named portfolios of ticker symbols and shows them in a grid
of seventeen columns with the last quotes fetched from FinnHub or
AlphaVantage (with the user's own API keys), under a header of three market
indexes. It runs in a window, or headless from scripts, printing quotes as
TSV, CSV or JSON. A demo runs against simulated quote services, without API
keys or a network.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/brindle/brindle")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The metainfo and the desktop entry as distributions check them (where the
# validators are installed; make test installs them).
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI AND BRINDLE_WITH_QT)
  add_test(NAME metainfo_validates COMMAND ${APPSTREAMCLI} validate --no-net --strict
           ${CMAKE_SOURCE_DIR}/res/${BRINDLE_APP_ID}.metainfo.xml)
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE AND BRINDLE_WITH_QT)
  add_test(NAME desktop_entry_validates COMMAND ${DESKTOP_FILE_VALIDATE}
           ${CMAKE_SOURCE_DIR}/res/${BRINDLE_APP_ID}.desktop)
  # It says what it finds and fails on errors only: a warning fails too.
  set_tests_properties(desktop_entry_validates PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
endif()
