// The sound manager over real archives (a loose folder and a pak) and the XAudio2 device with
// its mixer pulled by nobody: what matters here is which sources exist, their ids and volumes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PakWriter.h"
#include "Platform/XAudio2/XAudio2Output.h"
#include "SoundTestUtil.h"
#include "SoundWriter.h"
#include "Support/TempDir.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Archive/ZEVArchive.h"
#include "System/Common/StreamIO.h"
#include "System/Sound/SoundManager.h"
#include "System/Sound/XAudio2Device.h"

namespace {

// Keys hash archive paths without an extension. The loose files are written with .ogg and .wav,
// and the pak entry is stored under the bare path.
const NameId kMusicA = HashName("assets.v1/sounds/bgm/a");
const NameId kMusicB = HashName("assets.v1/sounds/bgm/b");
const NameId kLooseSe = HashName("assets.v1/sounds/se/loose");
const NameId kPakSe = HashName("assets.v1/sounds/se/packed");
const NameId kBrokenSe = HashName("assets.v1/sounds/se/broken");
// No file or entry is written under this path.
const NameId kMissing = HashName("assets.v1/sounds/se/missing");

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Manual output leaves the mixer unpulled, so sources are created but nothing is played
        // out; TearDown restores device output.
        XAudio2SetOutputMode(eXAudio2Output_Manual);
        // One second of stereo Vorbis with its loop start at 0.5 s, used for both music keys.
        std::vector<uint8_t> ogg = MakeVorbis(Tune(44100, 2, 44100), 2, 44100, 0.1f, {"LOOP_START=0.5"});
        // 3000 mono samples counting from 1 to 3000.
        std::vector<uint8_t> wave = MakeWave(Count(3000), 1, 22050, 16);
        Write("assets.v1/sounds/bgm/a.ogg", ogg);
        Write("assets.v1/sounds/bgm/b.ogg", ogg);
        Write("assets.v1/sounds/se/loose.wav", wave);
        // Only the first 30 bytes of the WAVE, which the decoder refuses.
        Write("assets.v1/sounds/se/broken.wav", std::vector<uint8_t>(wave.begin(), wave.begin() + 30));
        std::string pak, error;
        // The same WAVE bytes, stored as a compressed pak entry.
        ASSERT_TRUE(BuildPak({{"assets.v1/sounds/se/packed", std::string(wave.begin(), wave.end())}},
                             PakLayout::EntryCompressed, pak, error))
            << error;
        dir.WriteFile("data/se.pak", pak);

        ArchiveSystem* archives = ArchiveSystem::GetInstance();
        // Mount paths are taken relative to this root, the temp dir with a trailing slash.
        archives->SetRoot(dir.Path() + "/");
        ASSERT_NE(nullptr, archives->Mount(new FileSystemArchive("assets.v1/sounds")));
        ASSERT_NE(nullptr, archives->Mount(new ZEVArchive(dir.File("data/se.pak"))));
        manager = std::make_unique<SoundManager>(CreateAudioDevice());
        ASSERT_EQ(eAudioDeviceKind_XAudio2, manager->GetDevice()->GetKind());
    }
    void TearDown() override
    {
        // The manager and its sources go first, while the archive system their streams came from
        // still exists.
        manager.reset();
        delete g_pArchiveSystem;
        XAudio2SetOutputMode(eXAudio2Output_Device);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        dir.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Counts from 1, not 0.
    static std::vector<int16_t> Count(size_t n)
    {
        std::vector<int16_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = int16_t(i + 1);
        return v;
    }

    TempDir dir;
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, SourcesByKeyFallBackToSilence)
{
    struct Case {
        const char* name;
        int group;
        NameId key;
        int kind;
        bool real;      // an XAudio2 source rather than a silent one
        bool streaming; // loose files stream, pak entries in memory play as one buffer
    };
    const Case cases[] = {
        {"loose WAVE", eSoundGroup_Se, kLooseSe, eDecoderKind_Wave, true, true},
        {"WAVE from the pak", eSoundGroup_Se, kPakSe, eDecoderKind_Wave, true, false},
        {"loose Vorbis", eSoundGroup_Bgm, kMusicA, eDecoderKind_Vorbis, true, true},
        {"no such entry", eSoundGroup_Se, kMissing, eDecoderKind_Wave, false, false},
        {"a WAVE the decoder refuses", eSoundGroup_Se, kBrokenSe, eDecoderKind_Wave, false, false},
        {"a WAVE read as Vorbis", eSoundGroup_Bgm, kLooseSe, eDecoderKind_Vorbis, false, false},
        {"an unknown decoder kind", eSoundGroup_Se, kLooseSe, 9, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // CreateSource never gives null. On any failure it falls back to a silent NullAudioSource
        // that still carries the key and group asked for.
        std::unique_ptr<IAudioSource> s(manager->CreateSource(c.group, c.key, c.kind));
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(c.key, s->GetKey());
        EXPECT_EQ(c.group, s->GetGroup());
        auto* x = dynamic_cast<XAudio2Source*>(s.get());
        EXPECT_EQ(c.real, x != nullptr);
        if (x)
            EXPECT_EQ(c.streaming, x->IsStreaming());
        else
            EXPECT_NE(nullptr, dynamic_cast<NullAudioSource*>(s.get()));
    }
}

// A sound that is not in the archives is named as the data writes it, not by its id alone.
TEST_F(SoundManagerTest, AMissingSoundIsNamedAsWritten)
{
    // The manager's log goes to stdout, so it is captured to look for the quoted path.
    testing::internal::CaptureStdout();
    std::unique_ptr<IAudioSource> s(manager->CreateSource(eSoundGroup_Se, kMissing, eDecoderKind_Wave));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("\"assets.v1/sounds/se/missing\""), std::string::npos) << log;
}

