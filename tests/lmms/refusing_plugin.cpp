// A plug-in module that a host must reject: it is built like every plug-in
// of ours and exports the same entry point, but creates no effect, so the
// entry point answers the host with null.

#include "vst/audio_effect.h"

qvx::vst::AudioEffect* qvx::vst::createEffectInstance(HostCallback /*host*/) { return nullptr; }
