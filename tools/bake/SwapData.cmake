# Replaces BIN/data with BIN/data.new, carrying over high score files that a
# player has already written, and the player's recorded games.
foreach(score hiscore.dat storyscore.dat)
  if(EXISTS ${BIN}/data/${score})
    file(COPY_FILE ${BIN}/data/${score} ${BIN}/data.new/${score})
  endif()
endforeach()
if(IS_DIRECTORY ${BIN}/data/replays)
  file(RENAME ${BIN}/data/replays ${BIN}/data.new/replays)
endif()
file(REMOVE_RECURSE ${BIN}/data)
file(RENAME ${BIN}/data.new ${BIN}/data)
