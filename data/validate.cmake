# Installs the build into STAGE as a package would (prefix /usr, DESTDIR) and runs the desktop's
# validators on what landed there. Run by CTest with -P.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR}
                        --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(share ${STAGE}/usr/share)
set(expected ${STAGE}/usr/bin/orvena ${share}/applications/${APP_ID}.desktop
             ${share}/metainfo/${APP_ID}.metainfo.xml ${share}/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND expected ${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${share}/applications/${APP_ID}.desktop
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${share}/metainfo/${APP_ID}.metainfo.xml
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "installed files are valid")
