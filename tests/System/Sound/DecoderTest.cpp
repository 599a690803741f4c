// WAVE and Ogg Vorbis decoders on files made here, by sox and by oggenc.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SoundTestUtil.h"
#include "SoundWriter.h"
#include "Support/TempDir.h"
#include "System/Sound/Decoder.h"
#include "System/Sound/VorbisDecoder.h"
#include "System/Sound/WaveDecoder.h"

namespace {

// Little-endian chunk builder for hand-made WAVE files.
struct Bytes {
    // Bytes are appended in call order, and riff() copies them after a RIFF/WAVE header, so chunks
    // are built first and the header size is worked out once at the end.
    std::vector<uint8_t> b;
    // Copies exactly four characters and no terminator, so every tag needs four characters; "fmt "
    // keeps its trailing space for that reason.
    Bytes& tag(const char* t)
    {
        b.insert(b.end(), t, t + 4);
        return *this;
    }
    // Lowest byte first: 0x11223344 is appended as 44 33 22 11, the order WAVE headers use.
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& raw(size_t n, uint8_t v = 0x55)
    {
        b.insert(b.end(), n, v);
        return *this;
    }
    // Builds a 24-byte PCM "fmt " chunk (8 header bytes plus a 16-byte body, format tag 1). For
    // the defaults, block align is 1 × 16 / 8 = 2 and the byte rate is 22050 × 2 = 44100.
    Bytes& fmt16(uint16_t channels = 1, uint32_t rate = 22050, uint16_t bits = 16)
    {
        uint16_t align = uint16_t(channels * bits / 8);
        return tag("fmt ").u32(16).u16(1).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
    }
    // RIFF header in front, its size counted from the rest (+ adjust).
    std::vector<uint8_t> riff(int adjust = 0) const
    {
        Bytes r;
        // The RIFF size counts "WAVE" plus the body, hence the +4. In the canonical case the body
        // is 24 fmt + 8 data header + 8 data = 40 bytes, so the size is 44 and the file is 48
        // bytes; adjust ±1 makes the size disagree with the file length.
        r.tag("RIFF").u32(uint32_t(int(b.size()) + 4 + adjust)).tag("WAVE");
        r.b.insert(r.b.end(), b.begin(), b.end());
        return r.b;
    }
};

// The decoder is returned whether or not Open succeeded, and the result goes out through opened.
std::unique_ptr<WaveDecoder> OpenWave(const std::vector<uint8_t>& bytes, bool* opened, bool loop = false)
{
    auto d = std::make_unique<WaveDecoder>();
    *opened = d->Open(MemoryStreamOf(bytes), loop);
    return d;
}

TEST(DecoderTest, MalformedHeaders)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool opens;
        uint32_t dataSize;
        uint32_t dataOffset;
        bool hasFormat;
    };
    // dataOffset counts from the start of the file: 12 RIFF bytes, 24 fmt bytes, then 8 per chunk
    // header. LIST case: 12 + 24 + 8 + 6 + 8 = 58. Odd junk chunk: 12 + 24 + 8 + 3 + 8 = 55, so no
    // pad byte is expected. 18-byte fmt: 12 + 8 + 18 + 8 = 46, with no format taken. Two data
    // chunks: 12 + 24 + 8 + 2 + 8 = 54. A case that opens with size 0 and offset 0 has no usable
    // data chunk.
    const std::vector<Case> cases = {
        {"canonical", Bytes().fmt16().tag("data").u32(8).raw(8).riff(), true, 8, 44, true},
        {"RIFF size one too big", Bytes().fmt16().tag("data").u32(8).raw(8).riff(1), false, 0, 0, false},
        {"RIFF size one too small", Bytes().fmt16().tag("data").u32(8).raw(8).riff(-1), false, 0, 0, false},
        {"not RIFF",
         [] {
             auto f = Bytes().fmt16().riff();
             // Byte 0 is the 'R' of the RIFF tag.
             f[0] = 'X';
             return f;
         }(),
         false, 0, 0, false},
        {"not WAVE",
         [] {
             auto f = Bytes().fmt16().riff();
             // Byte 8 is the first letter of the WAVE tag, just after the 4-byte RIFF size.
             f[8] = 'A';
             return f;
         }(),
         false, 0, 0, false},
        {"shorter than the RIFF header", {'R', 'I', 'F', 'F', 0, 0}, false, 0, 0, false},
        {"empty", {}, false, 0, 0, false},
        {"LIST before data is skipped", Bytes().fmt16().tag("LIST").u32(6).raw(6).tag("data").u32(4).raw(4).riff(),
         true, 4, 58, true},
        {"odd chunk has no padding byte", Bytes().fmt16().tag("junk").u32(3).raw(3).tag("data").u32(2).raw(2).riff(),
         true, 2, 55, true},
        {"fmt of 18 bytes is skipped", Bytes().tag("fmt ").u32(18).raw(18).tag("data").u32(2).raw(2).riff(), true, 2,
         46, false},
        {"no data chunk", Bytes().fmt16().riff(), true, 0, 0, true},
        {"data larger than the file", Bytes().fmt16().tag("data").u32(9).raw(8).riff(), true, 0, 0, true},
        {"data size near 4 GiB", Bytes().fmt16().tag("data").u32(0xFFFFFFF9u).raw(8).riff(), true, 0, 0, true},
        {"chunk past the end before data", Bytes().fmt16().tag("LIST").u32(100).tag("data").u32(2).raw(2).riff(), true,
         0, 0, true},
        {"fmt larger than the file", Bytes().tag("fmt ").u32(16).raw(10).riff(), true, 0, 0, false},
        {"trailing bytes after data", Bytes().fmt16().tag("data").u32(2).raw(2).raw(5).riff(), true, 2, 44, true},
        {"a later data chunk wins", Bytes().fmt16().tag("data").u32(2).raw(2).tag("data").u32(4).raw(4).riff(), true, 4,
         54, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool opened = false;
        auto d = OpenWave(c.file, &opened);
        EXPECT_EQ(c.opens, opened);
        // A refused file has no data to check, so only the open result matters.
        if (!opened)
            continue;
        EXPECT_EQ(c.dataSize, d->GetDataSize());
        EXPECT_EQ(c.dataOffset, d->GetDataOffset());
        // nChannels stays 0 when no 16-byte fmt chunk was taken, which is how a missing format
        // shows.
        EXPECT_EQ(c.hasFormat, d->GetFormat().nChannels != 0);
        // Reading never goes past what is there.
        std::vector<uint8_t> buffer(8192);
        // Starts at 99 so that a case with no data shows Read writing 0 rather than leaving the
        // value alone.
        uint32_t got = 99;
        // 8192 bytes exceed every case's data, so this one read reaches the end and returns true.
        EXPECT_TRUE(d->Read(buffer.data(), 8192, got));
        EXPECT_EQ(c.dataSize, got);
        if (c.dataSize) {
            // raw() fills with 0x55 by default, so the first byte read came from a data chunk and
            // not from a header.
            EXPECT_EQ(0x55, buffer[0]);
        }
        const void* data = nullptr;
        uint32_t size = 0;
        // Over a memory stream the decoder hands out its data directly, even when that data is
        // empty.
        ASSERT_TRUE(d->GetData(data, size));
        EXPECT_EQ(c.dataSize, size);
        EXPECT_GE(double(d->GetLength()), 0.0);
    }
}