TEST_F(SoundManagerTest, IdsCountUpAcrossMusicAndEffectsAndWrap)
{
    // The counter is shared: music from CreateSource and an effect from PlaySe, even a silent one,
    // take consecutive ids, and after 2147483647 the next id is 0.
    SoundManager::SetSourceCounter(2147483646u);
    std::unique_ptr<IAudioSource> a(manager->CreateSource(eSoundGroup_Bgm, kMusicA, eDecoderKind_Vorbis));
    int se = manager->PlaySe(kMissing, false);
    std::unique_ptr<IAudioSource> c(manager->CreateSource(eSoundGroup_Se, kLooseSe, eDecoderKind_Wave));
    EXPECT_EQ(2147483646, a->GetId());
    EXPECT_EQ(2147483647, se);
    EXPECT_EQ(0, c->GetId());
    // 0xFFFFFFFF gives 0x7FFFFFFF, the same value with its top bit cleared, so ids stay within the
    // non-negative int range.
    SoundManager::SetSourceCounter(0xFFFFFFFFu);
    std::unique_ptr<IAudioSource> d(manager->CreateSource(eSoundGroup_Se, kLooseSe, eDecoderKind_Wave));
    EXPECT_EQ(0x7FFFFFFF, d->GetId()) << "never negative";
}

TEST_F(SoundManagerTest, EffectsReuseStopAndCleanUp)
{
    // With true, an effect of the same key is restarted and keeps its id; with false, a new source
    // is added.
    int first = manager->PlaySe(kPakSe, true);
    ASSERT_EQ(1u, manager->GetSeList().size());
    EXPECT_EQ(first, manager->PlaySe(kPakSe, true)) << "restarted, same id";
    EXPECT_EQ(1u, manager->GetSeList().size());
    int second = manager->PlaySe(kPakSe, false);
    EXPECT_NE(first, second);
    int loose = manager->PlaySe(kLooseSe, false);
    int silent = manager->PlaySe(kMissing, false);
    EXPECT_EQ(4u, manager->GetSeList().size());

    // A silent effect is never playing: the next update drops it, the rest keep their order.
    manager->Update(0.016f);
    ASSERT_EQ(3u, manager->GetSeList().size());
    EXPECT_EQ(first, manager->GetSeList()[0]->GetId());
    EXPECT_EQ(loose, manager->GetSeList()[2]->GetId());
    (void)silent;

    // Removes by id; an unknown id such as 12345 changes nothing.
    manager->StopSe(second);
    EXPECT_EQ(2u, manager->GetSeList().size());
    manager->StopSe(12345);
    EXPECT_EQ(2u, manager->GetSeList().size());
    manager->PlaySe(kPakSe, false);
    // Removes every effect with this key, both the one just added and first.
    manager->StopSeByKey(kPakSe);
    ASSERT_EQ(1u, manager->GetSeList().size());
    EXPECT_EQ(loose, manager->GetSeList()[0]->GetId());
    // -1 stops all remaining effects.
    manager->StopSe(-1);
    EXPECT_TRUE(manager->GetSeList().empty());
}

