#pragma once
// The sequencer's hooks as the running program fills them: the steps of
// stop and of the tick that belong to the fades and the locators.

#include "editor/locators.h"

namespace zv {

struct App;

class AppSequencerHooks : public LocatorSequencerHooks {
public:
    explicit AppSequencerHooks(App& app);
    void StopFade() override;
    void StopVideo() override;

private:
    App& app_;
};

// Installs AppSequencerHooks as the sequencer's hooks.
void InstallAppSequencerHooks(App& app);

}  // namespace zv
