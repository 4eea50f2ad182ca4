# What an install puts where, and the release packages made from it:
#
#   cmake --build --preset release --target package
#
# writes into build/release/packages/ a .tar.gz of the program with its
# documents (unpack it anywhere; the release program is static, so it runs
# on any x86-64 Linux), a Debian package and an RPM. Every install part is a
# component; each package takes the ones it needs.
#
#   program    bin/casegen and the bash completion
#   manual     the manual pages as written (cmake --install)
#   packaged   the manual pages compressed, as packages ship them
#   documents  README.md and the examples, in share/doc/casegen
#   licence    LICENSE (the tarball and the RPM; Debian has its own form)
#   debian     Debian's copyright file, changelog and lintian overrides
include(GNUInstallDirs)
set(CASEGEN_PACKAGE_MAINTAINER "the casegen authors <casegen@example.org>"
    CACHE STRING "The maintainer the Debian package and its changelog name")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/casegen)
set(package_files ${CMAKE_CURRENT_BINARY_DIR}/package-files)

install(TARGETS casegen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/casegen
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${doc_dir} COMPONENT documents)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${doc_dir}/examples COMPONENT documents)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} COMPONENT licence EXCLUDE_FROM_ALL)

# The manual pages, each in the directory of its section (man1, man5, man7),
# as written and compressed as Debian wants it: gzip -9, without the name and
# time stamp. The changelog is compressed the same way.
set(man_pages casegen.1 casegen-deck.5 casegen-matrix.5 casegen-run-set.5 casegen-cluster.7)
set(compressed_pages "")
foreach(page IN LISTS man_pages)
    string(REGEX REPLACE "^.*[.]" "${CMAKE_INSTALL_MANDIR}/man" page_dir ${page})
    add_custom_command(
        OUTPUT ${package_files}/${page}.gz
        COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/man/${page} > ${package_files}/${page}.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
        COMMENT "Compressing the manual page ${page} for the packages")
    list(APPEND compressed_pages ${package_files}/${page}.gz)
    install(FILES ${PROJECT_SOURCE_DIR}/man/${page} DESTINATION ${page_dir} COMPONENT manual)
    install(FILES ${package_files}/${page}.gz DESTINATION ${page_dir} COMPONENT packaged EXCLUDE_FROM_ALL)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${package_files}/changelog.Debian @ONLY)
add_custom_command(
    OUTPUT ${package_files}/changelog.Debian.gz
    COMMAND gzip -9nc ${package_files}/changelog.Debian > ${package_files}/changelog.Debian.gz
    DEPENDS ${package_files}/changelog.Debian
    COMMENT "Compressing the changelog for the packages")
add_custom_target(casegen_package_files ALL
    DEPENDS ${compressed_pages} ${package_files}/changelog.Debian.gz)
install(FILES ${package_files}/changelog.Debian.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
    DESTINATION ${doc_dir} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME casegen COMPONENT debian EXCLUDE_FROM_ALL)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(deb_arch i386)
    set(rpm_arch i686)
else()
    set(deb_arch amd64)
    set(rpm_arch x86_64)
endif()

set(CPACK_GENERATOR TGZ DEB RPM)
set(CPACK_PACKAGE_NAME casegen)
set(CPACK_PACKAGE_VENDOR "the casegen authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepares the input files and job list of a flow solver run set")
set(CPACK_PACKAGE_DESCRIPTION [=[
casegen reads a short setup deck that describes a sailing boat's hull and
appendages, combines it with a matrix of flow conditions (boat speed, heel,
yaw, keel and rudder deflection) and writes a run set: the solver input file
and the collection control file of every run, and a job list that starts
the solver on each run. It can also write a cluster submission script and
read a study's own case matrix from a CSV file.]=])
set(CPACK_PACKAGE_CONTACT "${CASEGEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME casegen-${PROJECT_VERSION}-linux-${rpm_arch})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
# Each package is made of the components it lists
# (packaging/package-components.cmake), as one package.
set(casegen_build_dir ${CMAKE_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package-components.cmake)
configure_file(${PROJECT_SOURCE_DIR}/packaging/package-components.cmake.in
    ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
# Files and directories as Debian and RPM want them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_NAME casegen)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CASEGEN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_RPM_PACKAGE_NAME casegen)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${rpm_arch})
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_AUTOREQPROV OFF)  # static: it needs no library
# The package owns its own directories only, not those of the file system.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/man/man5 /usr/share/man/man7
    /usr/share/bash-completion /usr/share/bash-completion/completions)
# No /usr/lib/.build-id links: those belong with debug packages.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none")

include(CPack)
