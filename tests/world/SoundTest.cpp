// The sound player on the sample pack's clips and the combat cues: channel reuse, the
// mute preferences, volumes, the cue table, the pickup steps and the engine loop.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assets/GameLoadingService.h"
#include "config/GameConst.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "presentation/widgets/ButtonClick.h"
#include "presentation/widgets/WidgetsSetup.h"
#include "engine/device/DeviceServices.h"
#include "engine/lua/LuaVm.h"
#include "entity/CombatLinks.h"
#include "entity/interfaces/ISoundCombatUtility.h"
#include "scripting/LuaExports.h"
#include "world/WorldContent.h"
#include "world/WorldTestSupport.h"
#include "world/sound/SoundCombatUtility.h"
#include "world/sound/SoundManager.h"
#include "world/sound/SoundSetup.h"

namespace {

using namespace ZanGame;

// Gives an empty string both for a null channel and for one without a clip, so an assertion on the
// name fails with a readable message instead of a crash.
std::string ClipName(const engine::AudioSource* channel) {
    return channel != nullptr && channel->Clip() != nullptr ? channel->Clip()->Name() : std::string();
}

// Gives each test a Sound node with Music and Voice children and a loaded player on it. The tests
// then read the result from the channels, mostly through Playing(). The entity world is built only
// for tests that call Cues().
class SoundTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Has to come first: it creates the application object that AppObject() is asked for
        // below. If it fails, SetUp returns here, the test body is skipped and TearDown still
        // runs.
        ASSERT_TRUE(worldtest::UseSampleContent("sound"));
        engine::SceneObject* app = AssetHost::AppObject();
        engine::SceneObject* sound = engine::SceneObject::Create("Sound", app);
        music = engine::SceneObject::Create("Music", sound)->AddComponent<engine::AudioSource>();
        music->SetPlayOnAwake(false);
        voice = engine::SceneObject::Create("Voice", sound);
        tuning = entitytest::Tuning();
        // The clip names set from here on are the ones the cue table test expects back. Rows such
        // as "MotoBomb" or "SkillSlot" have no field here.
        tuning->shootSound = "GunThompson";
        tuning->monsterAttackSound = "ZobAtk";
        tuning->monsterLargeDeadSound = "ZobDead02";
        tuning->monsterHeadShotSound = "ZobHeadBob";
        tuning->monsterSmallDeadSound = "ZobDead01";
        tuning->monsterColliderDeadSound = "HitZob";
        tuning->characterColliderPropsSound = "HitWall";
        tuning->characterFlyRollSound = "HitGround01";
        tuning->characterShockWaveSound = "HitGround02";
        tuning->characterRollSound = "ItemFlip";
        tuning->characterPickUpMedicalSound = "ItemHp";
        tuning->characterPickUpSpeedUpSound = "ItemSp";
        tuning->gunAmOutSound = "GunAmOut";
        tuning->bulletWithoutSound = "Btn02";
        // The length of three matters to the pickup test, where index 2 is the last valid one and
        // index 3 starts again at 0.
        tuning->characterPickUpBulletSound = {"ItemAm01", "ItemAm02", "ItemAm03"};
        tuning->characterLowSpeedSound = "Moto03";
        tuning->characterNoramlSpeedSound = "Moto02";
        tuning->characterHighSpeedSound = "Moto01";
        RegisterSoundParts();
        sounds = SoundManager::Instance();
        // Load comes after the nodes are in place, because the player puts its channels on the
        // Voice node as components.
        sounds->Load();
    }
    void TearDown() override {
        // The player goes first, while the nodes and the content it was loaded from still stand.
        // The asset host and device services are taken down last.
        SoundManager::DestroyInstance();
        WorldTest::TearDown();
        worldtest::LeaveSampleContent();
    }
    // The value 1 mutes and 0 lets the sound play again. The keys used by the tests are "VoiceKey"
    // and "MusicKey".
    void Mute(const std::string& key) { engine::DeviceServices::Current()->Prefs().SetInt(key, 1); }
    // The names of the clips the effect channels play now, in channel order.
    std::vector<std::string> Playing() const {
        std::vector<std::string> out;
        for (const auto& c : sounds->voiceAudioSource()) {
            if (c && c->IsPlaying()) out.push_back(ClipName(c.Get()));
        }
        return out;
    }
    // Builds the world on the first call only, since MakeWorld is what fills the registry. The
    // status is then InGame, which the engine loop test later changes to GameOver.
    std::shared_ptr<ISoundCombatUtility> Cues() {
        if (!world) MakeWorld();
        return registry->SoundCombatUtility();
    }

    engine::AudioSource* music = nullptr;
    engine::SceneObject* voice = nullptr;
    std::shared_ptr<GameConstInfo> tuning;
    SoundManager* sounds = nullptr;
};

