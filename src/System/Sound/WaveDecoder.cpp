// RIFF WAVE files (sound effects) (WaveDecoder).
#include "System/Sound/WaveDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "System/Common/Log.h"

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    // Little-endian: the bytes 10 00 00 00 read as 16.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

} // namespace

bool WaveDecoder::Open(StreamIO* stream, bool loop)
{
    Close();
    m_pStream = stream;
    m_bLoop = loop;
    m_Format = WAVEFORMATEX{};
    m_nDataSize = m_nPosition = m_nDataOffset = 0;
    if (!m_pStream)
        return false;
    return ParseHeader();
}

bool WaveDecoder::ParseHeader()
{
    const std::string& name = m_pStream->GetName();
    uint32_t total = m_pStream->GetSize();
    m_pStream->Seek(0);
    uint8_t riff[12];
    // The RIFF size must match exactly: a 1044-byte file needs 1036 at byte 4.
    if (m_pStream->Read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0 ||
        ReadU32(riff + 4) != total - 8) {
        LOG_ERROR << "Not a RIFF WAVE file (or its RIFF size is not the file size - 8): " << name;
        return false;
    }
    uint32_t offset = 12;
    // offset never passes total, because each chunk's size is checked against the bytes left, so
    // this subtraction cannot wrap; fewer than 8 bytes left ends the walk.
    while (total - offset >= 8) {
        uint8_t header[8];
        m_pStream->Seek(offset);
        if (m_pStream->Read(header, 8) != 8)
            break;
        uint32_t size = ReadU32(header + 4);
        uint32_t body = offset + 8;
        // A chunk that claims more than the file holds would have the mixer read past its end.
        if (size > total - body) {
            LOG_ERROR << "WAVE chunk '" << std::string(reinterpret_cast<char*>(header), 4) << "' at " << offset
                      << " claims " << size << " bytes but " << (total - body) << " remain: " << name;
            break;
        }
        // Only a 16-byte fmt chunk is read; an fmt chunk of any other size is stepped over, and
        // the format stays zeroed.
        if (std::memcmp(header, "fmt ", 4) == 0 && size == 16) {
            uint8_t f[16];
            if (m_pStream->Read(f, 16) != 16)
                break;
            m_Format.wFormatTag = ReadU16(f);
            m_Format.nChannels = ReadU16(f + 2);
            m_Format.nSamplesPerSec = ReadU32(f + 4);
            m_Format.nAvgBytesPerSec = ReadU32(f + 8);
            m_Format.nBlockAlign = ReadU16(f + 12);
            m_Format.wBitsPerSample = ReadU16(f + 14);
            m_Format.cbSize = 0;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // A later data chunk replaces an earlier one.
            m_nDataSize = size;
            m_nPosition = 0;
            m_nDataOffset = body;
        }
        // No padding byte after odd sizes: the files this game reads are written without it.
        offset = body + size;
    }
    // The file is accepted even without fmt or data chunks; the stream is left at the sample data,
    // or at 0 when none was found, ready for Read.
    m_pStream->Seek(m_nDataOffset);
    return true;
}

bool WaveDecoder::Read(void* buffer, uint32_t capacity, uint32_t& bytesRead)
{
    bytesRead = 0;
    if (!m_pStream)
        return true;
    // Never asks past the data chunk: with 1000 data bytes, position 900 and a 256-byte buffer,
    // 100 bytes are read and the call reports the end.
    uint32_t want = std::min(capacity, m_nDataSize - m_nPosition);
    uint32_t got = want > 0 ? m_pStream->Read(buffer, want) : 0;
    bytesRead = got;
    // A stream that gives less than its chunk promised has ended early.
    uint32_t next = got < want ? m_nDataSize : m_nPosition + got;
    if (next < m_nDataSize) {
        m_nPosition = next;
        return false;
    }
    // A looping file restarts at its loop point here; otherwise the position stays at the end, so
    // later calls read nothing and report the end again.
    if (m_bLoop)
        Seek(GetLoopRestart());
    else
        m_nPosition = next;
    return true;
}

long double WaveDecoder::Tell()
{
    if (m_Format.nAvgBytesPerSec == 0)
        return 0.0L;
    // Bytes divided by bytes per second: 44100 bytes at 176400 a second is 0.25 s.
    return static_cast<long double>(m_nPosition) / m_Format.nAvgBytesPerSec;
}

double WaveDecoder::GetLength()
{
    if (m_Format.nAvgBytesPerSec == 0)
        return 0.0;
    return static_cast<double>(m_nDataSize) / m_Format.nAvgBytesPerSec;
}

void WaveDecoder::Seek(double seconds)
{
    if (!m_pStream)
        return;
    // The time is clamped to the track and truncated to whole bytes: 0.5 s at 176400 bytes a
    // second is byte 88200, and a time past the end lands on the end.
    double s = std::min(seconds, GetLength());
    double bytes = std::max(0.0, std::trunc(double(m_Format.nAvgBytesPerSec) * s));
    m_nPosition = static_cast<uint32_t>(std::min(bytes, double(m_nDataSize)));
    m_pStream->Seek(m_nDataOffset + m_nPosition);
}

// Only an in-memory stream can be played from a single buffer; having no stream counts as
// streaming.
bool WaveDecoder::IsStreaming() { return !m_pStream || !m_pStream->IsInMemory(); }

bool WaveDecoder::GetData(const void*& data, uint32_t& size)
{
    // The returned pointer aims into the memory stream that the decoder owns, so it stays valid
    // only while the decoder lives.
    MemoryStreamIO* memory = dynamic_cast<MemoryStreamIO*>(m_pStream);
    if (!memory || !memory->GetData())
        return false;
    data = memory->GetData() + m_nDataOffset;
    size = m_nDataSize;
    return true;
}
