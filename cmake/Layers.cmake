# Layers: one static library per subsystem folder, and include roots that make the dependency graph
# the compiler's business.
#
# Includes are written from the source root ("engine/core/Log.h", "game/combat/Enemy.h"), but no
# target has the source root on its include path. Each layer gets its own include root in the build
# tree, build/<preset>/include/<target>/, holding a link to every header of its folder; a target
# sees the roots of itself and of the layers it links (PUBLIC links pass theirs on). An include of a
# layer that the including layer does not link names no file on its include path and fails to
# compile. Links are made at configure time; a header added or removed re-runs the configure step.

# Every layer's folder, relative to the source root. The target is the folder with "_" for "/"
# (engine/render/gl is engine_render_gl). A folder under another layer's folder is a layer of its
# own, and the outer layer takes none of its files.
set(DRUMLIN_LAYER_FOLDERS
    engine/math engine/core engine/content engine/prefs engine/settings engine/device engine/net engine/input
    engine/physics engine/tween engine/audio engine/render engine/ui engine/overlay
    engine/render/gl engine/window engine/audio/openal
    platform platform/mediation platform/ingameads
    game/core game/services game/playerdata game/audio game/ads game/settings game/combat game/weapons
    game/gameflow game/boot game/debug game/startup)

function(drumlin_layer_target folder out)
  string(REPLACE "/" "_" name ${folder})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Drops from `files` those under a layer folder nested in `folder`.
function(drumlin_drop_nested folder files_var)
  set(files ${${files_var}})
  foreach(other ${DRUMLIN_LAYER_FOLDERS})
    string(FIND "${other}" "${folder}/" at)
    if(at EQUAL 0)
      set(kept)
      foreach(f ${files})
        string(FIND "${f}" "${CMAKE_SOURCE_DIR}/${other}/" in)
        if(NOT in EQUAL 0)
          list(APPEND kept ${f})
        endif()
      endforeach()
      set(files ${kept})
    endif()
  endforeach()
  set(${files_var} ${files} PARENT_SCOPE)
endfunction()

# Links every header of `folder` (nested layers left out) into the include root `root`.
function(drumlin_link_headers folder root)
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  drumlin_drop_nested(${folder} headers)
  foreach(header ${headers})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
    get_filename_component(dir ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${root}/${rel} SYMBOLIC)
  endforeach()
endfunction()

# The layer of `folder`: a static library of its .cpp files (sub-folders included, nested layers
# left out), or an interface library while it has none, with its include root. Components and
# frame systems register themselves from static initialisers, so programs link the static layers
# whole (drumlin_link_layers).
function(drumlin_layer folder)
  drumlin_layer_target(${folder} name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  drumlin_link_headers(${folder} ${root})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  drumlin_drop_nested(${folder} srcs)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PRIVATE drumlin_warnings)
    set_property(GLOBAL APPEND PROPERTY DRUMLIN_STATIC_LAYERS ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
  endif()
endfunction()

# A file in a folder that no layer takes (a new engine/net or game/shop) would be compiled by nothing:
# a configure error. Sub-folders of a layer's folder (engine/physics/detail) are part of it.
function(drumlin_check_layer_folders)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/* ${CMAKE_SOURCE_DIR}/game/*
       ${CMAKE_SOURCE_DIR}/platform/*)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
    set(owned FALSE)
    foreach(folder ${DRUMLIN_LAYER_FOLDERS})
      string(FIND "${rel}" "${folder}/" at)
      if(at EQUAL 0)
        set(owned TRUE)
      endif()
    endforeach()
    if(NOT owned)
      get_filename_component(dir ${rel} DIRECTORY)
      message(FATAL_ERROR "${rel}: no layer takes the folder ${dir}; add it to DRUMLIN_LAYER_FOLDERS "
                          "(cmake/Layers.cmake) with its links in CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# Links `target` with `layers` (their usage requirements and include roots included) and takes
# every static layer it links, directly or through others, whole. The layers come each before every
# layer it links: CMake names an archive again after a layer listed later that needs it, and an
# archive taken whole twice defines everything twice.
function(drumlin_link_layers target)
  set(layers ${ARGN})
  foreach(layer ${layers})
    list(FIND layers ${layer} at)
    get_target_property(deps ${layer} LINK_LIBRARIES)
    if(NOT deps)
      get_target_property(deps ${layer} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(dep ${deps})
      list(FIND layers ${dep} dep_at)
      if(dep_at GREATER -1 AND dep_at LESS at)
        message(FATAL_ERROR "${target}: layer ${dep} is listed before ${layer}, which links it")
      endif()
    endforeach()
  endforeach()
  target_link_libraries(${target} PRIVATE ${layers})
  get_property(static_layers GLOBAL PROPERTY DRUMLIN_STATIC_LAYERS)
  foreach(layer ${static_layers})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${layer} WHOLE_ARCHIVE)
  endforeach()
endfunction()
