# The Debian packages, made by CPack's DEB generator (scripts/package.sh):
# torin-log, the run-time component (the plug-in, the stand-in libraries
# beside it in /usr/lib/<triplet>/torin_log/, the
# tools, their manual pages, contrib/ and examples/), and torin-log-dev, the
# dev component (headers, the static torin_packets, the libraries' link
# names, the CMake package configurations) for host authors.
#
# -DTORIN_DEBIAN_PACKAGE=ON adds what each Debian package carries of its own:
# /usr/share/doc/<package>/copyright and changelog.Debian.gz, and the lintian
# overrides (cmake/debian/); a plain install leaves them out.
option(TORIN_DEBIAN_PACKAGE "Install the Debian packages' own files (scripts/package.sh)" OFF)
if(WIN32)
  return()
endif()

set(torin_deb_revision 1)
set(torin_deb_version ${PROJECT_VERSION}-${torin_deb_revision})
set(torin_deb_source ${PROJECT_SOURCE_DIR}/cmake/debian)

# Each package's documentation directory holds the copyright file and a
# compressed changelog (gzip -n: no time stamp in the file).
function(torin_deb_files component package)
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(version ${torin_deb_version})
  set(maintainer ${CPACK_DEBIAN_PACKAGE_MAINTAINER})
  set(changelog ${PROJECT_BINARY_DIR}/debian/${package}/changelog.Debian)
  configure_file(${torin_deb_source}/changelog.in ${changelog} @ONLY)
  execute_process(COMMAND gzip -9nf ${changelog} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${changelog} failed")
  endif()
  install(FILES ${torin_deb_source}/copyright ${changelog}.gz DESTINATION ${doc_dir}
    COMPONENT ${component})
  if(EXISTS ${torin_deb_source}/${package}.lintian-overrides)
    install(FILES ${torin_deb_source}/${package}.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
      COMPONENT ${component})
  endif()
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torin-log)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${torin_deb_revision})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "torin_log developers <torin-log@example.org>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Dependencies from the libraries the binaries link (dpkg-shlibdeps). The
# stand-ins are private libraries of the package (beside the plug-in): no
# shlibs file, no ldconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME torin-log)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "logging service plug-in of the torin component framework
torin_log is the log service a torin host loads: system and business error
records with the raw request packet in a side file, catalogue events and
business exceptions, written by every component of the host.
.
This package holds the plug-in, the stand-ins of the framework libraries it
links (torin_os, torin_config), the example host torin-host, the operators'
tool torin-log, and configuration files for rsyslog, syslog-ng and lnav.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME torin-log-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "torin-log (= ${torin_deb_version})")
set(CPACK_COMPONENT_DEV_DESCRIPTION "logging service plug-in of the torin framework - development files
What a host program needs to load the torin_log plug-in: the plug-in's and
the framework's headers, the framework libraries' link names and the CMake
package configurations for find_package(torin_log).")

# Manual pages go into the packages compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${torin_deb_source}/compress-manual-pages.cmake)

if(TORIN_DEBIAN_PACKAGE)
  torin_deb_files(runtime torin-log)
  torin_deb_files(dev torin-log-dev)
endif()
include(CPack)
