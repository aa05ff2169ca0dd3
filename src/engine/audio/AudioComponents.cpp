/*
 * Hands AudioSource to the reflection layer's component registration.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioComponents() { reflect_detail::RegisterComponent<AudioSource>(); }

}  // namespace engine
