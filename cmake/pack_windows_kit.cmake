# Packs the Windows kit (cmake/WindowsKit.cmake runs it):
#   cmake -DBUILD_DIR=... -DKIT_NAME=... -DKIT_ZIP=... -DREADME=... -DCOPYRIGHT=... -DCHANGELOG=... -DZIP=...
#         -P pack_windows_kit.cmake
# The zip is the same for the same files.
cmake_minimum_required(VERSION 3.25)

get_filename_component(_stage_root ${KIT_ZIP} DIRECTORY)
set(_stage_root ${_stage_root}/kit-stage)
set(_stage ${_stage_root}/${KIT_NAME})
file(REMOVE_RECURSE ${_stage_root})

# What the library's and the tool's install components hold, without debugging information.
# Stripping writes the time into a PE header, unless it is given one: 0, as the linker leaves it.
foreach(_component IN ITEMS libnolmak1 libnolmak-dev nolmak-tools)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${_stage} --component ${_component} --strip
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The texts with Windows line ends, so that any editor shows them right.
function(copy_as_windows_text source destination)
  file(READ ${source} _text)
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  file(WRITE ${destination} "${_text}")
endfunction()
copy_as_windows_text(${README} ${_stage}/README-Windows.txt)
copy_as_windows_text(${COPYRIGHT} ${_stage}/COPYRIGHT.txt)

# Every entry carries the date of the change log's latest entry, from its trailer line
# " -- NAME <MAIL>  Sat, 12 Dec 2026 23:00:00 +0000", in UTC (zip keeps local times).
file(STRINGS ${CHANGELOG} _trailers REGEX "^ -- .*>  [A-Z][a-z][a-z], ")
list(GET _trailers 0 _trailer)
string(REGEX REPLACE "^.*>  " "" _date "${_trailer}")
file(GLOB_RECURSE _entries RELATIVE ${_stage_root} ${_stage}/*)
list(SORT _entries)
list(TRANSFORM _entries PREPEND ${_stage_root}/ OUTPUT_VARIABLE _files)
execute_process(COMMAND touch -d "${_date}" ${_files} COMMAND_ERROR_IS_FATAL ANY)

# Entries in sorted order, with no folder entries and no extra fields (owner, access and
# change times), which would differ from build to build.
list(JOIN _entries "\n" _list)
file(WRITE ${_stage_root}/entries "${_list}\n")
# A kit of an earlier version goes: the build folder holds the kit of its build only.
file(GLOB _kits ${_stage_root}/../libnolmak-*-win64.zip)
if(_kits)
  file(REMOVE ${_kits})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -q -X -D ${KIT_ZIP} -@
  INPUT_FILE ${_stage_root}/entries
  WORKING_DIRECTORY ${_stage_root}
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${_stage_root})
