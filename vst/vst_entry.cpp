// The module's entry point. It is compiled into each plug-in module rather
// than into qvx_vst, since an archive member that nothing references would
// not be linked and its export would be lost.

#include "audio_effect.h"

extern "C" VST_EXPORT AEffect* VST_CALL VSTPluginMain(HostCallback host);

extern "C" VST_EXPORT AEffect* VST_CALL VSTPluginMain(HostCallback host) {
    // A host that answers 0 does not speak the interface.
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    AudioEffect* effect = createEffectInstance(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}
