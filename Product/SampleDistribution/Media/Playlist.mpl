#AURORA-PLAYLIST
Welcome Chime.wav
