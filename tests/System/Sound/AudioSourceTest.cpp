// XAudio2 device and sources over the mixer, pulled by the test: buffered and streamed play,
// loops, rewinds, stops, fades and the fall-backs to silence.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/XAudio2/XAudio2Output.h"
#include "SoundTestUtil.h"
#include "SoundWriter.h"
#include "Support/TempDir.h"
#include "System/Sound/Decoder.h"
#include "System/Sound/VorbisDecoder.h"
#include "System/Sound/WaveDecoder.h"
#include "System/Sound/XAudio2Device.h"

namespace {

using namespace std::chrono_literals;

// 1, 2, 3 ... (never 0, so gaps of silence can be told from the sound).
std::vector<int16_t> Count(size_t frames)
{
    // Values wrap after 30000, so the largest is 30000 and fits in int16_t; index 30000 gives 1
    // again.
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = int16_t(1 + i % 30000);
    return out;
}

// Drops every zero sample, so silence from a slow start, between loops or after the end does not
// count; sound built by Count never holds a zero, so nothing real is lost.
std::vector<int16_t> NonZero(const std::vector<int16_t>& v)
{
    std::vector<int16_t> out;
    for (int16_t s : v)
        if (s != 0)
            out.push_back(s);
    return out;
}

class AudioSourceSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In manual mode the engine is not driven on its own: mixing passes happen only when
        // XAudio2Render is called, by the pump or by PullLeft. The ASSERT ends the test if the
        // device cannot start.
        XAudio2SetOutputMode(eXAudio2Output_Manual);
        ASSERT_TRUE(device.Init());
    }
    void TearDown() override
    {
        // The pump is joined first so no thread renders from the engine after this point; device
        // mode is then restored for the tests that follow.
        StopPump();
        XAudio2SetOutputMode(eXAudio2Output_Device);
    }

    // Pulls passes on a thread of its own, like the audio device, while `pumping` is set;
    // keeps the left channel as 16-bit samples.
    void StartPump()
    {
        m_bQuit = false;
        m_Captured.clear();
        m_Pump = std::thread([this] {
            // 441 stereo frames, left and right interleaved, are 10 ms at 44100 Hz.
            std::vector<float> out(441 * 2);
            while (!m_bQuit) {
                // With pumping cleared the thread idles, and the voices' queued buffers are not
                // consumed, so a test can hold a stream at a known point.
                if (!pumping) {
                    std::this_thread::sleep_for(1ms);
                    continue;
                }
                XAudio2Render(device.GetEngine(), out.data(), 441);
                // The lock covers only the append, so Captured() can copy the samples while passes
                // go on.
                std::lock_guard lock(m_Lock);
                for (size_t i = 0; i < 441; ++i)
                    m_Captured.push_back(int16_t(std::lround(out[i * 2] * 32768.0f)));
                // Passes follow each other with only a 100 µs pause, so the pump plays sound much
                // faster than real time.
                std::this_thread::sleep_for(100us);
            }
        });
    }
    void StopPump()
    {
        m_bQuit = true;
        // Joining only a joinable thread lets TearDown call this again after a test has already
        // stopped the pump.
        if (m_Pump.joinable())
            m_Pump.join();
    }
    std::vector<int16_t> Captured()
    {
        // A copy is taken under the lock, since the pump may still be appending.
        std::lock_guard lock(m_Lock);
        return m_Captured;
    }
    static bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
    {
        // Polls every millisecond and gives false once the limit passes; tests wrap it in
        // ASSERT_TRUE, so a timeout ends them.
        auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    std::vector<int16_t> PullLeft(uint32_t frames)
    {
        // Renders one pass on the calling thread; tests that use it start no pump, so they know
        // exactly which frames were mixed.
        std::vector<float> out(size_t(frames) * 2);
        XAudio2Render(device.GetEngine(), out.data(), frames);
        std::vector<int16_t> left(frames);
        for (uint32_t i = 0; i < frames; ++i)
            left[i] = int16_t(std::lround(out[size_t(i) * 2] * 32768.0f));
        return left;
    }

    std::unique_ptr<XAudio2Source> Source(IDecoder* decoder, int group = eSoundGroup_Se)
    {
        // Id 7 and key 0x1234 are fixed, and a failed Create is recorded but the source is still
        // returned. The decoder, made with new by each test, is kept by the source once Create
        // succeeds.
        auto s = std::make_unique<XAudio2Source>(&device, 7, group, 0x1234);
        EXPECT_TRUE(s->Create(decoder));
        return s;
    }

    XAudio2Device device;
    // True by default so StartPump renders at once; only the rewind test clears it before
    // starting.
    std::atomic<bool> pumping{true};

private:
    std::thread m_Pump;
    std::atomic<bool> m_bQuit{false};
    std::mutex m_Lock;
    std::vector<int16_t> m_Captured;
};

