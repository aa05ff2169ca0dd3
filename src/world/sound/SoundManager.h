#pragma once
// SoundManager: the process-wide sound player. One music channel (the application
// object's "Sound/Music" source), 30 effect channels added below its "Sound/Voice" node,
// and the preloaded clips looked up by name: the four music tracks
// "Sound/<name>.mp3" and the 50 effects "Sound/<name>.wav".
//
//     SoundManager::Instance()->Load();                       // before a run (loading service)
//     SoundManager::Instance()->PlayMusicSound("Bgm01");
//     engine::AudioSource* channel = SoundManager::Instance()->PlayVoiceSound("Btn01", false);
//
// Effects play on the first idle channel; with all 30 busy the effect is dropped. The
// player preferences under the tuning record's musicSettingKey / voiceSettingKey (1 =
// muted) are read each time something plays: muted effects do not play, muted music
// starts at volume 0 (and stays there until the scripts set a volume). Playing before
// the first Load plays nothing. Main thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Singleton.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace ZanGame {

using SoundChannel = engine::AudioSource;

class SoundManager : public Singleton<SoundManager> {
public:
    static constexpr int VOICE_CHANNEL_COUNT = 30;
    static constexpr std::string_view MUSIC_SUFFIX = ".mp3";
    static constexpr std::string_view VOICE_SUFFIX = ".wav";
    static const std::array<std::string_view, 4> PreLoadNames;
    static const std::array<std::string_view, 50> PreLoadNamesWav;

    struct AudioPlayerClip {
        std::string name;
        engine::Handle<engine::AudioClip> clip;  // none when the asset is missing
    };

    // Unload, then the channels from the application object and the clip entries
    // (music first, then effects, in list order).
    void Load();
    // Destroys every effect channel and empties the channel and clip lists.
    void Unload();
    AudioPlayerClip GetSoundAsset(const std::string& name, std::string_view suffix);

    void PlayMusicSound(const std::string& name);
    void StopMusicSound();
    void SetMusicVolume(float volume);
    // Only the effect channels playing now.
    void SetVoiceVolume(float volume);
    void SetAllVoiceVolume(float volume);
    // The channel that plays it, or null (effects muted, unknown name, every channel busy).
    SoundChannel* PlayVoiceSound(const std::string& name, bool isLoop);
    // On that channel, busy or not; nothing when effects are muted or the name is unknown.
    void PlayVoiceSound(SoundChannel* channel, const std::string& name, bool isLoop);
    // The first idle effect channel plays the clip; null when all are busy.
    SoundChannel* IdleAudioSourcePlay(engine::AudioClip* clip, bool isLoop);
    void StopVoiceSound(SoundChannel* channel);
    void StopAllVoiceSound();

    SoundChannel* musicAudioSource() const { return musicAudioSource_.Get(); }
    engine::Transform* voiceTransform() const { return voiceTransform_.Get(); }
    const std::vector<engine::Handle<SoundChannel>>& voiceAudioSource() const { return voiceAudioSource_; }
    const std::vector<AudioPlayerClip>& playerClipDic() const { return playerClipDic_; }

    // The preference switches (1 = muted).
    static bool IsMusicMuted();
    static bool IsVoiceMuted();

    void UnInit() override { Unload(); }

private:
    const AudioPlayerClip* FindClip(const std::string& name) const;

    engine::Handle<SoundChannel> musicAudioSource_;
    engine::Handle<engine::Transform> voiceTransform_;
    std::vector<engine::Handle<SoundChannel>> voiceAudioSource_;
    std::vector<AudioPlayerClip> playerClipDic_;
};

}  // namespace ZanGame
