# The program's resources: the JSON documents are copied, the artwork is rendered from SVG
# sources, all into "Resources" beside the executables in the build tree.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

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

foreach(document IN LISTS _tindle_documents)
  set(out "${TINDLE_ARTWORK_DIR}/${document}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${TINDLE_RESOURCE_SOURCE_DIR}/${document}" "${out}"
    DEPENDS "${TINDLE_RESOURCE_SOURCE_DIR}/${document}"
    VERBATIM)
  list(APPEND _tindle_outputs "${out}")
endforeach()

add_custom_target(tsh_resources ALL DEPENDS ${_tindle_outputs})

function(tindle_add_resources target)
  add_dependencies(${target} tsh_resources)
endfunction()

# The program's own bundle information: its version comes from the project's, so the two never differ.
configure_file("${TINDLE_RESOURCE_SOURCE_DIR}/Info.plist.in" "${TINDLE_ARTWORK_DIR}/Info.plist" @ONLY)
