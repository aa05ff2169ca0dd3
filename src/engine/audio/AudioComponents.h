#pragma once
// Registers the audio components by name (templates, scenes, scripts): AudioSource.
// The program calls it once at start-up, so the registration does not depend on which
// object files the linker keeps.

namespace engine {

void RegisterAudioComponents();

}  // namespace engine