TEST_F(AudioSourceSourceTest, DeviceGroupsAndVolumes)
{
    EXPECT_EQ(eAudioDeviceKind_XAudio2, device.GetKind());
    ASSERT_NE(nullptr, device.GetEngine());
    for (int g = 0; g < kSoundGroupCount; ++g) {
        ASSERT_NE(nullptr, device.GetSendList(g));
        // Each group sends to exactly one voice, its own group voice.
        EXPECT_EQ(1u, device.GetSendList(g)->SendCount);
        EXPECT_EQ(static_cast<IXAudio2Voice*>(device.GetGroupVoice(g)), device.GetSendList(g)->pSends[0].pOutputVoice);
        // Group g gets 0.25 × g, so group 0 is silent and group 1 plays at a quarter.
        EXPECT_TRUE(device.SetGroupVolume(g, 0.25f * g));
        EXPECT_FLOAT_EQ(0.25f * g, device.GetGroupVolume(g));
    }
    // A volume of 1e30 is refused and SetGroupVolume returns false.
    EXPECT_FALSE(device.SetGroupVolume(0, 1e30f));

    // A sound in group 1 at half volume, the group at 0.25.
    auto decoder = new WaveDecoder();
    ASSERT_TRUE(decoder->Open(MemoryStreamOf(MakeWave(std::vector<int16_t>(1000, 16384), 1, 44100, 16)), false));
    auto s = Source(decoder);
    // A decoder over a memory stream gives a buffered source; the file stream in StreamedWave
    // gives a streamed one.
    EXPECT_FALSE(s->IsStreaming());
    s->SetVolume(0.5f);
    s->Play(0);
    EXPECT_EQ(2048, PullLeft(10)[0]); // 16384 x 0.5 x 0.25
}

TEST_F(AudioSourceSourceTest, BufferedPlaysLoopsRewindsAndStops)
{
    std::vector<int16_t> data = Count(500);
    auto open = [&] {
        auto d = new WaveDecoder();
        EXPECT_TRUE(d->Open(MemoryStreamOf(MakeWave(data, 1, 44100, 16)), false));
        return d;
    };
    // Group volume 1 lets the captured samples equal the wave's own.
    device.SetGroupVolume(eSoundGroup_Se, 1.0f);

    auto once = Source(open());
    once->Play(0);
    EXPECT_TRUE(once->IsPlaying());
    std::vector<int16_t> out = PullLeft(600);
    EXPECT_EQ(data, std::vector<int16_t>(out.begin(), out.begin() + 500));
    // Frame 550 lies 50 frames past the sound's end, so it must be silent.
    EXPECT_EQ(0, out[550]);
    EXPECT_FALSE(once->IsPlaying());

    auto twice = Source(open());
    // One loop means two plays, 1000 frames in all: frame 510 is frame 10 of the second play, and
    // frame 1050 is past the end.
    twice->Play(1);
    out = PullLeft(1100);
    EXPECT_EQ(data[10], out[510]);
    EXPECT_EQ(0, out[1050]);

    // An endless sound restarted by Rewind plays once more, from its start.
    auto endless = Source(open());
    endless->Play(XAUDIO2_LOOP_INFINITE);
    // 1234 frames are nearly two and a half passes of the 500-frame sound.
    PullLeft(1234);
    EXPECT_TRUE(endless->IsPlaying());
    endless->Rewind();
    out = PullLeft(600);
    EXPECT_EQ(data, std::vector<int16_t>(out.begin(), out.begin() + 500));
    EXPECT_EQ(0, out[550]);
    EXPECT_FALSE(endless->IsPlaying());

    auto stopped = Source(open());
    stopped->Play(XAUDIO2_LOOP_INFINITE);
    PullLeft(100);
    stopped->Stop();
    // The very next pass after Stop is already silent.
    EXPECT_EQ(0, PullLeft(10)[0]);
}

