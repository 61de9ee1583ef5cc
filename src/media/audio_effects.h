#pragma once
// The program's effect layer over the component: one operation per effect
// that rewrites the effect's parameter block, switches the effect when asked
// and hands the block over; and the reverb and echo presets.

#include <cstdint>

namespace zv {

struct App;

void SetCompressorEffect(App& app, int slot, bool on, bool paramsOnly);
void SetZseCompressorEffect(App& app, int slot, bool on, bool paramsOnly);
void SetParamEqEffect(App& app, int slot, bool on, double centreControl, double gain,
                      double bandwidth, bool paramsOnly);
void SetReverbEffect(App& app, int slot, bool on, double mix, double time, bool paramsOnly);
void SetEchoEffect(App& app, int slot, bool on, double wetDry, double feedback, double leftDelay,
                   double rightDelay, bool paramsOnly);
void SetDjEffect(App& app, int slot, bool on, double wetDry, double delay, double depth,
                 double feedback, bool paramsOnly);
// Reverb preset 1..8 and echo preset 1..12; other numbers do nothing.
void SetEffectSlotA(App& app, int slot, uint8_t preset, uint8_t level, bool paramsOnly);
void SetEffectSlotB(App& app, int slot, uint8_t preset, uint8_t level, bool paramsOnly);

// Whole part of v^3 / 100: the enhancer's centre frequency for control value v.
int EnhancerCentreHz(double control);

}  // namespace zv
