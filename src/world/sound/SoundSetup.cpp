/*
 * Connects the sound player to the rest of the game through callbacks and a script export. One
 * registration function fills the utility slot and hands over the load and volume callbacks, and
 * the other files the export function under its area name. The callbacks ask for the SoundManager
 * instance when they run, so registering them loads no sound.
 */
#include "world/sound/SoundSetup.h"

#include <memory>
#include <string>

#include "assets/GameLoadingService.h"
#include "engine/lua/LuaVm.h"
#include "entity/CombatLinks.h"
#include "entity/WorldParts.h"
#include "scripting/LuaExports.h"
#include "world/sound/SoundCombatUtility.h"
#include "world/sound/SoundManager.h"

namespace ZanGame {

namespace {

void ExportSound(engine::LuaVm& vm) {
    // The checker takes the result of each class commit together with the class name, and Finish
    // closes the area after the last one.
    LuaExportCheck check("world.sound");
    // The channels the player hands out.
    if (!vm.HasClass("AudioSource")) {
        using AS = engine::AudioSource;
        // Registered only if the VM has no class of this name yet, so an export made elsewhere is
        // kept. The clip is read-only to scripts, while loop, volume and mute can be changed.
        check(vm.Class<AS>("AudioSource")
                  .Base<engine::Component>()
                  .ReadOnly("clip", [](const AS& a) { return a.Clip(); })
                  .Property("loop", &AS::Loop, &AS::SetLoop)
                  .Property("volume", &AS::Volume, &AS::SetVolume)
                  .Property("mute", &AS::Mute, &AS::SetMute)
                  .ReadOnly("isPlaying", &AS::IsPlaying)
                  .Method("Play", &AS::Play)
                  .Method("Stop", &AS::Stop)
                  .Commit(),
              "AudioSource");
    }
    using SM = SoundManager;
    using Clip = SM::AudioPlayerClip;
    check(vm.Class<Clip>("AudioPlayerClip")
              .ReadOnly("name", [](const Clip& c) { return c.name; })
              .ReadOnly("clip", [](const Clip& c) { return c.clip.Get(); })
              .Commit(),
          "AudioPlayerClip");
    check(vm.Class<SM>("SoundManager")
              .Singleton([] { return SM::Instance(); })
              .Method("Load", &SM::Load)
              .Method("Unload", &SM::Unload)
              .Method("GetSoundAsset",
                      [](SM& s, const std::string& name, const std::string& suffix) {
                          // GetSoundAsset returns by value, so the entry is moved into a shared
                          // object that can outlive this call. It is separate from the entries in
                          // the player's own list.
                          return std::make_shared<Clip>(s.GetSoundAsset(name, suffix));
                      })
              .Method("PlayMusicSound", &SM::PlayMusicSound)
              .Method("StopMusicSound", &SM::StopMusicSound)
              .Method("SetMusicVolume", &SM::SetMusicVolume)
              .Method("SetVoiceVolume", &SM::SetVoiceVolume)
              .Method("SetAllVoiceVolume", &SM::SetAllVoiceVolume)
              .Method("PlayVoiceSound",
                      [](SM& s, const std::string& name, bool isLoop) { return s.PlayVoiceSound(name, isLoop); })
              .Method("PlayVoiceSound", [](SM& s, engine::AudioSource* channel, const std::string& name,
                                           bool isLoop) { s.PlayVoiceSound(channel, name, isLoop); })
              .Method("StopVoiceSound", &SM::StopVoiceSound)
              .Method("StopAllVoiceSound", &SM::StopAllVoiceSound)
              .Commit(),
          "SoundManager");
    check.Finish();
}

}  // namespace

void RegisterSoundParts() {
    WorldParts::SetUtility<UtilitySlot::SoundCombatUtility, SoundCombatUtility>();
    GameLoadingService::SetSoundLoader([] { SoundManager::Instance()->Load(); });
    // The effect setter is SetVoiceVolume, not SetAllVoiceVolume, so a change of volume from
    // combat reaches only the effects playing at that moment.
    CombatLinks::SetVolumeSetters([](float volume) { SoundManager::Instance()->SetMusicVolume(volume); },
                                  [](float volume) { SoundManager::Instance()->SetVoiceVolume(volume); });
}

void RegisterSoundLuaExports() { LuaExports::Add("world.sound", &ExportSound); }

}  // namespace ZanGame
