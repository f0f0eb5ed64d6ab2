# The program's resources: the JSON documents are copied, the artwork is rendered from SVG
# sources, the Hub's typeface is copied from Debian's fonts-open-sans, all into "Resources" beside
# the executables in the build tree.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Open Sans (Apache-2.0): every digit has the same width, so changing numbers never move a row.
set(TINDLE_FONT_SOURCE_DIR "/usr/share/fonts/truetype/open-sans" CACHE PATH "Folder holding the OpenSans-*.ttf files")
set(TINDLE_FONT_LICENCE "/usr/share/doc/fonts-open-sans/copyright" CACHE FILEPATH "The typeface's licence")
set(TINDLE_FONT_FACES Regular Semibold Bold)

set(TINDLE_RESOURCE_SOURCE_DIR "${PROJECT_SOURCE_DIR}/Resources")
set(TINDLE_ARTWORK_DIR "${CMAKE_BINARY_DIR}/bin/Resources")

file(GLOB_RECURSE _tindle_svgs CONFIGURE_DEPENDS RELATIVE "${TINDLE_RESOURCE_SOURCE_DIR}/artwork"
     "${TINDLE_RESOURCE_SOURCE_DIR}/artwork/*.svg")
file(GLOB _tindle_documents CONFIGURE_DEPENDS RELATIVE "${TINDLE_RESOURCE_SOURCE_DIR}"
     "${TINDLE_RESOURCE_SOURCE_DIR}/*.json")

set(_tindle_outputs)
foreach(svg IN LISTS _tindle_svgs)
  string(REGEX REPLACE "\\.svg$" ".png" png "${svg}")
  set(out "${TINDLE_ARTWORK_DIR}/${png}")
  get_filename_component(out_dir "${out}" DIRECTORY)
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND ${RSVG_CONVERT} --format png --output "${out}" "${TINDLE_RESOURCE_SOURCE_DIR}/artwork/${svg}"
    DEPENDS "${TINDLE_RESOURCE_SOURCE_DIR}/artwork/${svg}"
    COMMENT "Rendering ${png}"
    VERBATIM)
  list(APPEND _tindle_outputs "${out}")
endforeach()