TEST_F(SoundTest, LoadMakesThirtyIdleChannelsAndEveryClipOfBothListsEachTime) {
    // Round 0 looks at the load done by SetUp and round 1 at the repeated one. A second Load that
    // kept the old channels would leave 60 components on the Voice node instead of 30.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(sounds->voiceAudioSource().size(), 30u);
        EXPECT_EQ(voice->GetComponents<engine::AudioSource>().size(), 30u) << "old channels are destroyed";
        for (const auto& c : sounds->voiceAudioSource()) EXPECT_FALSE(c->PlayOnAwake());
        ASSERT_EQ(sounds->playerClipDic().size(), 54u);
        // The checks on entries 0 and 4 pin the order of the clips as well as their number.
        EXPECT_EQ(sounds->playerClipDic().front().name, "Bgm01");
        EXPECT_EQ(sounds->playerClipDic()[4].name, "Btn01");
        for (const auto& entry : sounds->playerClipDic()) EXPECT_TRUE(entry.clip) << entry.name;
        EXPECT_EQ(sounds->playerClipDic()[0].clip->GetFormat(), engine::AudioClip::Format::Mp3);
        sounds->Load();
    }
    // The player object outlives Unload. With no channels left, a play request returns null.
    sounds->Unload();
    EXPECT_TRUE(voice->GetComponents<engine::AudioSource>().empty());
    EXPECT_EQ(sounds->PlayVoiceSound("Btn01", false), nullptr);
}

TEST_F(SoundTest, WithEveryChannelBusyACueIsDroppedUntilOneEnds) {
    std::vector<engine::AudioSource*> used;
    // No frame runs between these calls, so each one has to take a channel of its own. Request 7
    // is the only looping one; the other 29 are one-shot clips.
    for (int i = 0; i < 30; ++i) used.push_back(sounds->PlayVoiceSound(i == 7 ? "Btn02" : "Reload", i == 7));
    EXPECT_EQ(std::count(used.begin(), used.end(), nullptr), 0);
    EXPECT_EQ(sounds->PlayVoiceSound("Btn01", false), nullptr);
    EXPECT_EQ(sounds->PlayVoiceSound("NoSuchSound", false), nullptr);
    // Channel 12 is now the only idle one, so the next cue must land exactly there.
    sounds->StopVoiceSound(used[12]);
    EXPECT_EQ(sounds->PlayVoiceSound("Btn01", false), used[12]);
    // Non-looping clips end by themselves; the looping one keeps its channel.
    for (int i = 0; i < 120 && Playing().size() > 1; ++i) Frames(1);
    // The wait above ends as soon as one channel is left, or after 120 frames at the latest.
    EXPECT_EQ(Playing(), std::vector<std::string>{"Btn02"});
    // All channels but number 7 are idle here, and the search takes the lowest one, channel 0.
    EXPECT_EQ(sounds->PlayVoiceSound("Btn01", false), used[0]);
    sounds->StopAllVoiceSound();
    EXPECT_TRUE(Playing().empty());
}