TEST(DecoderTest, ReadsSeeksAndLoops)
{
    // 1 s of 16-bit mono at 22050 Hz: 44100 bytes.
    std::vector<int16_t> ramp = Ramp(22050, 1);
    // 22050 samples × 2 bytes give 44100 bytes of data, one second at 22050 Hz.
    std::vector<uint8_t> file = MakeWave(ramp, 1, 22050, 16);
    bool opened = false;
    auto d = OpenWave(file, &opened);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(d->IsStreaming());
    EXPECT_DOUBLE_EQ(1.0, d->GetLength());
    std::vector<int16_t> out(4096);
    uint32_t got = 0;
    std::vector<int16_t> all;
    bool end = false;
    int reads = 0;
    while (!end) {
        // Read returns true on the call that reaches the end of the data, and that call still
        // reports the bytes it delivered.
        end = d->Read(out.data(), 8192, got);
        // got is in bytes, two per 16-bit sample.
        all.insert(all.end(), out.begin(), out.begin() + got / 2);
        ++reads;
    }
    EXPECT_EQ(6, reads); // 5 x 8192 + 3140
    EXPECT_EQ(ramp, all);
    EXPECT_DOUBLE_EQ(1.0, double(d->Tell()));

    struct SeekCase {
        double seconds;
        int16_t firstSample;
        double tell;
    };
    // Each case holds a seek target, the first sample expected after it and the expected Tell. 0.5
    // s is sample 11025; 2.0 clamps to the 1.0 s end and -1.0 clamps to 0.
    const SeekCase seeks[] = {{0.0, 0, 0.0}, {0.5, 11025, 0.5}, {2.0, 0, 1.0}, {-1.0, 0, 0.0}};
    for (const SeekCase& s : seeks) {
        SCOPED_TRACE(s.seconds);
        d->Seek(s.seconds);
        EXPECT_DOUBLE_EQ(s.tell, double(d->Tell()));
        // Reads two bytes, which is one mono sample.
        bool atEnd = d->Read(out.data(), 2, got);
        if (s.seconds >= 1.0) {
            EXPECT_TRUE(atEnd) << "clamped to the end of the data";
            EXPECT_EQ(0u, got);
        } else {
            EXPECT_EQ(2u, got);
            EXPECT_EQ(s.firstSample, out[0]);
        }
    }

    // With the loop flag the read that ends the data goes back to the start.
    auto looped = OpenWave(file, &opened, true);
    // Five 8192-byte reads cover 40960 of the 44100 bytes without reaching the end.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(looped->Read(out.data(), 8192, got));
    // The sixth read gets the last 3140 bytes and reports the end, while the loop flag sends the
    // position back to the start.
    EXPECT_TRUE(looped->Read(out.data(), 8192, got));
    EXPECT_EQ(3140u, got);
    // Four bytes are the first two ramp samples, read after the rewind.
    EXPECT_FALSE(looped->Read(out.data(), 4, got));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(1, out[1]);
}

