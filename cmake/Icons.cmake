# Makes the program's icon files from the one SVG source in data/icons when CMake
# configures (and again whenever the SVG changes): PNGs for the icon theme, raw
# RGBA pixels for the window icon and, for Windows, a multi-size .ico.
set(KORVANE_ICON_SVG "${CMAKE_SOURCE_DIR}/data/icons/korvaneclient.svg")
set(KORVANE_ICON_SIZES 16 24 32 48 64 128 256)
set(KORVANE_WINDOW_ICON_SIZES 16 32 48 128)
set(KORVANE_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KORVANE_ICON_SVG}")

find_program(KORVANE_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KORVANE_IMAGEMAGICK_CONVERT convert REQUIRED)

# korvane_icon_run(COMMAND...): runs one tool and stops the configuration when it fails.
function(korvane_icon_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Making the icon failed: ${ARGN}\n${errors}")
  endif()
endfunction()

foreach(size IN LISTS KORVANE_ICON_SIZES)
  set(png "${KORVANE_ICON_DIR}/hicolor/${size}x${size}/apps/${KORVANE_APP_ID}.png")
  get_filename_component(png_dir "${png}" DIRECTORY)
  file(MAKE_DIRECTORY "${png_dir}")
  korvane_icon_run("${KORVANE_RSVG_CONVERT}" --width=${size} --height=${size} --output "${png}" "${KORVANE_ICON_SVG}")
  set(KORVANE_ICON_PNG_${size} "${png}")
endforeach()

foreach(size IN LISTS KORVANE_WINDOW_ICON_SIZES)
  korvane_icon_run("${KORVANE_IMAGEMAGICK_CONVERT}" "${KORVANE_ICON_PNG_${size}}" -depth 8
                   "RGBA:${KORVANE_ICON_DIR}/window-icon-${size}.rgba")
endforeach()

if(WIN32)
  find_program(KORVANE_ICOTOOL icotool REQUIRED)
  set(KORVANE_ICON_ICO "${KORVANE_ICON_DIR}/korvaneclient.ico")
  set(ico_sources)
  foreach(size 16 24 32 48 64 128)
    list(APPEND ico_sources "${KORVANE_ICON_PNG_${size}}")
  endforeach()
  # 256 px is stored as PNG inside the .ico, as Windows expects for that size.
  korvane_icon_run("${KORVANE_ICOTOOL}" --create --output "${KORVANE_ICON_ICO}" ${ico_sources}
                   "--raw=${KORVANE_ICON_PNG_256}")
endif()