TEST_F(SoundTest, TheMutePreferencesAreReadAtEveryPlay) {
    auto cues = Cues();
    Mute("VoiceKey");
    EXPECT_EQ(sounds->PlayVoiceSound("Btn01", false), nullptr);
    // The overload that is handed a channel has to obey the preference too, not only the one that
    // looks for an idle channel.
    sounds->PlayVoiceSound(sounds->voiceAudioSource()[3].Get(), "Btn01", false);
    cues->ShootSound();
    cues->PickUpBulletSound(0);
    cues->CharacterSpeedSound(ECharacterSpeedType::Normal);
    EXPECT_TRUE(Playing().empty());
    // A muted engine loop does not claim a channel, so none is remembered.
    EXPECT_EQ(dynamic_cast<SoundCombatUtility&>(*cues).speedAudioSource(), nullptr);
    engine::DeviceServices::Current()->Prefs().SetInt("VoiceKey", 0);
    EXPECT_NE(sounds->PlayVoiceSound("Btn01", false), nullptr);

    // A value other than 1 shows that an unmuted music play leaves the volume as it was set.
    music->SetVolume(0.8f);
    sounds->PlayMusicSound("Bgm02");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
    // Music is muted differently from voices: the clip is still switched to "Bgm03", but the
    // volume drops to 0.
    Mute("MusicKey");
    sounds->PlayMusicSound("Bgm03");
    EXPECT_EQ(ClipName(music), "Bgm03");
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);  // stays muted until the scripts set a volume
    sounds->PlayMusicSound("Bgm04");
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    sounds->StopMusicSound();
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(SoundTest, TheVoiceVolumeReachesOnlyTheChannelsPlayingThen) {
    // This one loops so that it is still playing when the later volume calls are made.
    engine::AudioSource* playing = sounds->PlayVoiceSound("Boss", true);
    sounds->SetVoiceVolume(0.2f);
    EXPECT_FLOAT_EQ(playing->Volume(), 0.2f);
    engine::AudioSource* later = sounds->PlayVoiceSound("Bird", false);
    // The 0.2 was given only to channels playing at that moment. "Bird" starts afterwards on
    // another channel, which still has volume 1.
    EXPECT_FLOAT_EQ(later->Volume(), 1.0f);
    // Unlike SetVoiceVolume, this reaches idle channels as well.
    sounds->SetAllVoiceVolume(0.5f);
    for (const auto& c : sounds->voiceAudioSource()) EXPECT_FLOAT_EQ(c->Volume(), 0.5f);
    // The combat's volume hooks go to the player.
    CombatLinks::SetMusicVolume(0.3f);
    CombatLinks::SetVoiceVolume(0.1f);
    EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
    EXPECT_FLOAT_EQ(playing->Volume(), 0.1f);
}

