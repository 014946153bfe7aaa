# What a distribution needs beside the program: the man page, the AppStream data, the Debian
# changelog and copyright, and the Debian package ("cmake --build build --target package").

set(FENNATROPE_PACKAGE_MAINTAINER "Fennatrope agent maintainers <agent@fennatrope.example>"
    CACHE STRING "Maintainer of the Debian package: a name and an e-mail address in <>")
# AppStream's component id: the site's domain, reversed.
set(FENNATROPE_APPSTREAM_ID example.fennatrope.agent)
# The day the version of project() was released; change it together with the version.
set(FENNATROPE_RELEASE_DATE 2026-12-15)
execute_process(COMMAND date -u -R -d ${FENNATROPE_RELEASE_DATE}
                OUTPUT_VARIABLE FENNATROPE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(package_dir ${CMAKE_BINARY_DIR}/package)
set(FENNATROPE_METAINFO ${package_dir}/${FENNATROPE_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/data/fennatrope-agent.metainfo.xml.in ${FENNATROPE_METAINFO}
               @ONLY)
install(FILES ${FENNATROPE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page is help2man's reading of --help and --version, which the program answers
# without a display, so the page and the help can never disagree. A build under the sanitizers
# runs the instrumented program here: a leak report would fail the build for nothing.
find_program(HELP2MAN help2man)
set(man_page ${package_dir}/fennatrope-agent.1)
if(HELP2MAN)
    add_custom_command(OUTPUT ${man_page}.gz
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                ${HELP2MAN} --no-info --no-discard-stderr
                --name "tray agent for the Fennatrope site"
                --include ${PROJECT_SOURCE_DIR}/data/fennatrope-agent.h2m
                --output ${man_page} $<TARGET_FILE:fennatrope-agent>
        COMMAND gzip -9nf ${man_page}
        DEPENDS fennatrope-agent ${PROJECT_SOURCE_DIR}/data/fennatrope-agent.h2m
        COMMENT "Writing the man page"
        VERBATIM)
    add_custom_target(man ALL DEPENDS ${man_page}.gz)
    install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "help2man not found: no man page (scripts/install-deps.sh build installs it)")
endif()

# Debian wants both documents in the package's doc folder, the changelog compressed.
set(changelog ${package_dir}/changelog)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND gzip -9nkf ${changelog}
    DEPENDS ${changelog}
    VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz ${PROJECT_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fennatrope-agent)

# Debian's linker makes the relocations read-only; binding at start lets them stay so.
target_link_options(fennatrope-agent PRIVATE -Wl,-z,now)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fennatrope-agent)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Fennatrope agent authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray agent for the Fennatrope site")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FENNATROPE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FENNATROPE_SITE_URL})
# The summary above is the synopsis line; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The Fennatrope agent lives in the notification area of the desktop. Signed in
with the Fennatrope site's user name and password, it lists the user's
notifications and the site's new and modified products, announces news with
desktop notifications and opens them in the browser with a click.")
# The libraries come from dpkg-shlibdeps. Qt loads its window-system plugins at run time, so
# no library names them: X11's is needed to start at all, Wayland's to run natively there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The program's own translations are built in; Qt's (the standard buttons) are a package apart.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