TEST(DecoderTest, FileStreamsStreamAndMemoryStreamsDoNot)
{
    TempDir dir;
    // 100 frames of stereo 16-bit give 100 × 2 × 2 = 400 data bytes.
    std::vector<uint8_t> file = MakeWave(Ramp(100, 2), 2, 44100, 16);
    std::string bytes(file.begin(), file.end());
    dir.WriteFile("a.wav", bytes);
    WaveDecoder streamed;
    ASSERT_TRUE(streamed.Open(FileStreamOf(dir.File("a.wav")), false));
    EXPECT_TRUE(streamed.IsStreaming());
    const void* data = nullptr;
    uint32_t size = 0;
    // A streaming decoder has no whole buffer to hand out, so GetData fails.
    EXPECT_FALSE(streamed.GetData(data, size));
    EXPECT_EQ(2u, streamed.GetFormat().nChannels);
    EXPECT_EQ(400u, streamed.GetDataSize());

    // A file that shrinks after opening ends the data instead of reading on.
    dir.WriteFile("a.wav", bytes.substr(0, 60));
    std::vector<uint8_t> out(8192);
    uint32_t got = 0;
    // Reaching the shortened end counts as the end of the data, and got stays within the 400 bytes
    // the header announced.
    EXPECT_TRUE(streamed.Read(out.data(), 8192, got));
    EXPECT_LE(got, 400u);
}

