# SPDX-License-Identifier: GPL-3.0-or-later
# The program's resources for Windows, where Qt SVG cannot be had: the same resource file
# with every SVG drawn into a PNG under the same resource name, so that the code asks for
# the same names on every platform and Qt's image reader knows the PNG by its content.
# The drawing is done by a tool built for the build machine with its own Qt SVG.

# Large enough for every size a picture is shown at (the biggest is the About box's logo,
# 73 x 71, and the window's icon); Qt scales down smoothly.
set(KORVANE_RENDERED_SIZE 256)

function(korvane_windows_resources target qrc)
  include(ExternalProject)
  set(tool_dir ${CMAKE_BINARY_DIR}/host-tools/svg-to-png)
  set(tool ${tool_dir}/svg-to-png)
  if(NOT TARGET korvane_svg_to_png)
    # Built with the build machine's compiler and Qt: the toolchain file is not passed on.
    ExternalProject_Add(korvane_svg_to_png
      SOURCE_DIR ${PROJECT_SOURCE_DIR}/cmake/svg-to-png
      BINARY_DIR ${tool_dir}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${tool})
  endif()

  get_filename_component(source_dir ${qrc} DIRECTORY)
  get_filename_component(name ${qrc} NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})
  file(READ ${qrc} content)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/rendered)
  set(inputs "")
  string(REGEX MATCHALL "<file[^>]*>[^<]+</file>" entries "${content}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "<file[^>]*>([^<]+)</file>" "\\1" file "${entry}")
    if(file MATCHES "\\.svg$")
      get_filename_component(stem ${file} NAME_WE)
      set(png ${out_dir}/${stem}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${tool} ${source_dir}/${file} ${KORVANE_RENDERED_SIZE} ${png}
        DEPENDS ${source_dir}/${file} korvane_svg_to_png
        COMMENT "Drawing ${file} into a PNG")
      set(path ${png})
    else()
      set(path ${source_dir}/${file})
    endif()
    list(APPEND inputs ${path})
    string(REPLACE ">${file}<" ">${path}<" content "${content}")
  endforeach()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_windows.qrc)
  file(WRITE ${generated}.in "${content}")
  configure_file(${generated}.in ${generated} COPYONLY)

  # rcc run by hand: the files it packs are made by the build, not there at configure time.
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}_windows.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt6::rcc --name ${name} --output ${cpp} ${generated}
    DEPENDS ${generated} ${inputs}
    COMMENT "Packing the resources of ${name}.qrc for Windows")
  set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
