// SPDX-License-Identifier: MIT
// The DSP module's one export, lv2_descriptor, and the descriptor's C entries: each checks the
// instance pointer and forwards to Lv2Effect. No exception leaves them.
#include "formats/lv2/Lv2Effect.h"
#include "platform/lv2/Lv2State.h"
#include "plugin/Descriptor.h"

#include <cstring>

namespace {

Lv2Effect* effectOf(lv2::Handle handle) {
    return static_cast<Lv2Effect*>(handle);
}

const lv2::StateInterface kStateInterface{
    [](lv2::Handle handle, lv2::StateStore store, lv2::StateHandle state, uint32_t,
       const lv2::Feature* const*) {
        return effectOf(handle) && store ? effectOf(handle)->save(store, state)
                                         : lv2::StateStatus::Unknown;
    },
    [](lv2::Handle handle, lv2::StateRetrieve retrieve, lv2::StateHandle state, uint32_t,
       const lv2::Feature* const*) {
        return effectOf(handle) && retrieve ? effectOf(handle)->restore(retrieve, state)
                                            : lv2::StateStatus::Unknown;
    }};

const lv2::Descriptor kDescriptor{kPluginDescriptor.lv2Uri,
                                  [](const lv2::Descriptor*, double sampleRate, const char*,
                                     const lv2::Feature* const* features) -> lv2::Handle {
                                      return Lv2Effect::create(sampleRate, features);
                                  },
                                  [](lv2::Handle handle, uint32_t port, void* data) {
                                      if (Lv2Effect* effect = effectOf(handle))
                                          effect->connect(port, data);
                                  },
                                  [](lv2::Handle handle) {
                                      if (Lv2Effect* effect = effectOf(handle))
                                          effect->activate();
                                  },
                                  [](lv2::Handle handle, uint32_t frames) {
                                      if (Lv2Effect* effect = effectOf(handle))
                                          effect->run(frames);
                                  },
                                  [](lv2::Handle) {},
                                  [](lv2::Handle handle) { delete effectOf(handle); },
                                  [](const char* uri) -> const void* {
                                      return uri && std::strcmp(uri, lv2::uri::kStateInterface) == 0
                                                 ? &kStateInterface
                                                 : nullptr;
                                  }};

} // namespace

extern "C" __attribute__((visibility("default"))) const lv2::Descriptor*
lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