TEST(DecoderTest, KindsAndTheStreamCallbacks)
{
    std::unique_ptr<IDecoder> wave(CreateDecoder(eDecoderKind_Wave));
    std::unique_ptr<IDecoder> vorbis(CreateDecoder(eDecoderKind_Vorbis));
    EXPECT_NE(nullptr, dynamic_cast<WaveDecoder*>(wave.get()));
    EXPECT_NE(nullptr, dynamic_cast<VorbisDecoder*>(vorbis.get()));
    // Only the two known kinds give a decoder; 0 and 3 give null.
    EXPECT_EQ(nullptr, CreateDecoder(0));
    EXPECT_EQ(nullptr, CreateDecoder(3));

    // Ten bytes, each 7.
    std::unique_ptr<MemoryStreamIO> s(MemoryStreamOf(std::vector<uint8_t>(10, 7)));
    char buffer[16];
    struct ReadCase {
        uint32_t at;
        size_t size, count, expected;
    };
    // Like fread, the callback counts whole items of size bytes. 4 × 2 from 0 gives 2, and 4 × 3
    // from 0 also gives 2 because only two fit in 10 bytes. From 8 only 2 bytes are left, so one
    // 4-byte item gives 0 while five 1-byte items give 2. Size 0, or a read at the end, gives 0.
    const ReadCase reads[] = {{0, 4, 2, 2}, {0, 4, 3, 2}, {8, 4, 1, 0}, {8, 1, 5, 2}, {0, 0, 5, 0}, {10, 1, 1, 0}};
    for (const ReadCase& r : reads) {
        s->Seek(r.at);
        EXPECT_EQ(r.expected, StreamReadCallback(buffer, r.size, r.count, s.get())) << r.at << " " << r.size;
    }
    struct SeekCase {
        ogg_int64_t offset;
        int whence, result;
        long tell;
    };
    s->Seek(5);
    // The position is 5 before the first case. SEEK_CUR +2 from 3 gives 5, then -1 gives 4, and
    // SEEK_END -4 from 10 gives 6. 0x100000002 lands at 2, its low 32 bits. An unknown whence of 7
    // returns -1 and leaves the position at 2.
    const SeekCase seeks[] = {{3, SEEK_SET, 0, 3},  {2, SEEK_CUR, 0, 5},  {-1, SEEK_CUR, 0, 4},
                              {-4, SEEK_END, 0, 6}, {0, SEEK_END, 0, 10}, {0x100000002LL, SEEK_SET, 0, 2},
                              {0, 7, -1, 2}};
    for (const SeekCase& c : seeks) {
        EXPECT_EQ(c.result, StreamSeekCallback(s.get(), c.offset, c.whence));
        EXPECT_EQ(c.tell, StreamTellCallback(s.get()));
    }
    EXPECT_EQ(0, StreamCloseCallback(s.get()));
}

// ---------------------------------------------------------------------------------------------
// Ogg Vorbis

std::vector<int16_t> DecodeAll(IDecoder& d, size_t limitFrames = 1u << 24)
{
    std::vector<int16_t> all;
    std::vector<int16_t> buffer(4096);
    uint32_t got = 0;
    bool end = false;
    // The limit is in frames, so it is multiplied by the channel count. It is checked before each
    // read, so the result can pass it by up to one 4096-sample buffer.
    while (!end && all.size() < limitFrames * d.GetFormat().nChannels) {
        // 8192 bytes fill the 4096-element int16 buffer exactly.
        end = d.Read(buffer.data(), 8192, got);
        all.insert(all.end(), buffer.begin(), buffer.begin() + got / 2);
    }
    return all;
}

std::unique_ptr<VorbisDecoder> OpenVorbis(const std::vector<uint8_t>& file, bool loop, bool* opened)
{
    auto d = std::make_unique<VorbisDecoder>();
    *opened = d->Open(MemoryStreamOf(file, "test.ogg"), loop);
    return d;
}

