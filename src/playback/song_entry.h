#pragma once
// A song-list entry is a type of the song layer (song/song_entry.h), so the
// song lists and the audio and video loads below the running order name it
// too; this name stays for the running order's own files.

#include "song/song_entry.h"