TEST_F(SoundManagerTest, MusicSwitchesAndFades)
{
    // The first argument is the fade time, and the new piece starts at volume 1.
    manager->PlayBgm(1.0f, kMusicA, true);
    IAudioSource* a = manager->GetCurrentBgm();
    ASSERT_NE(nullptr, a);
    EXPECT_FLOAT_EQ(1.0f, a->GetVolume());
    manager->PlayBgm(1.0f, kMusicA, true);
    EXPECT_EQ(a, manager->GetCurrentBgm()) << "the same piece is not restarted";

    // A new piece: the old one fades out over the given time, then goes.
    manager->PlayBgm(2.0f, kMusicB, true);
    IAudioSource* b = manager->GetCurrentBgm();
    EXPECT_NE(a, b);
    EXPECT_EQ(a, manager->GetFadingBgm());
    struct Step {
        float dt, fadingVolume;
        bool fadingGone;
    };
    // With a 2 s fade from 1, the volume is 1 - t / 2: 0.5 s gives 0.75, 1.5 s gives 0.25 and 1.75
    // s gives 0.125. At 2 s it reaches 0 and the source goes.
    const Step steps[] = {{0.5f, 0.75f, false}, {1.0f, 0.25f, false}, {0.25f, 0.125f, false}, {0.25f, 0.0f, true}};
    for (const Step& s : steps) {
        manager->Update(s.dt);
        if (s.fadingGone) {
            EXPECT_EQ(nullptr, manager->GetFadingBgm());
        } else {
            ASSERT_EQ(a, manager->GetFadingBgm());
            EXPECT_FLOAT_EQ(s.fadingVolume, a->GetVolume());
        }
        EXPECT_FLOAT_EQ(1.0f, b->GetVolume());
    }

    // A third piece while one is fading: the fading one goes at once.
    manager->PlayBgm(1.0f, kMusicA, false);
    EXPECT_EQ(b, manager->GetFadingBgm());
    // With a piece already fading, starting B drops it at once, so the fading source is no longer
    // b.
    manager->PlayBgm(1.0f, kMusicB, false);
    EXPECT_NE(b, manager->GetFadingBgm());

    // A silenced current piece comes back to full volume over half a second.
    IAudioSource* current = manager->GetCurrentBgm();
    // Update(0) finds the silenced piece and fades it up at 2 per second: 0.25 s gives 0.5 and 0.5
    // s gives 1.
    current->SetVolume(0.0f);
    manager->Update(0.0f);
    EXPECT_EQ(eFadeMode_Up, current->GetFadeMode());
    manager->Update(0.25f);
    EXPECT_FLOAT_EQ(0.5f, current->GetVolume());
    manager->Update(0.25f);
    EXPECT_FLOAT_EQ(1.0f, current->GetVolume());

    manager->FadeOutBgm(0.0f);
    EXPECT_EQ(nullptr, manager->GetCurrentBgm()) << "a fade of 0 stops at once";
    EXPECT_EQ(nullptr, manager->GetFadingBgm());
}

