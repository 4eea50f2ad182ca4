# What an install puts where, and the release archives:
#
#   cmake --build --preset release --target dist      source tarball
#   cmake --build --preset release --target package   the static program
#
# both in build/release/packages/. The source tarball (casegen-VERSION.tar.gz,
# git archive of CASEGEN_DIST_REF) is what the Debian package (debian/), the
# RPM (packaging/rpm/), the Spack and the EasyBuild recipes build from. The
# program's tarball holds what the install components below put in place,
# under casegen-VERSION-linux-ARCH/: unpack it anywhere; the release program
# is static, so it runs on any x86-64 Linux. Neither target builds a test.
#
#   program     bin/casegen and the bash completion
#   manual      the manual pages as written
#   documents   README.md and the examples, in share/doc/casegen; the
#               record's schema, in share/casegen
#   modulefile  share/modulefiles/casegen/VERSION (with CASEGEN_MODULEFILE)
#   licence     LICENSE (only the program's tarball: a distribution's package
#               ships the licence in its own form)
include(GNUInstallDirs)

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/casegen)

install(TARGETS casegen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/casegen
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT program)
# Every page in man/, each in the directory of its section.
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
foreach(page IN LISTS man_pages)
    string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT manual)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${doc_dir} COMPONENT documents)
# The JSON Schema of run-set.json and of --check --json, beside the manual
# page that describes them, for programs that read the record.
install(FILES ${PROJECT_SOURCE_DIR}/man/casegen-run-set.schema.json
    DESTINATION ${CMAKE_INSTALL_DATADIR}/casegen COMPONENT documents)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${doc_dir}/examples COMPONENT documents)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} COMPONENT licence EXCLUDE_FROM_ALL)
if(CASEGEN_MODULEFILE)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/modulefile/casegen.tcl
        ${CMAKE_CURRENT_BINARY_DIR}/modulefile/${PROJECT_VERSION} @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/modulefile/${PROJECT_VERSION}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/modulefiles/casegen COMPONENT modulefile)
endif()

set(package_dir ${CMAKE_BINARY_DIR}/packages)

# The source tarball: exactly the files of the commit, their times the
# commit's, so the same commit always gives the same bytes.
set(CASEGEN_DIST_REF HEAD CACHE STRING "The commit or tag the source tarball (target dist) is made of")
find_package(Git QUIET)
set(dist_tarball ${package_dir}/casegen-${PROJECT_VERSION}.tar.gz)
add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar.gz
        --prefix=casegen-${PROJECT_VERSION}/ -o ${dist_tarball} ${CASEGEN_DIST_REF}
    COMMENT "Writing ${dist_tarball} from ${CASEGEN_DIST_REF}"
    VERBATIM)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(archive_arch i686)
else()
    set(archive_arch x86_64)
endif()

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME casegen)
set(CPACK_PACKAGE_VENDOR "the casegen authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepares the input files and job list of a flow solver run set")
set(CPACK_PACKAGE_DIRECTORY ${package_dir})
set(CPACK_PACKAGE_FILE_NAME casegen-${PROJECT_VERSION}-linux-${archive_arch})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Files and directories readable by all, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The tarball holds every component, the licence too.
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(component IN ITEMS program manual documents modulefile licence)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${CMAKE_BINARY_DIR} casegen ${component} /)
endforeach()
# The package target is the project's own, built after the program alone;
# the one CPack makes would build everything first, the tests too. Neither
# cpack's own step before installing (the preinstall target) nor the install
# target builds anything: cmake --install installs what a build made.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/program-tarball.cmake)
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/unused-source-package.cmake)
include(CPack)
# A build directory configured before the package target was the project's
# own still holds CPack's default configuration, whose presence reserves the
# target's name.
file(REMOVE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
add_custom_target(package
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CPACK_OUTPUT_CONFIG_FILE}
    COMMENT "Writing ${package_dir}/${CPACK_PACKAGE_FILE_NAME}.tar.gz"
    VERBATIM)
add_dependencies(package casegen)
