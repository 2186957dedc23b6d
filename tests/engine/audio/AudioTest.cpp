/*
 * The tests build small WAV and Ogg files in memory, write them as temporary assets and check that
 * clips load with the right length. The other tests play a two-second clip through a source and
 * step the scene with Frames, where 60 frames make one second. Each step moves the playback
 * position, which the tests compare with the expected time after pausing, resuming, restarting,
 * looping or stopping. The clip cache is static, so the fixture empties it before loading and
 * again on teardown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/AudioSource.h"
#include "support/SceneTest.h"

using namespace engine;

namespace {

// Writes the low byte first, as RIFF and Vorbis headers need, whatever the byte order of the host.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// A silent 16-bit mono WAV of the given seconds at 8000 Hz.
std::string Wav(float seconds) {
    // The cast comes before the doubling so that the size is a whole number of 16-bit samples: 2.0
    // s gives 16000 samples and 32000 bytes.
    const auto bytes = static_cast<uint32_t>(seconds * 8000) * 2;
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    Put32(s, 36 + bytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, 1);
    Put32(s, 8000);
    Put32(s, 16000);
    Put16(s, 2);
    Put16(s, 16);
    s += "data";
    Put32(s, bytes);
    s.append(bytes, '\0');
    return s;
}

// The two pages of an OGG Vorbis file that give its rate and its last sample.
std::string Ogg(uint32_t rate, int64_t samples) {
    std::string s = "OggS";
    // Zeros fill the page header up to byte 26, where the segment count belongs.
    s.append(22, '\0');
    s.push_back(1);   // one segment
    s.push_back(30);  // of 30 bytes
    s += "\x01vorbis";
    Put32(s, 0);
    s.push_back(2);
    Put32(s, rate);
    // The name, version, channel count and rate take 7 + 4 + 1 + 4 = 16 of the 30 bytes.
    s.append(30 - 16, '\0');
    s += "OggS";
    s.push_back(0);
    s.push_back(4);
    // The last sample position sits at byte 6 of the page; 132300 at 44100 Hz gives 3 s.
    s.append(reinterpret_cast<const char*>(&samples), 8);
    s.append(16, '\0');
    return s;
}

class AudioTest : public SceneTest {
protected:
    AudioTest() {
        assets.Write("audio/Theme.wav", Wav(2.0f));
        AudioClip::ClearCache();
        ReadContext ctx;
        clip = AudioClip::Load("audio/Theme", ctx);
        EXPECT_TRUE(clip) << ctx.ErrorText();
        source = scene->CreateObject("Soundmanager")->AddComponent<AudioSource>();
        source->clip = clip;
    }
    ~AudioTest() override { AudioClip::ClearCache(); }

    TempAssets assets;
    std::shared_ptr<AudioClip> clip;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, ClipsReadTheirLengthFromTheFile) {
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length, 2.0f, 1e-4f);
    EXPECT_EQ(clip->frequency, 8000);
    assets.Write("audio/Music.ogg", Ogg(44100, 44100 * 3));
    ReadContext ctx;
    auto ogg = AudioClip::Load("audio/Music", ctx);
    ASSERT_TRUE(ogg) << ctx.ErrorText();
    EXPECT_NEAR(ogg->length, 3.0f, 1e-4f);
    EXPECT_EQ(ogg->channels, 2);

    assets.Write("audio/Junk.ogg", "OggS but nothing after");
    assets.Write("audio/Text.wav", "hello");
    for (const char* bad : {"audio/Junk", "audio/Text", "audio/Missing"}) {
        ReadContext c;
        EXPECT_FALSE(AudioClip::Load(bad, c)) << bad;
        EXPECT_FALSE(c.ok());
    }
}

TEST_F(AudioTest, PauseKeepsThePositionResumeContinuesAndPlayRestarts) {
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    Frames(30);  // 0.5 s
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);

    source->Pause();
    Frames(30);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->state(), AudioState::Paused);
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    source->Pause();  // pausing twice changes nothing
    source->UnPause();
    Frames(15);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.75f, 1e-3f);

    source->Play();  // restarts, also while playing
    EXPECT_FLOAT_EQ(source->time(), 0);
    Frames(6);
    EXPECT_NEAR(source->time(), 0.1f, 1e-3f);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0);
    source->UnPause();  // a stopped source does not resume
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, EndOfClipLoopsOrStopsAndTimeScaleDoesNotSlowMusic) {
    source->Play();
    Time::SetTimeScale(0);
    // Runs past the end of the 2 s clip, so a source that does not loop has stopped and rewound to
    // 0.
    Frames(150);  // 2.5 s of unscaled time
    Time::SetTimeScale(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0);

    source->loop = true;
    source->Play();
    Frames(150);
    EXPECT_TRUE(source->isPlaying());
    // 2.5 s into a looping 2 s clip wraps round to 0.5 s.
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);

    // No clip: nothing plays. A deactivated source stops.
    source->sceneObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // Activated again first, so that only the missing clip can keep Play from starting.
    source->sceneObject().SetActive(true);
    source->clip.reset();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, MixerFailsSoftAndKeepsTheSameClock) {
    // With SDL's dummy audio driver the mixer may open; without a device it must warn and stay
    // silent. Either way the source behaves the same.
    const bool mixer = Audio::OpenMixer();
    EXPECT_EQ(mixer, Audio::usingMixer());
    if (!mixer) {
        EXPECT_TRUE(log->Contains("audio:", LogLevel::Warning));
    }
    source->loop = true;
    source->Play();
    Frames(30);
    source->Pause();
    EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
    source->UnPause();
    source->Stop();
    Audio::Close();
    EXPECT_FALSE(Audio::usingMixer());
}

}  // namespace
