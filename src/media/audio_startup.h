#pragma once
// Bringing the audio player component into its working state at start-up,
// again after the devices change, and releasing the decks at exit.

namespace zv {

struct App;

void InitAudioPlayers(App& app);
void ReinitAudioPlayers(App& app);
void AttachPlayersToOutputMixer(App& app);
void ShutdownAudio(App& app);

}  // namespace zv