TEST_F(SoundManagerTest, GroupVolumesFromSettings)
{
    struct Case {
        int32_t percent;
        float gain;
    };
    // gain = percent / 100, floored at 0; the smallest int32 also comes out as 0.
    const Case cases[] = {{20, 0.2f}, {40, 0.4f}, {0, 0.0f}, {100, 1.0f}, {-5, 0.0f}, {-2147483647 - 1, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.gain, VolumeFromPercent(c.percent)) << c.percent;

    // The global takes over the manager. StartSoundManager finds it there, returns it and applies
    // 20 and -40 (floored to 0) as group volumes.
    g_pSoundManager = manager.release();
    EXPECT_EQ(g_pSoundManager, StartSoundManager(20, -40));
    EXPECT_FLOAT_EQ(0.2f, g_pSoundManager->GetDevice()->GetGroupVolume(eSoundGroup_Bgm));
    EXPECT_FLOAT_EQ(0.0f, g_pSoundManager->GetDevice()->GetGroupVolume(eSoundGroup_Se));
    // Adds one effect to the list.
    PlayScreenshotSound();
    EXPECT_EQ(1u, g_pSoundManager->GetSeList().size());
    StopSoundManager();
    EXPECT_EQ(nullptr, g_pSoundManager);
}

TEST_F(SoundManagerTest, SilentDeviceStillAnswers)
{
    // Replaces the XAudio2 manager with one over the silent device.
    manager = std::make_unique<SoundManager>(new NullAudioDevice());
    // The silent device takes group volumes and reads them as 0.
    EXPECT_TRUE(manager->GetDevice()->SetGroupVolume(eSoundGroup_Se, 0.5f));
    EXPECT_EQ(0.0f, manager->GetDevice()->GetGroupVolume(eSoundGroup_Se));
    manager->SetGroupVolume(eSoundGroup_Se, 0.5f);
    // Effects on the silent device still get non-negative ids.
    int id = manager->PlaySe(kLooseSe, false);
    EXPECT_GE(id, 0);
    manager->PlayBgm(0.5f, kMusicA, true);
    IAudioSource* silent = manager->GetCurrentBgm();
    ASSERT_NE(nullptr, silent);
    EXPECT_NE(nullptr, dynamic_cast<NullAudioSource*>(silent));
    // The silent piece reports full volume even though nothing sounds.
    EXPECT_EQ(1.0f, silent->GetVolume());
    manager->Update(0.016f);
    // Silent music never fades to 0: it stays the fading piece until the next one replaces it.
    manager->FadeOutBgm(1.0f);
    // Two seconds into a one-second fade, the silent piece is still there.
    manager->Update(2.0f);
    EXPECT_EQ(silent, manager->GetFadingBgm());
    // The new piece drops the silent fading one, and fading B out makes a different source the
    // fading one.
    manager->PlayBgm(0.5f, kMusicB, true);
    manager->FadeOutBgm(1.0f);
    EXPECT_NE(silent, manager->GetFadingBgm());
    manager->StopSe(id);
}

TEST(SoundManagerStartTest, FallsBackToTheSilentDevice)
{
    // NoDevice mode makes CreateAudioDevice fall back to the silent device.
    XAudio2SetOutputMode(eXAudio2Output_NoDevice);
    std::unique_ptr<IAudioDevice> device(CreateAudioDevice());
    EXPECT_EQ(eAudioDeviceKind_Null, device->GetKind());
    XAudio2SetOutputMode(eXAudio2Output_Device);
}

// Every demo sound the build lays out, loose or packed, opens and decodes.
TEST(SoundManagerDemoSoundsTest, AllOpenAndDecode)
{
    std::string game = QM_GAME_DIR;
    // Gone however the test ends: a failed assertion must not leave its mounts to later tests.
    struct ArchivesGone {
        // Deleting the global in a destructor runs even when an ASSERT returns early.
        ~ArchivesGone() { delete g_pArchiveSystem; }
    } archivesGone;
    ArchiveSystem* archives = ArchiveSystem::GetInstance();
    archives->SetRoot(game + "/");
    archives->Mount(new FileSystemArchive("assets.v1/sounds"));
    ASSERT_NE(nullptr, archives->Mount(new ZEVArchive(game + "/data/bgm.pak")));
    ASSERT_NE(nullptr, archives->Mount(new ZEVArchive(game + "/data/se.pak")));
    std::vector<std::string> names;
    // Collects every name under the sounds prefix from all three mounts.
    ASSERT_TRUE(archives->FindNames(names, "assets.v1/sounds/*"));
    int music = 0, effects = 0, streamedEffects = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Names containing /bgm/ are decoded as Vorbis and must carry loop points; all others are
        // decoded as WAVE.
        bool isMusic = name.find("/bgm/") != std::string::npos;
        std::unique_ptr<IDecoder> d(CreateDecoder(isMusic ? eDecoderKind_Vorbis : eDecoderKind_Wave));
        ASSERT_TRUE(d->Open(archives->Open(HashName(name)), false));
        EXPECT_GT(d->GetLength(), 0.0);
        if (isMusic) {
            ++music;
            EXPECT_GT(d->GetLoopStart(), 0.0);
            EXPECT_GT(d->GetLoopEnd(), d->GetLoopStart());
        } else {
            ++effects;
            // Adds 1 for each effect that streams.
            streamedEffects += d->IsStreaming();
        }
    }
    // The screenshot effect must be among the entries that can be opened.
    std::unique_ptr<StreamIO> screenshot(archives->Open(HashName("assets.v1/sounds/se/screenshot")));
    EXPECT_NE(nullptr, screenshot);
    EXPECT_GE(music, 2);
    EXPECT_GE(effects, 5);
    // Both ways of playing an effect occur in the game: loose files stream, pak entries do not.
    EXPECT_GT(streamedEffects, 0);
    EXPECT_LT(streamedEffects, effects);
}

} // namespace
