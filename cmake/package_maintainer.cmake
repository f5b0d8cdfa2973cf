# Read by cpack before it makes the package: the package's maintainer is
# whoever makes it, named as Debian's own tools (dch, dh_make) take it, from
# DEBFULLNAME and DEBEMAIL (or DEBEMAIL alone as "Name <address>"), unless the
# build was configured with BREVALIS_PACKAGE_MAINTAINER or cpack is given
# -D CPACK_DEBIAN_PACKAGE_MAINTAINER=...
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER)
  if("$ENV{DEBEMAIL}" MATCHES "<.+@.+>")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBEMAIL}")
  elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND "$ENV{DEBEMAIL}" MATCHES ".+@.+")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    message(FATAL_ERROR "The package needs a maintainer, you: "
                        "DEBFULLNAME=\"Your Name\" DEBEMAIL=your@address cpack -G DEB")
  endif()
endif()
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