TEST_F(AudioSourceSourceTest, FadeSteps)
{
    struct Case {
        float from, to, seconds;
        std::vector<float> steps, volumes;
        int modeAtStart;
    };
    // Each step is the seconds passed to UpdateFade, and each volume is the one expected after
    // that step. For example, 1 → 0 over 2 s moves 0.25 per 0.5 s step: 0.75, 0.5, 0.25, 0, and
    // the fifth step holds 0. Equal ends still start in Up mode and end after one step, and a
    // zero-second fade reaches its target on the first step.
    const Case cases[] = {
        {1.0f, 0.0f, 2.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}, eFadeMode_Down},
        {0.0f, 1.0f, 0.5f, {0.25f, 0.25f}, {0.5f, 1.0f}, eFadeMode_Up},
        {0.5f, 1.0f, 1.0f, {0.5f, 0.5f}, {0.75f, 1.0f}, eFadeMode_Up},
        {0.8f, 0.8f, 1.0f, {2.0f}, {0.8f}, eFadeMode_Up},
        {1.0f, 0.0f, 0.0f, {0.016f}, {0.0f}, eFadeMode_Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " in " << c.seconds);
        auto d = new WaveDecoder();
        ASSERT_TRUE(d->Open(MemoryStreamOf(MakeWave(Count(100), 1, 44100, 16)), false));
        auto s = Source(d);
        s->SetVolume(c.from);
        s->FadeTo(c.to, c.seconds);
        EXPECT_EQ(c.modeAtStart, s->GetFadeMode());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            s->UpdateFade(c.steps[i]);
            EXPECT_FLOAT_EQ(c.volumes[i], s->GetVolume()) << "step " << i;
        }
        // Every case ends with the fade finished.
        EXPECT_EQ(eFadeMode_None, s->GetFadeMode());
    }
}

TEST_F(AudioSourceSourceTest, CreateFailsWithoutTakingTheDecoder)
{
    // A WAVE without a "fmt " chunk leaves the format unset: no voice can be made for it.
    std::unique_ptr<WaveDecoder> d(new WaveDecoder());
    // A RIFF WAVE holding only a four-byte "data" chunk, which Open still accepts.
    std::vector<uint8_t> noFormat = {'R', 'I', 'F', 'F', 16, 0, 0, 0, 'W', 'A', 'V', 'E',
                                     'd', 'a', 't', 'a', 4,  0, 0, 0, 1,   2,   3,   4};
    ASSERT_TRUE(d->Open(MemoryStreamOf(noFormat), false));
    XAudio2Source s(&device, 1, 0, 0);
    EXPECT_FALSE(s.Create(d.get()));
    EXPECT_EQ(nullptr, s.GetVoice());
    // Everything still answers, silently.
    s.Play(0);
    s.Rewind();
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    // With no voice, the volume reads 0.
    EXPECT_EQ(0.0f, s.GetVolume());

    NullAudioDevice null;
    XAudio2Source other(&null, 2, 0, 0);
    EXPECT_FALSE(other.Create(d.get())) << "not an XAudio2 device";
}

TEST(AudioSourceDeviceStartTest, FailsWithoutAnOutputDevice)
{
    // This mode makes the engine fail to start; it is set back at once so the rest of the test and
    // later tests run as usual.
    XAudio2SetOutputMode(eXAudio2Output_NoDevice);
    XAudio2Device device;
    EXPECT_FALSE(device.Init());
    EXPECT_EQ(nullptr, device.GetEngine());
    EXPECT_EQ(nullptr, device.GetSendList(0));
    XAudio2SetOutputMode(eXAudio2Output_Device);

    NullAudioDevice null;
    EXPECT_TRUE(null.Init());
    // The id and key given to CreateSource come back unchanged from GetId and GetKey.
    std::unique_ptr<IAudioSource> s(null.CreateSource(5, 1, 99));
    EXPECT_TRUE(s->Create(CreateDecoder(eDecoderKind_Wave))); // kept and deleted by the source
    // A source of the null device accepts a decoder that was never opened, and it never plays.
    s->Play(0);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(5, s->GetId());
    EXPECT_EQ(99u, s->GetKey());
}

class AudioSourceTest : public AudioSourceSourceTest {
protected:
    std::unique_ptr<XAudio2Source> StreamedWave(const std::vector<int16_t>& data, int channels = 1)
    {
        // Writing the wave to a file and reading it through a file stream makes the source stream
        // it (checked below) instead of buffering it; it goes to the Bgm group.
        std::vector<uint8_t> bytes = MakeWave(data, channels, 44100, 16);
        dir.WriteFile("s.wav", std::string(bytes.begin(), bytes.end()));
        auto d = new WaveDecoder();
        EXPECT_TRUE(d->Open(FileStreamOf(dir.File("s.wav")), false));
        auto s = Source(d, eSoundGroup_Bgm);
        EXPECT_TRUE(s->IsStreaming());
        return s;
    }
    TempDir dir;
};

