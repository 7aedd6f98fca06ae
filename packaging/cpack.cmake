# `cpack -G DEB` in the build folder makes orvena_<version>_<arch>.deb from the install rules.
# Installing builds nothing by itself: the package needs the program and its icons only, which
# scripts/test-package.sh builds, not every test and benchmark of the default target.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME orvena)
set(CPACK_PACKAGE_VENDOR Quillmark)
set(CPACK_PACKAGE_CONTACT "Quillmark <orvena@quillmark.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video player with a queue, subtitles and a library")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvena plays the videos on your computer in a queue that remembers where you stopped, with subtitles (SRT, WebVTT, ASS, SSA), bookmarks, an A-B loop, picture and sound adjustments and a library kept in step with your folders.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://quillmark.com/orvena)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The libraries the program and its media helper link (GLib, WebKitGTK, and libavformat,
# libavcodec, libavutil and libswscale for the helper under lib/orvena) come from dpkg-shlibdeps,
# with the exact package names (libavformat59 on Debian 12) of the system that builds the
# package, which a fixed list here would get wrong on the next release. What the program loads
# at run time dpkg-shlibdeps cannot see: the engine decodes through GStreamer plug-ins (ugly
# holds the ASF demuxer behind .wmv, libav the decoders of the older codecs), and the page's
# desktop font stacks resolve to these families.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-dejavu-core")

include(CPack)
