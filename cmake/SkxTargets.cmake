# skx_targets_under(DIR OUT): every target defined in DIR and the folders below it.
function(skx_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    skx_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# skx_add_group_target(NAME INCLUDE|EXCLUDE REGEX): a target NAME that builds every target
# defined under the top folder's subdirectories whose path matches (INCLUDE) or does not
# match (EXCLUDE) REGEX.
function(skx_add_group_target name mode regex)
  get_property(dirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  list(FILTER dirs ${mode} REGEX "${regex}")
  set(group)
  foreach(dir ${dirs})
    skx_targets_under(${dir} targets)
    list(APPEND group ${targets})
  endforeach()
  add_custom_target(${name})
  add_dependencies(${name} ${group})
endfunction()