TEST_F(AudioSourceTest, LoopCountsPlayToTheEnd)
{
    // 2.5 ring buffers of data.
    std::vector<int16_t> data = Count(10240);
    struct Case {
        int loops;
        int plays;
    };
    // Loop count 0 plays once and 2 plays three times. The 10240 mono 16-bit frames are 20480
    // bytes, 2.5 buffers of 8192.
    for (Case c : {Case{0, 1}, Case{2, 3}}) {
        SCOPED_TRACE(c.loops);
        auto s = StreamedWave(data);
        StartPump();
        s->Play(c.loops);
        ASSERT_TRUE(WaitFor([&] { return !s->IsPlaying(); }));
        StopPump();
        std::vector<int16_t> expected;
        for (int i = 0; i < c.plays; ++i)
            expected.insert(expected.end(), data.begin(), data.end());
        // Silence before the first pass and between passes is dropped, so only the order of the
        // samples is checked.
        EXPECT_EQ(expected, NonZero(Captured()));
        // The voice outlives the stream: its volume can still be read and set.
        s->SetVolume(0.3f);
        EXPECT_FLOAT_EQ(0.3f, s->GetVolume());
        // A finished stream is not started again.
        s->Play(0);
        EXPECT_FALSE(s->IsPlaying());
    }
}

TEST_F(AudioSourceTest, FramesThatDoNotDivideTheRingBufferStayWhole)
{
    // Three channels of 16 bits: six-byte frames, and 8192 is no multiple of six. The left
    // channel counts; the others hold a value the left one never has.
    const size_t frames = 5000;
    std::vector<int16_t> data(frames * 3, -7);
    std::vector<int16_t> left = Count(frames);
    for (size_t i = 0; i < frames; ++i)
        data[i * 3] = left[i];
    // 8192 bytes hold 1365 whole six-byte frames with 2 bytes over; a frame split across buffers
    // would shift the channels, and the left samples would no longer match Count.
    auto s = StreamedWave(data, 3);
    StartPump();
    s->Play(0);
    ASSERT_TRUE(WaitFor([&] { return !s->IsPlaying(); }));
    StopPump();
    EXPECT_EQ(left, NonZero(Captured()));
}

TEST_F(AudioSourceTest, EndlessUntilStopped)
{
    auto s = StreamedWave(Count(3000));
    StartPump();
    s->Play(XAUDIO2_LOOP_INFINITE);
    // Counted in sound, not in passes: a slow start fills the first passes with silence.
    ASSERT_TRUE(WaitFor([&] { return NonZero(Captured()).size() > 3000 * 3; }));
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    ASSERT_TRUE(WaitFor([&] { return !s->IsPlaying(); }));
    StopPump();
    std::vector<int16_t> got = NonZero(Captured());
    ASSERT_GT(got.size(), 3000u * 3);
    // Every 101st sample of the first three plays is checked; the sound repeats every 3000
    // samples, so sample i must be 1 + i % 3000.
    for (size_t i = 0; i < 3000 * 3; i += 101)
        ASSERT_EQ(int16_t(1 + i % 3000), got[i]) << i;
}

TEST_F(AudioSourceTest, RewindDuringTheLastWaitStartsTheLoopsAgain)
{
    // 2000 mono frames are 4000 bytes, less than one 8192-byte buffer, so the whole sound is a
    // single buffer, which is also the last.
    std::vector<int16_t> data = Count(2000);
    auto s = StreamedWave(data);
    // Without passes the queued buffer is never consumed, so the stream stays in its last wait.
    pumping = false;
    StartPump();
    s->Play(0);
    // The thread has queued its one (last) buffer and waits for the stream to end.
    XAUDIO2_VOICE_STATE state{};
    ASSERT_TRUE(WaitFor([&] {
        s->GetVoice()->GetState(&state);
        return state.BuffersQueued == 1;
    }));
    std::this_thread::sleep_for(20ms);
    // The rewind queues the sound once more behind the buffer still queued, giving two.
    s->Rewind();
    ASSERT_TRUE(WaitFor([&] {
        s->GetVoice()->GetState(&state);
        return state.BuffersQueued == 2;
    }));
    pumping = true;
    ASSERT_TRUE(WaitFor([&] { return !s->IsPlaying(); }));
    // The pass that ended the stream may still be on its way into the capture.
    StopPump();
    std::vector<int16_t> expected = data;
    expected.insert(expected.end(), data.begin(), data.end());
    // Both copies play in full, back to back.
    EXPECT_EQ(expected, NonZero(Captured()));
}

