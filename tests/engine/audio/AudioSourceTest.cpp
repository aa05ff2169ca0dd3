// Audio sources: playback on unscaled time, looping, idle plays without a clip, the
// enable/activation rules, volume and mute, template fields.

#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::SceneObject;

// Seconds per test frame: a power of two, so sums are exact.
constexpr double kStep = 0.25;

class AudioTest : public enginetest::EngineTest {
protected:
    // Each step passes an explicit delta, so playback moves in exact quarters of a second: a clip
    // of 1 s lasts four steps.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) E().Frame(kStep);
    }
    // Hands ownership of a new clip to the asset database and returns a plain pointer to it. The
    // sample count follows from the length: 0.5 s at 44100 Hz gives 22050 samples. Calls share one
    // path, yet each builds its own clip object.
    static AudioClip* Clip(float length) {
        AudioClip::Info info;
        info.frequency = 44100;
        info.channels = 1;
        info.samples = static_cast<long long>(length * 44100);
        info.length = length;
        return engine::AssetDatabase::Current().Adopt(std::make_unique<AudioClip>("Sound/Test.wav", info));
    }
    // An idle source on a new object, played on awake off.
    static AudioSource* Channel(AudioClip* clip, bool loop = false) {
        auto* s = SceneObject::Create("Voice")->AddComponent<AudioSource>();
        // Play on awake goes off before the clip is set. While the component is being added it has
        // no clip, so nothing can start by itself.
        s->SetPlayOnAwake(false);
        s->SetClip(clip);
        s->SetLoop(loop);
        return s;
    }
};

class Updater : public engine::ScriptComponent {
public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
        // Cleared after the call, so an action runs in one frame. An action that assigned onUpdate
        // itself would lose the new value here.
        onUpdate = nullptr;
    }
};