TEST(DecoderTest, LoopPointsFromComments)
{
    std::vector<int16_t> tune = Tune(44100, 2, 44100);
    struct Case {
        std::vector<std::string> comments;
        double start, end;
    };
    // -1.0 stands for a loop point that was not found or not read. Only the upper-case tag names
    // count. LOOP_START==3 is still read as 3, while 1=2, abc and a tag with no '=' give -1. A bad
    // LOOP_START does not stop LOOP_END from being read.
    const Case cases[] = {
        {{"LOOP_START=12.5", "LOOP_END=60"}, 12.5, 60.0},
        {{}, -1.0, -1.0},
        {{"LOOP_START==3"}, 3.0, -1.0},
        {{"loop_start=2", "Loop_End=3"}, -1.0, -1.0},
        {{"LOOP_START=1=2"}, -1.0, -1.0},
        {{"LOOP_START=abc", "LOOP_END=0.25"}, -1.0, 0.25},
        {{"LOOP_START"}, -1.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comments.empty() ? "none" : c.comments[0]);
        bool opened = false;
        auto d = OpenVorbis(MakeVorbis(tune, 2, 44100, 0.1f, c.comments), false, &opened);
        ASSERT_TRUE(opened);
        EXPECT_EQ(c.start, d->GetLoopStart());
        EXPECT_EQ(c.end, d->GetLoopEnd());
        // Block align is 2 channels × 2 bytes = 4, and the byte rate is 44100 × 4 = 176400.
        const WAVEFORMATEX& f = d->GetFormat();
        EXPECT_EQ(WAVE_FORMAT_PCM, f.wFormatTag);
        EXPECT_EQ(2, f.nChannels);
        EXPECT_EQ(44100u, f.nSamplesPerSec);
        EXPECT_EQ(16, f.wBitsPerSample);
        EXPECT_EQ(4, f.nBlockAlign);
        EXPECT_EQ(176400u, f.nAvgBytesPerSec);
        EXPECT_TRUE(d->IsStreaming());
    }
}

TEST(DecoderTest, ReadSizesAndEnd)
{
    std::vector<int16_t> tune = Tune(30000, 1, 22050);
    bool opened = false;
    auto d = OpenVorbis(MakeVorbis(tune, 1, 22050, 0.2f, {}), false, &opened);
    ASSERT_TRUE(opened);
    // 30000 frames at 22050 Hz last about 1.3605 s.
    EXPECT_NEAR(30000.0 / 22050.0, d->GetLength(), 1e-9);
    std::vector<uint8_t> buffer(8192);
    uint32_t got = 1;
    // 4095 bytes is less than the 4096 bytes that each read before the end delivers at least, so
    // nothing is decoded and the end is not reported.
    EXPECT_FALSE(d->Read(buffer.data(), 4095, got)) << "too small a buffer reads nothing";
    EXPECT_EQ(0u, got);
    size_t total = 0;
    bool end = false;
    while (!end) {
        end = d->Read(buffer.data(), 8192, got);
        if (!end) {
            // Reads before the end deliver between 4096 bytes and the 8192 asked for; only the
            // last read may be shorter.
            EXPECT_GE(got, 4096u);
            EXPECT_LE(got, 8192u);
        }
        total += got;
    }
    // 30000 mono 16-bit samples make 60000 bytes, so decoding yields exactly the encoded length.
    EXPECT_EQ(60000u, total);
    const void* data = nullptr;
    uint32_t size = 0;
    // The Vorbis decoder streams, so there is no whole buffer to hand out.
    EXPECT_FALSE(d->GetData(data, size));
    d->Seek(0.5);
    EXPECT_NEAR(0.5, double(d->Tell()), 1e-3);
}

