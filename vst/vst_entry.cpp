// The module's entry point. It is compiled into each plug-in module rather
// than into qvx_vst, since an archive member that nothing references would
// not be linked and its export would be lost.

#include "vst/audio_effect.h"

// The exported name is the C one, outside our namespace.
extern "C" VST_EXPORT qvx::vst::AEffect* VST_CALL VSTPluginMain(qvx::vst::HostCallback host);

extern "C" VST_EXPORT qvx::vst::AEffect* VST_CALL VSTPluginMain(qvx::vst::HostCallback host) {
    // A host that answers 0 does not speak the interface.
    if (host == nullptr || host(nullptr, qvx::vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    qvx::vst::AudioEffect* effect = qvx::vst::createEffectInstance(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}
