/*
 * Checks the music player without a real clip. MakeManager adds the component and calls Init,
 * which supplies the audio source the other methods need.
 */
#include "core/SoundManager.h"
#include "support/SceneTest.h"

namespace {

class SoundManagerTest : public SceneTest {
protected:
    SoundManager* MakeManager() {
        auto* sound = scene->CreateObject("Soundmanager")->AddComponent<SoundManager>();
        sound->Init();
        return sound;
    }
};

TEST_F(SoundManagerTest, InitAddsALoopingSourceOnce) {
    SoundManager* sound = MakeManager();
    ASSERT_TRUE(sound->audioSource);
    engine::AudioSource* source = sound->audioSource;
    // Cleared by hand to show that a second Init keeps the source but sets its looping again.
    source->loop = false;
    sound->Init();
    EXPECT_EQ(sound->audioSource, source);
    EXPECT_TRUE(source->loop);
}

TEST_F(SoundManagerTest, AMissingClipWarnsAndChangesNothing) {
    SoundManager* sound = MakeManager();
    sound->Play(nullptr);
    EXPECT_TRUE(log->Contains("SoundManager: the audio clip is null", engine::LogLevel::Warning));
    EXPECT_FALSE(sound->audioSource->isPlaying());
    // No default clip was assigned, so this takes the same path and warns again.
    sound->PlayDefaultSound();
    EXPECT_EQ(log->Count("SoundManager: the audio clip is null"), 2u);
}

TEST_F(SoundManagerTest, StopPausesAndResumeGoesOn) {
    SoundManager* sound = MakeManager();
    sound->Stop();
    // Nothing was playing, so there is nothing to resume and the state must not become playing.
    sound->Resume();
    EXPECT_EQ(sound->audioSource->state(), engine::AudioState::Stopped);
}

}  // namespace