TEST_F(SoundTest, EachCombatCuePlaysItsClipOnceWithoutLooping) {
    auto cues = Cues();
    // The cast to a reference throws std::bad_cast if the registry hands out some other
    // implementation, which fails the test at once.
    auto& utility = dynamic_cast<SoundCombatUtility&>(*cues);
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*play)(SoundCombatUtility&);
        const char* clip;  // "" plays nothing
    };
    const std::vector<Case> table = {
        {[](SoundCombatUtility& s) { s.BulletWithoutSound(); }, "Btn02"},
        {[](SoundCombatUtility& s) { s.ShootSound(); }, "GunThompson"},
        {[](SoundCombatUtility& s) { s.MonsterArriveTargetSound(); }, ""},
        {[](SoundCombatUtility& s) { s.MonsterAttackSound(); }, "ZobAtk"},
        {[](SoundCombatUtility& s) { s.MonsterLargeDeadSound(); }, "ZobDead02"},
        {[](SoundCombatUtility& s) { s.MonsterHeadShoot(); }, "ZobHeadBob"},
        {[](SoundCombatUtility& s) { s.MonsterSmallDeadSound(); }, "ZobDead01"},
        {[](SoundCombatUtility& s) { s.MonsterColliderDeadSound(); }, "HitZob"},
        {[](SoundCombatUtility& s) { s.CharacterColliderPropsSound(); }, "HitWall"},
        {[](SoundCombatUtility& s) { s.CharacterFlyRollSound(); }, "HitGround01"},
        {[](SoundCombatUtility& s) { s.CharacterShockWaveSound(); }, "HitGround02"},
        {[](SoundCombatUtility& s) { s.CharacterRollSound(); }, "ItemFlip"},
        {[](SoundCombatUtility& s) { s.PickUpMedicalSound(); }, "ItemHp"},
        {[](SoundCombatUtility& s) { s.PickUpSpeedUpSound(); }, "ItemSp"},
        {[](SoundCombatUtility& s) { s.GunEmptyBulletSound(); }, "GunAmOut"},
        {[](SoundCombatUtility& s) { s.Drift(); }, ""},
        {[](SoundCombatUtility& s) { s.MotoBomb(); }, "MotoBomb"},
        {[](SoundCombatUtility& s) { s.BeHit01(); }, "BeHit01"},
        {[](SoundCombatUtility& s) { s.Reload(); }, "Reload"},
        {[](SoundCombatUtility& s) { s.Boss2(); }, "Boss2"},
        {[](SoundCombatUtility& s) { s.BeHit02(); }, "BeHit02"},
        {[](SoundCombatUtility& s) { s.HitZob01(); }, "HitZob01"},
        {[](SoundCombatUtility& s) { s.HitZob02(); }, "HitZob02"},
        {[](SoundCombatUtility& s) { s.Bird(); }, "Bird"},
        {[](SoundCombatUtility& s) { s.Boss(); }, "Boss"},
        {[](SoundCombatUtility& s) { s.SkillSlot(); }, "SkillSlot"},
        {[](SoundCombatUtility& s) { s.SOS(); }, "SOS"},
        {[](SoundCombatUtility& s) { s.Upgrade(); }, "Upgrade"},
        {[](SoundCombatUtility& s) { s.Compose(); }, "Compose"},
        {[](SoundCombatUtility& s) { s.Unlock(); }, "Unlock"},
    };
    for (const Case& c : table) {
        // Clears what the previous row started, so Playing() shows only the clip of this row.
        sounds->StopAllVoiceSound();
        c.play(utility);
        // A silent cue must give an empty list, not a list that holds one empty name.
        const std::vector<std::string> expected =
            std::string(c.clip).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.clip};
        EXPECT_EQ(Playing(), expected) << c.clip;
        for (const auto& ch : sounds->voiceAudioSource()) {
            if (ch->IsPlaying()) {
                EXPECT_FALSE(ch->Loop()) << c.clip;
            }
        }
    }
}

TEST_F(SoundTest, PickupCuesStepThroughTheListAndStartAgainPastItsEnd) {
    auto cues = Cues();
    struct Case {
        // The index is what the caller asks for, and used is the index the call returns, meaning
        // the clip really played.
        int index;
        int used;
        const char* clip;
    };
    // Index 5 tells a reset from a wrap: 5 modulo 3 would be 2 and "ItemAm03", but the expected
    // result is 0 and "ItemAm01". The negative index also falls back to 0.
    for (const Case& c : {Case{0, 0, "ItemAm01"}, Case{1, 1, "ItemAm02"}, Case{2, 2, "ItemAm03"},
                          Case{3, 0, "ItemAm01"}, Case{5, 0, "ItemAm01"}, Case{-1, 0, "ItemAm01"}}) {
        sounds->StopAllVoiceSound();
        EXPECT_EQ(cues->PickUpBulletSound(c.index), c.used) << c.index;
        EXPECT_EQ(Playing(), std::vector<std::string>{c.clip}) << c.index;
    }
}