TEST(DecoderTest, LoopsAtLoopStartExactToTheSample)
{
    const int rate = 44100;
    const size_t frames = 88200;
    const size_t loopFrame = 33075; // 0.75 s
    // LOOP_END=2 is 88200 frames, the whole piece, so the loop runs from 0.75 s to the end.
    std::vector<uint8_t> file = MakeVorbis(Tune(frames, 2, rate), 2, rate, 0.3f, {"LOOP_START=0.75", "LOOP_END=2"});
    bool opened = false;
    auto plain = OpenVorbis(file, false, &opened);
    ASSERT_TRUE(opened);
    std::vector<int16_t> once = DecodeAll(*plain);
    ASSERT_EQ(frames * 2, once.size());

    auto looped = OpenVorbis(file, true, &opened);
    ASSERT_TRUE(opened);
    // Three pieces' worth of frames covers the first pass, one loop and the start of another.
    std::vector<int16_t> run = DecodeAll(*looped, frames * 3);
    // One pass is frames × 2 samples in stereo, so this asks for at least two passes' worth.
    ASSERT_GE(run.size(), frames * 2 * 2);
    // First pass: the whole piece; then from the loop start on, sample for sample.
    EXPECT_TRUE(std::equal(once.begin(), once.end(), run.begin()));
    size_t mismatches = 0;
    // (88200 - 33075) × 2 = 110250 samples run from the loop start to the end.
    for (size_t i = 0; i < (frames - loopFrame) * 2; ++i)
        mismatches += run[frames * 2 + i] != once[loopFrame * 2 + i];
    EXPECT_EQ(0u, mismatches);
    // And again after the second end.
    size_t second = frames * 2 + (frames - loopFrame) * 2;
    for (size_t i = 0; i < 1000 && second + i < run.size(); ++i)
        ASSERT_EQ(once[loopFrame * 2 + i], run[second + i]) << i;
}

TEST(DecoderTest, LoopStartOutsideTheDataLoopsFromZero)
{
    std::vector<int16_t> tune = Tune(22050, 1, 22050);
    // 1 equals the 1 s length, 5 is past it and -2 is before the start; all three should rewind to
    // 0.
    for (const char* comment : {"LOOP_START=1", "LOOP_START=5", "LOOP_START=-2"}) {
        SCOPED_TRACE(comment);
        bool opened = false;
        // The same tune with no loop comment, decoded once as the reference.
        auto once = OpenVorbis(MakeVorbis(tune, 1, 22050, 0.2f, {}), false, &opened);
        std::vector<int16_t> reference = DecodeAll(*once);
        auto d = OpenVorbis(MakeVorbis(tune, 1, 22050, 0.2f, {comment}), true, &opened);
        ASSERT_TRUE(opened);
        std::vector<int16_t> run = DecodeAll(*d, 22050 * 3);
        ASSERT_GE(run.size(), 22050u * 2);
        // The tune is mono, so index 22050 is the first sample after one full pass, and it must
        // match the start of the piece.
        EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + 2000, run.begin() + 22050));
    }
}

TEST(DecoderTest, RejectsWhatIsNotVorbis)
{
    std::vector<uint8_t> good = MakeVorbis(Tune(20000, 1, 22050), 1, 22050, 0.2f, {});
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int opens; // -1: vorbisfile may take it or not
    };
    std::vector<uint8_t> garbage(5000, 0x42);
    std::vector<uint8_t> wave = MakeWave(Ramp(100, 1), 1, 22050, 16);
    // 200 bytes hold only the start of the file.
    std::vector<uint8_t> headOnly(good.begin(), good.begin() + 200);
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> damaged = good;
    // XOR with 0xA5 changes each of these 400 bytes, starting a third of the way into the file.
    for (size_t i = good.size() / 3; i < good.size() / 3 + 400; ++i)
        damaged[i] ^= 0xA5;
    const Case cases[] = {
        {"garbage", garbage, 0},  {"a WAVE file", wave, 0},
        {"empty", {}, 0},         {"only the first page", headOnly, 0},
        {"cut in half", cut, -1}, {"damaged middle", damaged, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool opened = false;
        // Looping is on, so a decoder that does open must either end or loop within DecodeAll's
        // frame limit.
        auto d = OpenVorbis(c.file, true, &opened);
        if (c.opens >= 0) {
            EXPECT_EQ(c.opens == 1, opened);
        }
        // Whatever happened, reading ends or loops without hanging or crashing.
        std::vector<int16_t> run = DecodeAll(*d, 40000);
        // DecodeAll stops at 40000 frames but may pass that by one 4096-sample buffer.
        EXPECT_LE(run.size(), 40000u + 4096u);
    }
}