# Kiko's pictures, all cut from one sheet (Resources/mascot/kiko.svg) where the character's parts
# are drawn once: the portrait the mascot is cut from (the sheet's first 300 × 440, 30 × 44 figure
# units), the head alone at four times the portrait's size for the close-up, where it may fill most
# of the window, and the basketball court's two poses at the sheet's own size. The head is the
# portrait's top rows down to where the close-up cuts it, 57.7 % of the height rounded to a row.
set(TINDLE_KIKO_SOURCE "${TINDLE_RESOURCE_SOURCE_DIR}/mascot/kiko.svg")
set(TINDLE_KIKO_WIDTH 120 CACHE STRING "Width of Kiko's portrait in pixels (30 figure units)")
set(TINDLE_KIKO_HEIGHT 176 CACHE STRING "Height of Kiko's portrait in pixels (44 figure units)")
set(TINDLE_KIKO_HEAD_ZOOM 4)
set(_kiko_sheet_width 870)
set(_kiko_sheet_height 440)
set(_kiko_portrait_source_width 300)
math(EXPR _kiko_sheet_at_portrait "${_kiko_sheet_width} * ${TINDLE_KIKO_WIDTH} / ${_kiko_portrait_source_width}")
math(EXPR _kiko_head_rows "(${TINDLE_KIKO_HEIGHT} * 577 + 500) / 1000")
math(EXPR _kiko_head_width "${TINDLE_KIKO_WIDTH} * ${TINDLE_KIKO_HEAD_ZOOM}")
math(EXPR _kiko_head_sheet "${_kiko_sheet_at_portrait} * ${TINDLE_KIKO_HEAD_ZOOM}")
math(EXPR _kiko_head_page "${_kiko_head_rows} * ${TINDLE_KIKO_HEAD_ZOOM}")
math(EXPR _kiko_head_full "${TINDLE_KIKO_HEIGHT} * ${TINDLE_KIKO_HEAD_ZOOM}")
set(_kiko_dir "${TINDLE_ARTWORK_DIR}/Assets/generated")
add_custom_command(OUTPUT "${_kiko_dir}/kiko-portrait-source.png" "${_kiko_dir}/kiko-head-retina.png"
                          "${TINDLE_ARTWORK_DIR}/Kiko.png" "${TINDLE_ARTWORK_DIR}/KikoThrow.png"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_kiko_dir}"
  # Each picture is the sheet at its scale, on a page only as large as the picture.
  COMMAND ${RSVG_CONVERT} --format png --width ${_kiko_sheet_at_portrait} --height ${TINDLE_KIKO_HEIGHT}
          --page-width ${TINDLE_KIKO_WIDTH} --page-height ${TINDLE_KIKO_HEIGHT}
          --output "${_kiko_dir}/kiko-portrait-source.png" "${TINDLE_KIKO_SOURCE}"
  COMMAND ${RSVG_CONVERT} --format png --width ${_kiko_head_sheet} --height ${_kiko_head_full}
          --page-width ${_kiko_head_width} --page-height ${_kiko_head_page}
          --output "${_kiko_dir}/kiko-head-retina.png" "${TINDLE_KIKO_SOURCE}"
  COMMAND ${RSVG_CONVERT} --format png --width ${_kiko_sheet_width} --height ${_kiko_sheet_height}
          --page-width 230 --page-height 376 --left=-320
          --output "${TINDLE_ARTWORK_DIR}/Kiko.png" "${TINDLE_KIKO_SOURCE}"
  COMMAND ${RSVG_CONVERT} --format png --width ${_kiko_sheet_width} --height ${_kiko_sheet_height}
          --page-width 300 --page-height 376 --left=-570
          --output "${TINDLE_ARTWORK_DIR}/KikoThrow.png" "${TINDLE_KIKO_SOURCE}"
  DEPENDS "${TINDLE_KIKO_SOURCE}"
  COMMENT "Rendering Kiko's portrait, close-up head and court poses"
  VERBATIM)
list(APPEND _tindle_outputs "${_kiko_dir}/kiko-portrait-source.png" "${_kiko_dir}/kiko-head-retina.png"
     "${TINDLE_ARTWORK_DIR}/Kiko.png" "${TINDLE_ARTWORK_DIR}/KikoThrow.png")

foreach(document IN LISTS _tindle_documents)
  set(out "${TINDLE_ARTWORK_DIR}/${document}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${TINDLE_RESOURCE_SOURCE_DIR}/${document}" "${out}"
    DEPENDS "${TINDLE_RESOURCE_SOURCE_DIR}/${document}"
    VERBATIM)
  list(APPEND _tindle_outputs "${out}")
endforeach()

foreach(face IN LISTS TINDLE_FONT_FACES)
  set(source "${TINDLE_FONT_SOURCE_DIR}/OpenSans-${face}.ttf")
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "${source} is missing: run scripts/install-deps (package fonts-open-sans)")
  endif()
  set(out "${TINDLE_ARTWORK_DIR}/fonts/OpenSans-${face}.ttf")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${out}"
    DEPENDS "${source}"
    VERBATIM)
  list(APPEND _tindle_outputs "${out}")
endforeach()
set(out "${TINDLE_ARTWORK_DIR}/fonts/OpenSans-LICENSE.txt")
add_custom_command(OUTPUT "${out}"
  COMMAND ${CMAKE_COMMAND} -E copy "${TINDLE_FONT_LICENCE}" "${out}"
  DEPENDS "${TINDLE_FONT_LICENCE}"
  VERBATIM)
list(APPEND _tindle_outputs "${out}")

add_custom_target(tsh_resources ALL DEPENDS ${_tindle_outputs})

function(tindle_add_resources target)
  add_dependencies(${target} tsh_resources)
endfunction()

# The program's own bundle information: its version comes from the project's, so the two never differ.
configure_file("${TINDLE_RESOURCE_SOURCE_DIR}/Info.plist.in" "${TINDLE_ARTWORK_DIR}/Info.plist" @ONLY)