TEST_F(SoundTest, TheEngineLoopKeepsOneChannelAndIsSilentAfterGameOver) {
    auto cues = Cues();
    auto& utility = dynamic_cast<SoundCombatUtility&>(*cues);
    sounds->PlayVoiceSound("Btn01", false);  // channel 0 is busy
    cues->CharacterSpeedSound(ECharacterSpeedType::Normal);
    engine::AudioSource* loop = utility.speedAudioSource();
    // Channel 0 is taken by the button clip, so the loop has to sit on channel 1.
    ASSERT_EQ(loop, sounds->voiceAudioSource()[1].Get());
    EXPECT_TRUE(loop->Loop());
    EXPECT_EQ(ClipName(loop), "Moto02");
    // Each change of speed must swap the clip on the channel already held. Taking a new channel
    // would leave two engine sounds running.
    for (auto [type, clip] : {std::pair{ECharacterSpeedType::Height, "Moto01"}, {ECharacterSpeedType::Low, "Moto03"}}) {
        cues->CharacterSpeedSound(type);
        EXPECT_EQ(utility.speedAudioSource(), loop);
        EXPECT_EQ(ClipName(loop), clip);
        EXPECT_TRUE(loop->IsPlaying() && loop->Loop());
    }
    SetStatus(EGameStatus::GameOver);
    cues->CharacterSpeedSound(ECharacterSpeedType::Height);
    // The last round of the loop above left "Moto03" here. A Height cue that still had effect
    // would have put "Moto01" in its place.
    EXPECT_EQ(ClipName(loop), "Moto03");
}

TEST_F(SoundTest, AButtonClickPlaysItsSoundOrTheDefaultOne) {
    InstallButtonClickSound();
    engine::SceneObject* plain = engine::SceneObject::Create("Plain");
    auto* button = plain->AddComponent<engine::Button>();
    // No soundName is set on this one, which makes it the case for the default clip.
    plain->AddComponent<ButtonClick>();
    engine::SceneObject* named = engine::SceneObject::Create("Named");
    auto* other = named->AddComponent<engine::Button>();
    named->AddComponent<ButtonClick>()->soundName = "Upgrade";
    button->onClick.Raise();
    other->onClick.Raise();
    // The buttons are raised in this order with all channels idle, so the clips lie on channels 0
    // and 1.
    EXPECT_EQ(Playing(), (std::vector<std::string>{"Btn01", "Upgrade"}));
}

TEST_F(SoundTest, TheScriptsReachEveryOperationButTheIdleChannelPlay) {
    // The channels are dropped first, so the thirty found later can only come from the Load call
    // inside the script.
    sounds->Unload();
    engine::LuaVm vm;
    RegisterSoundLuaExports();
    ASSERT_TRUE(LuaExports::InstallAll(vm));
    std::vector<std::string> members;
    for (const engine::LuaMemberInfo& m : vm.Members("SoundManager")) members.push_back(m.name);
    // Sorted so that the check does not depend on the order of registration. The lists must match
    // exactly, so a newly exported member fails here until it is added.
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{"GetSoundAsset", "Instance", "Load", "PlayMusicSound",
                                                 "PlayVoiceSound", "SetAllVoiceVolume", "SetMusicVolume",
                                                 "SetVoiceVolume", "StopAllVoiceSound", "StopMusicSound",
                                                 "StopVoiceSound", "Unload"}));
    vm.DoString(R"(
        local s = SoundManager.Instance
        s:Load()
        local channel = s:PlayVoiceSound("Btn01", false)
        s:PlayVoiceSound(channel, "Btn02", true)
        s:PlayMusicSound("Bgm01")
        assert(s:GetSoundAsset("Bird", ".wav").name == "Bird")
    )");
    ASSERT_EQ(sounds->voiceAudioSource().size(), 30u);
    // The script's second play was given the channel returned by the first, so "Btn02" replaced
    // "Btn01" and did not take another channel.
    EXPECT_EQ(Playing(), std::vector<std::string>{"Btn02"});
    EXPECT_TRUE(sounds->voiceAudioSource()[0]->Loop());
    EXPECT_EQ(ClipName(music), "Bgm01");
    // The exports are released while the VM is still alive, and the registration made above is
    // then taken out by its name.
    LuaExports::ReleaseAll(vm);
    vm.Shutdown();
    LuaExports::Remove("world.sound");
}

}  // namespace
