# Replaces BIN/data with BIN/data.new, carrying over high score files that a
# player has already written, and the player's recorded games. The fresh
# lists go to DEFAULTS first: they are what an install ships.
foreach(score hiscore.dat storyscore.dat)
  if(DEFINED DEFAULTS)
    file(MAKE_DIRECTORY ${DEFAULTS})
    file(COPY_FILE ${BIN}/data.new/${score} ${DEFAULTS}/${score})
  endif()
  if(EXISTS ${BIN}/data/${score})
    file(COPY_FILE ${BIN}/data/${score} ${BIN}/data.new/${score})
  endif()
endforeach()
if(IS_DIRECTORY ${BIN}/data/replays)
  file(RENAME ${BIN}/data/replays ${BIN}/data.new/replays)
endif()
file(REMOVE_RECURSE ${BIN}/data)
file(RENAME ${BIN}/data.new ${BIN}/data)