TEST_F(AudioSourceTest, RewindNeverOverwritesTheBufferStillPlaying)
{
    // Enough data to fill the ring: every ring buffer holds 4096 frames of this mono sound.
    std::vector<int16_t> data = Count(40000);
    // 40000 frames fill all seven buffers of 4096 frames (28672) and leave more to stream.
    auto s = StreamedWave(data);
    // No pump: the test pulls each pass itself, so it knows what the mixer has played.
    s->Play(0);
    XAUDIO2_VOICE_STATE state{};
    auto queued = [&] {
        s->GetVoice()->GetState(&state);
        return state.BuffersQueued;
    };
    // Seven queued buffers mean the ring is full before any pass.
    ASSERT_TRUE(WaitFor([&] { return queued() == 7; }));
    // This pass starts the first buffer.
    std::vector<int16_t> captured = PullLeft(441);
    // The first buffer is playing; a rewind keeps it and queues the data again behind it.
    s->Rewind();
    // Gives the streaming thread time to act on the rewind.
    std::this_thread::sleep_for(20ms);
    auto more = [&] {
        std::vector<int16_t> pass = PullLeft(441);
        captured.insert(captured.end(), pass.begin(), pass.end());
    };
    more(); // the pass that drops the flushed buffers
    // The thread refills the ring from the start of the data.
    ASSERT_TRUE(WaitFor([&] { return queued() == 7; }));
    ASSERT_TRUE(WaitFor([&] {
        // Passes are pulled inside the wait, one per check, until the source stops.
        more();
        return !s->IsPlaying();
    }));
    // The buffer that was playing finishes all its 4096 frames, then the whole sound follows:
    // 44096 non-zero samples.
    std::vector<int16_t> expected(data.begin(), data.begin() + 4096);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(expected, NonZero(captured));
}

TEST_F(AudioSourceTest, VorbisLoopsAtLoopStartToTheSample)
{
    // 11025 is 0.25 × 44100.
    const size_t frames = 30000, loopFrame = 11025; // LOOP_START = 0.25 s
    std::vector<uint8_t> ogg = MakeVorbis(Tune(frames, 1, 44100), 1, 44100, 0.3f, {"LOOP_START=0.25"});
    // A reference decode gives the exact samples the source will play; Vorbis is lossy, so they
    // differ from the tune itself.
    VorbisDecoder reference;
    ASSERT_TRUE(reference.Open(MemoryStreamOf(ogg, "m.ogg"), false));
    std::vector<int16_t> once(frames);
    uint32_t got = 0;
    size_t at = 0;
    std::vector<int16_t> buffer(4096);
    for (bool end = false; !end;) {
        // 8192 bytes are 4096 mono samples; got counts bytes, so got / 2 frames are copied. Read
        // returns true at the end of the stream.
        end = reference.Read(buffer.data(), 8192, got);
        std::copy(buffer.begin(), buffer.begin() + got / 2, once.begin() + at);
        at += got / 2;
    }
    ASSERT_EQ(frames, at);

    auto d = new VorbisDecoder();
    ASSERT_TRUE(d->Open(MemoryStreamOf(ogg, "m.ogg"), false));
    auto s = Source(d, eSoundGroup_Bgm);
    StartPump();
    // Two loops play the whole sound once, then twice more from frame 11025 to the end.
    s->Play(2);
    ASSERT_TRUE(WaitFor([&] { return !s->IsPlaying(); }));
    StopPump();
    std::vector<int16_t> expected = once;
    for (int pass = 0; pass < 2; ++pass)
        expected.insert(expected.end(), once.begin() + loopFrame, once.end());
    // NonZero is applied to both sides, since the decoded tune may hold zeros of its own that the
    // capture cannot tell from silence.
    EXPECT_EQ(NonZero(expected), NonZero(Captured()));
}

TEST_F(AudioSourceTest, ReleaseWhilePlayingStopsTheThread)
{
    std::vector<std::unique_ptr<XAudio2Source>> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back(StreamedWave(Count(20000)));
    StartPump();
    for (auto& s : sources)
        s->Play(XAUDIO2_LOOP_INFINITE);
    // Waits until more than 5000 samples were captured, so the sources are well under way.
    ASSERT_TRUE(WaitFor([&] { return Captured().size() > 5000; }));
    // Destroying one playing source and releasing another must each stop only that source, while
    // the other two play on.
    sources[1].reset();
    sources[2]->Release();
    EXPECT_FALSE(sources[2]->IsPlaying());
    EXPECT_TRUE(sources[0]->IsPlaying());
    EXPECT_TRUE(sources[3]->IsPlaying());
    // The remaining sources are destroyed while still playing, before TearDown stops the pump.
    sources.clear();
}

} // namespace
