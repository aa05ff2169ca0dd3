/*
 * Plays music and effects from a list of clips that are loaded in advance and looked up by name.
 * Load fills the clip list and the channel handles that the playing, stopping and volume methods
 * rely on, so it has to run first. Music goes to one scene channel, while an effect goes to the
 * first pooled channel that is not playing, or to a channel the caller passes in. The mute
 * preferences are read at the moment of playing and are not cached. Channels are held through
 * handles, which are tested for null before use.
 */
#include "world/sound/SoundManager.h"

#include "assets/AssetHost.h"
#include "assets/ResourceManager.h"
#include "base/StrExt.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/device/DeviceServices.h"

namespace ZanGame {

// Each name is both the lookup key and the file stem: "Bgm01" is loaded from "Sound/Bgm01.mp3" and
// later found as "Bgm01".
const std::array<std::string_view, 4> SoundManager::PreLoadNames = {"Bgm01", "Bgm02", "Bgm03", "Bgm04"};

const std::array<std::string_view, 50> SoundManager::PreLoadNamesWav = {
    "Btn01",          "Btn02",          "Moto01",         "Moto02",         "Moto03",    "ItemAm01",  "ItemAm02",
    "ItemAm03",       "ItemAm04",       "ItemAm05",       "ZobDead01",      "ZobDead02", "ZobAtk",    "ZobFlow",
    "GunCase01",      "GunCase02",      "GunCase03",      "GunCase04",      "GunCase05", "GunAmOut",  "GunThompson",
    "HitGround01",    "HitGround02",    "HitWall",        "HitZob",         "ItemSp",    "ItemHp",    "ItemLvUp",
    "ItemFlip",       "ZobHeadBob",     "casing-sound-1", "casing-sound-2", "casing-sound-3", "casing-sound-4",
    "casing-sound-5", "Drift",          "MotoBomb",       "BeHit01",        "BeHit02",   "HitZob01",  "HitZob02",
    "Bird",           "Boss",           "Boss2",          "Reload",         "SkillSlot", "SOS",       "Upgrade",
    "Compose",        "Unlock"};

namespace {

constexpr std::string_view kSoundFolder = "Sound/";

// Sound counts as audible unless a stored value of exactly 1 says otherwise. A null or empty key
// and missing device services all give false, so the queries also work before the configuration is
// there.
bool MutedBy(const std::string* key) {
    if (key == nullptr || key->empty()) return false;
    engine::DeviceServices* device = engine::DeviceServices::Current();
    return device != nullptr && device->Prefs().GetInt(*key) == 1;
}

}  // namespace

bool SoundManager::IsMusicMuted() {
    const auto& tuning = GameConst::gameConstInfo;
    return MutedBy(tuning ? &tuning->musicSettingKey : nullptr);
}

bool SoundManager::IsVoiceMuted() {
    const auto& tuning = GameConst::gameConstInfo;
    return MutedBy(tuning ? &tuning->voiceSettingKey : nullptr);
}

void SoundManager::Load() {
    // Starting from an empty state keeps a second Load from adding another 30 sources to the voice
    // node and a second copy of the clip list.
    Unload();
    engine::SceneObject* app = AssetHost::AppObject();
    engine::SceneObject* music = app != nullptr ? app->Find("Sound/Music") : nullptr;
    engine::SceneObject* voice = app != nullptr ? app->Find("Sound/Voice") : nullptr;
    musicAudioSource_ = music != nullptr ? music->GetComponent<engine::AudioSource>() : nullptr;
    voiceTransform_ = voice != nullptr ? voice->GetTransform() : nullptr;
    // A missing channel is logged but does not end the load. The clips are still filled in, and
    // the music methods then do nothing.
    if (!musicAudioSource_) engine::Log::Error("SoundManager: no music channel at \"Sound/Music\"");
    if (voice == nullptr) {
        engine::Log::Error("SoundManager: no effect root at \"Sound/Voice\"");
    } else {
        voiceAudioSource_.reserve(VOICE_CHANNEL_COUNT);
        for (int i = 0; i < VOICE_CHANNEL_COUNT; ++i) {
            auto* channel = voice->AddComponent<engine::AudioSource>();
            channel->SetPlayOnAwake(false);
            voiceAudioSource_.emplace_back(channel);
        }
    }
    playerClipDic_.reserve(PreLoadNames.size() + PreLoadNamesWav.size());
    for (std::string_view name : PreLoadNames) playerClipDic_.push_back(GetSoundAsset(std::string(name), MUSIC_SUFFIX));
    for (std::string_view name : PreLoadNamesWav) {
        playerClipDic_.push_back(GetSoundAsset(std::string(name), VOICE_SUFFIX));
    }
}

void SoundManager::Unload() {
    for (const auto& channel : voiceAudioSource_) {
        // A handle can come back null here, so only channels that still exist are destroyed. The
        // music source was found in the scene, not added by Load, and is therefore left alone.
        if (SoundChannel* c = channel.Get()) engine::Object::DestroyImmediate(c);
    }
    voiceAudioSource_.clear();
    playerClipDic_.clear();
}

SoundManager::AudioPlayerClip SoundManager::GetSoundAsset(const std::string& name, std::string_view suffix) {
    AudioPlayerClip entry;
    entry.name = name;
    ResourceManager* resources = ResourceManager::Instance();
    const std::string path = std::string(kSoundFolder) + name + std::string(suffix);
    engine::AudioClip* clip = resources != nullptr ? resources->Load<engine::AudioClip>(path) : nullptr;
    // A failed load still yields an entry with the name and an empty clip. FindClip therefore
    // finds the name later, and the channel is handed a null clip.
    if (clip == nullptr) engine::Log::Warning("SoundManager: no sound asset {0}", path);
    entry.clip = clip;
    return entry;
}

// Linear search that returns the first match. The pointer refers into playerClipDic_, so it must
// not be kept across Load or Unload.
const SoundManager::AudioPlayerClip* SoundManager::FindClip(const std::string& name) const {
    for (const AudioPlayerClip& entry : playerClipDic_) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

void SoundManager::PlayMusicSound(const std::string& name) {
    const AudioPlayerClip* entry = FindClip(name);
    SoundChannel* music = musicAudioSource_.Get();
    if (entry == nullptr || music == nullptr) return;
    music->SetClip(entry->clip.Get());
    music->Play();
    // Muted music does run, only silently, so a later SetMusicVolume makes it audible in
    // mid-track. The volume is never raised again here when the preference is off.
    if (IsMusicMuted()) music->SetVolume(0.0f);
}

void SoundManager::StopMusicSound() {
    if (SoundChannel* music = musicAudioSource_.Get()) music->Stop();
}

void SoundManager::SetMusicVolume(float volume) {
    if (SoundChannel* music = musicAudioSource_.Get()) music->SetVolume(volume);
}

void SoundManager::SetVoiceVolume(float volume) {
    for (const auto& handle : voiceAudioSource_) {
        SoundChannel* channel = handle.Get();
        if (channel != nullptr && channel->IsPlaying()) channel->SetVolume(volume);
    }
}

void SoundManager::SetAllVoiceVolume(float volume) {
    for (const auto& handle : voiceAudioSource_) {
        if (SoundChannel* channel = handle.Get()) channel->SetVolume(volume);
    }
}

SoundChannel* SoundManager::PlayVoiceSound(const std::string& name, bool isLoop) {
    if (IsVoiceMuted()) return nullptr;
    const AudioPlayerClip* entry = FindClip(name);
    if (entry == nullptr) return nullptr;
    return IdleAudioSourcePlay(entry->clip.Get(), isLoop);
}

void SoundManager::PlayVoiceSound(SoundChannel* channel, const std::string& name, bool isLoop) {
    if (channel == nullptr || IsVoiceMuted()) return;
    const AudioPlayerClip* entry = FindClip(name);
    if (entry == nullptr) return;
    channel->SetLoop(isLoop);
    channel->SetClip(entry->clip.Get());
    channel->Play();
}

SoundChannel* SoundManager::IdleAudioSourcePlay(engine::AudioClip* clip, bool isLoop) {
    for (const auto& handle : voiceAudioSource_) {
        SoundChannel* channel = handle.Get();
        // A looping effect counts as playing and so keeps its channel out of this search until it
        // is stopped. With channels 0 and 1 busy, the clip goes to channel 2. The volume stays as
        // last set on that channel.
        if (channel == nullptr || channel->IsPlaying()) continue;
        channel->SetLoop(isLoop);
        channel->SetClip(clip);
        channel->Play();
        return channel;
    }
    return nullptr;
}

void SoundManager::StopVoiceSound(SoundChannel* channel) {
    if (channel != nullptr) channel->Stop();
}

void SoundManager::StopAllVoiceSound() {
    for (const auto& handle : voiceAudioSource_) {
        if (SoundChannel* channel = handle.Get()) channel->Stop();
    }
}

}  // namespace ZanGame