TEST_F(AudioTest, PlaybackEndsAfterTheClipLengthOnUnscaledTime) {
    struct Case {
        const char* name;
        float timeScale;
        bool loop;
        int steps;
        bool playing;
        float time;
    };
    // With steps of 0.25 s and a clip of 1 s, three steps leave the time at 0.75 and the fourth
    // reaches the end. Five looped steps make 1.25 s, which wraps to 0.25; nine make 2.25 s and
    // wrap twice to the same 0.25.
    const Case cases[] = {
        {"short of the length", 1, false, 3, true, 0.75f},
        {"at the length: stopped, time back to 0", 1, false, 4, false, 0},
        {"time scale 0 does not hold it", 0, false, 4, false, 0},
        {"time scale 2 does not hurry it", 2, false, 3, true, 0.75f},
        {"a loop wraps its time", 1, true, 5, true, 0.25f},
        {"a loop at time scale 0", 0, true, 9, true, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture resets the engine once per test, not per case, so the source and time scale
        // of the last case would carry over. The scale is set afterwards because a reset puts it
        // back to 1.
        engine::Engine::Reset();
        engine::Time::SetTimeScale(c.timeScale);
        AudioSource* s = Channel(Clip(1.0f), c.loop);
        s->Play();
        Step(c.steps);
        EXPECT_EQ(s->IsPlaying(), c.playing);
        EXPECT_FLOAT_EQ(s->PlaybackTime(), c.time);
    }
}

TEST_F(AudioTest, PlayRestartsAtZeroAlsoWhilePlaying) {
    AudioSource* s = Channel(Clip(1.0f));
    s->Play();
    Step(3);
    s->Play();
    EXPECT_FLOAT_EQ(s->PlaybackTime(), 0);
    // Had the second Play gone on from 0.75 s, the first of these steps would have ended the clip.
    // From 0 they reach 0.75, and the fourth step reaches the end.
    Step(3);
    EXPECT_TRUE(s->IsPlaying());
    Step();
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, PlayInsideAFrameCountsFromTheNextFrame) {
    AudioSource* s = Channel(Clip(0.5f));
    auto* u = s->Owner()->AddComponent<Updater>();
    // Play is called from the update step, and that frame's own 0.25 s must not count. With a clip
    // of 0.5 s the next frame brings the time to 0.25, and the one after it ends playback.
    u->onUpdate = [s] { s->Play(); };
    Step();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->PlaybackTime(), 0);
    Step();
    EXPECT_TRUE(s->IsPlaying());  // 0.25 s have passed since the play
    Step();
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, PlayWithoutAClipLeavesTheSourceIdle) {
    AudioSource* s = Channel(nullptr);
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    // Checked again after two frames, so that a Play without a clip cannot take effect late
    // either.
    Step(2);
    EXPECT_FALSE(s->IsPlaying());
    // With a clip the same source plays.
    s->SetClip(Clip(1.0f));
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioTest, AnotherClipStopsAPlayingSource) {
    AudioClip* first = Clip(1.0f);
    AudioSource* s = Channel(first);
    s->Play();
    s->SetClip(first);  // the same clip: nothing changes
    EXPECT_TRUE(s->IsPlaying());
    // This clip has the same path as the first but is another object, so the path alone cannot
    // tell that the clip has changed.
    s->SetClip(Clip(2.0f));
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, VolumeClampsAndPersistsMuteIsKept) {
    AudioSource* s = Channel(Clip(1.0f));
    struct Case {
        float in, out;
    };
    for (Case c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{-0.25f, 0.0f}}) {
        s->SetVolume(c.in);
        EXPECT_FLOAT_EQ(s->Volume(), c.out) << c.in;
    }
    s->SetVolume(0.25f);
    s->SetMute(true);
    s->Play();
    // Five steps are 1.25 s and run past the end of the clip, so volume and mute are checked after
    // a natural end, a new play and an explicit stop.
    Step(5);
    s->Play();
    s->Stop();
    EXPECT_FLOAT_EQ(s->Volume(), 0.25f);
    EXPECT_TRUE(s->Mute());
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, EnableActivationAndDestroyRules) {
    AudioClip* clip = Clip(1.0f);
    SceneObject* o = SceneObject::Create("Music");
    // Inactive before the component is added, which holds back its Awake until the object is
    // activated. By then the clip is set, so play on awake has something to play.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->SetClip(clip);
    EXPECT_FALSE(s->IsPlaying());
    o->SetActive(true);  // played on awake
    EXPECT_TRUE(s->IsPlaying());
    // Moves the time to 0.25 s, so that the 0 read after deactivation proves a reset.
    Step();
    o->SetActive(false);  // deactivation stops it
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->PlaybackTime(), 0);

    s->SetPlayOnAwake(false);
    o->SetActive(true);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    {
        engine::LogCapture logs;
        s->Play();  // disabled: refused
        EXPECT_TRUE(logs.Contains("disabled", engine::LogLevel::Warning));
    }
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, SeveralSourcesPerObjectRunApart) {
    SceneObject* o = SceneObject::Create("Voice");
    auto* a = o->AddComponent<AudioSource>();
    auto* b = o->AddComponent<AudioSource>();
    a->SetClip(Clip(0.5f));
    b->SetClip(Clip(2.0f));
    a->Play();
    b->Play();
    Step(2);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    // Two steps have brought b to 0.5 s of its 2 s, so it is destroyed while still playing, and
    // the next frame has to run without it.
    engine::Object::DestroyImmediate(b);
    Step();  // a destroyed source is simply gone
    EXPECT_EQ(o->GetComponents<AudioSource>().size(), 1u);
}

TEST_F(AudioTest, TemplateFieldsAndRegistration) {
    // Comes first so that the type name in the template below can be found when the document is
    // read and instantiated.
    engine::RegisterAudioComponents();
    EXPECT_NE(engine::ComponentRegistry::Find("AudioSource"), nullptr);
    std::string error;
    auto t = engine::Template::Read("Prefabs/App.prefab", R"({"root": {"name": "Music", "components": [
        {"type": "AudioSource", "properties": {"loop": true, "volume": 0.5, "mute": true, "playOnAwake": false}}]}})",
                                    &error);
    ASSERT_NE(t, nullptr) << error;
    engine::Handle<SceneObject> o = engine::Instantiate(*t);
    ASSERT_TRUE(o);
    auto* s = o->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Loop());
    EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
    EXPECT_TRUE(s->Mute());
    EXPECT_FALSE(s->PlayOnAwake());
    EXPECT_FALSE(s->IsPlaying());
}

}  // namespace