// Closing frees the stream the decoder reads through; every call after it must find nothing
// to read rather than the freed stream, and the decoder opens again as new.
TEST(DecoderTest, ClosedDecoderReadsNothingAndOpensAgain)
{
    const std::vector<uint8_t> file = MakeVorbis(Tune(20000, 1, 22050), 1, 22050, 0.2f, {"LOOP_START=0.25"});
    bool opened = false;
    auto d = OpenVorbis(file, true, &opened);
    ASSERT_TRUE(opened);
    d->Close();
    std::vector<int16_t> buffer(4096);
    uint32_t got = 7;
    // After Close, Read reports the end with 0 bytes.
    EXPECT_TRUE(d->Read(buffer.data(), 8192, got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(d->Tell(), 0.0L);
    EXPECT_EQ(d->GetLength(), 0.0);
    // Seek and a second Close carry no expectations; the test only needs them to return.
    d->Seek(0.1);
    d->Close();
    // Reopened with looping off, the decoder delivers the whole 20000 mono samples exactly once.
    ASSERT_TRUE(d->Open(MemoryStreamOf(file, "again.ogg"), false));
    EXPECT_EQ(DecodeAll(*d).size(), 20000u);
}

// Files made by other encoders (installed by the bootstrap).
bool Have(const char* tool)
{
    // command -v exits with 0 only when the shell finds the tool, and std::system returns that
    // status.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DecoderTest, FilesFromSoxAndOggenc)
{
    if (!Have("sox") || !Have("oggenc"))
        GTEST_SKIP() << "sox or oggenc is missing";
    TempDir dir;
    std::string wav = dir.File("tone.wav"), ogg = dir.File("tone.ogg"), wav8 = dir.File("tone8.wav");
    // Makes a 0.5 s 440 Hz sine in stereo 16-bit at 22050 Hz; the next line makes a 0.25 s 300 Hz
    // square in mono 8-bit at 11025 Hz.
    ASSERT_EQ(0, std::system(("sox -n -r 22050 -c 2 -b 16 " + wav + " synth 0.5 sine 440 2>/dev/null").c_str()));
    ASSERT_EQ(0, std::system(("sox -n -r 11025 -c 1 -b 8 " + wav8 + " synth 0.25 square 300 2>/dev/null").c_str()));
    // oggenc encodes the stereo WAVE at quality 2 with both loop comments, whose values are
    // checked below.
    ASSERT_EQ(0, std::system(("oggenc -Q -q 2 -c LOOP_START=0.125 -c LOOP_END=0.5 -o " + ogg + " " + wav).c_str()));

    struct Case {
        std::string path;
        int kind;
        WORD channels, bits;
        DWORD rate;
        double seconds;
    };
    const Case cases[] = {
        {wav, eDecoderKind_Wave, 2, 16, 22050, 0.5},
        {wav8, eDecoderKind_Wave, 1, 8, 11025, 0.25},
        {ogg, eDecoderKind_Vorbis, 2, 16, 22050, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<IDecoder> d(CreateDecoder(c.kind));
        ASSERT_TRUE(d->Open(FileStreamOf(c.path), false));
        EXPECT_EQ(c.channels, d->GetFormat().nChannels);
        EXPECT_EQ(c.bits, d->GetFormat().wBitsPerSample);
        EXPECT_EQ(c.rate, d->GetFormat().nSamplesPerSec);
        EXPECT_NEAR(c.seconds, d->GetLength(), 1e-3);
        std::vector<int16_t> all = DecodeAll(*d);
        // Each element of all holds two bytes, so this is the number of bytes delivered.
        size_t bytes = all.size() * 2;
        // The expected byte count is length × byte rate, for example 0.5 × 88200 = 44100 for the
        // stereo 16-bit tone, within 4 bytes.
        EXPECT_NEAR(c.seconds * d->GetFormat().nAvgBytesPerSec, double(bytes), 4.0);
        int16_t peak = 0;
        for (int16_t s : all)
            peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
        EXPECT_GT(peak, 1000) << "the tone is there";
        if (c.kind == eDecoderKind_Vorbis) {
            EXPECT_DOUBLE_EQ(0.125, d->GetLoopStart());
            EXPECT_DOUBLE_EQ(0.5, d->GetLoopEnd());
        }
    }
}

} // namespace
