# Lays the category icons beside the program as CategoryIcons/<index>.png, from the list that
# names one picture of the Oxygen icon theme per index. A missing picture is left out; the program
# draws a placeholder in its place, so the indexes never shift.
# Arguments: LIST (data/CategoryIcons.txt), THEME (the theme's 32x32 folder), OUT (target folder).
file(MAKE_DIRECTORY ${OUT})
file(STRINGS ${LIST} lines REGEX "^[0-9]+ ")
set(missing 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([0-9]+) (.+)$" match "${line}")
  set(index ${CMAKE_MATCH_1})
  set(source ${THEME}/${CMAKE_MATCH_2}.png)
  if(EXISTS ${source})
    file(COPY_FILE ${source} ${OUT}/${index}.png ONLY_IF_DIFFERENT)
  else()
    math(EXPR missing "${missing} + 1")
  endif()
endforeach()
if(missing GREATER 0)
  message(WARNING "${missing} category icons not found under ${THEME}: install oxygen-icon-theme")
endif()
