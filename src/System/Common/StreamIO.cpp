// Byte streams (FileStreamIO, SubFileStreamIO, MemoryStreamIO).
#include "System/Common/StreamIO.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

const char* StreamModeString(StreamMode mode)
{
    switch (mode) {
    case kStreamMode_Read: return "r";
    case kStreamMode_Write: return "w";
    case kStreamMode_ReadUpdate: return "r+";
    case kStreamMode_WriteUpdate: return "w+";
    case kStreamMode_Append: return "a";
    case kStreamMode_AppendUpdate: return "a+";
    case kStreamMode_ReadBinary: return "rb";
    case kStreamMode_WriteBinary: return "wb";
    case kStreamMode_ReadUpdateBinary: return "rb+";
    case kStreamMode_WriteUpdateBinary: return "wb+";
    case kStreamMode_AppendBinary: return "ab";
    case kStreamMode_AppendUpdateBinary: return "ab+";
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// FileStreamIO

FileStreamIO::~FileStreamIO()
{
    // The qualified call runs this class's Close even when the object is a SubFileStreamIO, whose
    // own part is already gone by the time this destructor runs.
    FileStreamIO::Close();
    m_Name.clear();
}

uint32_t FileStreamIO::FileSize()
{
    // The size comes from the OS through the descriptor behind the C stream; no file, a failed
    // fstat or a negative size all give 0.
    struct stat st;
    if (!m_pFile || fstat(fileno(m_pFile), &st) != 0 || st.st_size < 0)
        return 0;
    // Sizes past 4 GiB are cut to UINT32_MAX so they fit the 32-bit positions: a 5 GiB file
    // reports 4294967295.
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), UINT32_MAX));
}

bool FileStreamIO::Open(const std::string& path, StreamMode mode)
{
    // A second Open never reopens: it ignores the mode and only compares the hashed path with the
    // open file's id.
    if (m_pFile)
        return HashName(path) == m_nNameId;
    const char* cmode = StreamModeString(mode);
    // A code StreamModeString does not list fails here, before fopen, and leaves the stream
    // closed.
    if (!cmode)
        return false;
    m_pFile = std::fopen(path.c_str(), cmode);
    if (!m_pFile)
        return false;
    m_Name = path;
    m_nNameId = HashName(path);
    m_nMode = mode;
    m_nPosition = 0;
    // The size is read once here; afterwards only Write and Extend bring it up to date.
    m_nSize = FileSize();
    return true;
}

// Every field but the name goes back to its default, so the same object can be opened again; the
// destructor clears the name.
void FileStreamIO::Close()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_nPosition = 0;
    m_nSize = 0;
    m_nNameId = 0;
    m_nMode = 0;
}

uint32_t FileStreamIO::Read(void* buffer, uint32_t count)
{
    if (!CanRead() || !m_pFile)
        return 0;
    // fread may return fewer bytes than asked at end of file or on error, and the position moves
    // only by what arrived.
    size_t n = std::fread(buffer, 1, count, m_pFile);
    m_nPosition += static_cast<uint32_t>(n);
    return static_cast<uint32_t>(n);
}

uint32_t FileStreamIO::Write(const void* buffer, uint32_t count)
{
    if (!CanWrite() || !m_pFile)
        return 0;
    size_t n = std::fwrite(buffer, 1, count, m_pFile);
    m_nPosition += static_cast<uint32_t>(n);
    // fstat does not see data still in the C library's buffer.
    m_nSize = std::max(FileSize(), m_nPosition);
    return static_cast<uint32_t>(n);
}

void FileStreamIO::Skip(int32_t count)
{
    // A zero skip returns without an fseek.
    if (count == 0 || !m_pFile)
        return;
    // Computed wide: backwards past the start stops at 0, as the other streams do, rather than
    // wrapping round to the end.
    const int64_t target = int64_t(m_nPosition) + count;
    // The end is clamped too: at position 40 in a 50-byte file, a skip of 100 stops at 50.
    m_nPosition = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, m_nSize));
    // The C stream is moved to the clamped position so fread and fwrite carry on from where
    // m_nPosition says.
    std::fseek(m_pFile, m_nPosition, SEEK_SET);
}

void FileStreamIO::Seek(uint32_t offset)
{
    if (!m_pFile)
        return;
    // Seek never moves past the current size; only Write and Extend make a file longer.
    m_nPosition = std::min(offset, m_nSize);
    std::fseek(m_pFile, m_nPosition, SEEK_SET);
}

bool FileStreamIO::Extend(uint32_t count)
{
    if (!CanWrite() || !m_pFile)
        return false;
    // Positions are 32-bit: an extension past 4 GiB could not be told or sought.
    if (uint64_t(m_nPosition) + count > UINT32_MAX)
        return false;
    // Written in pieces of a fixed size, so a large count costs no buffer of its size.
    static const char zeros[64 * 1024] = {};
    uint32_t written = 0;
    while (written < count) {
        // 150000 bytes go out as 65536, 65536 and 18928.
        const size_t piece = std::min<size_t>(count - written, sizeof zeros);
        const size_t n = std::fwrite(zeros, 1, piece, m_pFile);
        written += static_cast<uint32_t>(n);
        // A short write stops the loop; written holds only the bytes that reached the file.
        if (n != piece)
            break;
    }
    m_nPosition += written;
    m_nSize = std::max(FileSize(), m_nPosition);
    // A partial extension still moves the position and size by what was written, but reports
    // false.
    return written == count;
}

// ---------------------------------------------------------------------------------------------
// SubFileStreamIO

SubFileStreamIO* SubFileStreamIO::Open(const StreamIO& parent, uint32_t start, uint32_t size)
{
    // The stream is always allocated and returned, and the caller owns it; the parent's FILE is
    // not shared, its path is opened again in "rb" whatever the parent's mode.
    SubFileStreamIO* stream = new SubFileStreamIO();
    if (stream->FileStreamIO::Open(parent.GetName(), kStreamMode_ReadBinary)) {
        stream->m_nStart = start;
        stream->m_nPosition = start;
        // The file size set by the base Open is replaced by the window's absolute end: start 1000
        // and size 200 give m_nSize 1200, so Tell reads 0 and GetSize reads 200.
        stream->m_nSize = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(start) + size, UINT32_MAX));
        std::fseek(stream->m_pFile, start, SEEK_SET);
    }
    return stream;
}

void SubFileStreamIO::Close()
{
    FileStreamIO::Close();
    // A closed window is empty: with its start kept, size and position would wrap below zero.
    m_nStart = 0;
}

uint32_t SubFileStreamIO::Read(void* buffer, uint32_t count)
{
    // m_nSize is the window's absolute end, so reading stops at the window, not at the file's end.
    if (!CanRead() || !m_pFile || m_nPosition >= m_nSize)
        return 0;
    // At position 1150 in a window ending at 1200, a request for 100 bytes becomes 50.
    count = std::min(count, m_nSize - m_nPosition);
    if (count == 0)
        return 0;
    // The window may reach past the file's end: count only what really arrived.
    size_t n = std::fread(buffer, 1, count, m_pFile);
    m_nPosition += static_cast<uint32_t>(n);
    return static_cast<uint32_t>(n);
}

void SubFileStreamIO::Skip(int32_t count)
{
    if (count == 0 || !m_pFile)
        return;
    // A backward skip must not leave the window: the bytes before it are other entries' data.
    const int64_t target = int64_t(m_nPosition) + count;
    // In the window 1000 to 1200, a skip of -100 from 1050 stops at 1000.
    m_nPosition = static_cast<uint32_t>(std::clamp<int64_t>(target, m_nStart, m_nSize));
    std::fseek(m_pFile, m_nPosition, SEEK_SET);
}

void SubFileStreamIO::Seek(uint32_t offset)
{
    if (!m_pFile)
        return;
    // The offset counts from the window's start and is added in 64 bits so it cannot wrap; seeking
    // to 500 in the window 1000 to 1200 stops at 1200.
    m_nPosition = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_nStart) + offset, m_nSize));
    std::fseek(m_pFile, m_nPosition, SEEK_SET);
}

// ---------------------------------------------------------------------------------------------
// MemoryStreamIO

MemoryStreamIO::~MemoryStreamIO()
{
    // The qualified call frees an owned block before the object goes.
    MemoryStreamIO::Close();
    m_Name.clear();
}

void MemoryStreamIO::Init(void* data, uint32_t length, bool owns, bool readOnly)
{
    // Closing first frees any block the stream already owned.
    Close();
    m_pStart = static_cast<uint8_t*>(data);
    m_pPosition = m_pStart;
    m_pDataEnd = m_pStart + length;
    // There is no spare capacity yet, so the first write past the given length grows the block.
    m_pCapacityEnd = m_pDataEnd;
    m_bOwns = owns;
    // Both codes have the read bit; only the update code has the write bit.
    m_nMode = readOnly ? kStreamMode_ReadBinary : kStreamMode_ReadUpdateBinary;
}

void MemoryStreamIO::SetName(const std::string& name)
{
    m_Name = name;
    m_nNameId = HashName(name);
}

void MemoryStreamIO::Close()
{
    // Only an owned block is freed; borrowed memory stays with whoever gave it.
    if (m_bOwns)
        std::free(m_pStart);
    m_pStart = m_pPosition = m_pDataEnd = m_pCapacityEnd = nullptr;
    m_bOwns = false;
    // With mode 0, CanRead and CanWrite fail, so Read and Write on a closed stream return 0.
    m_nMode = 0;
}

uint32_t MemoryStreamIO::Read(void* buffer, uint32_t count)
{
    if (!CanRead())
        return 0;
    // The read is capped to the data end: 100 bytes of data at position 90 give 10 for a request
    // of 32.
    count = std::min(count, static_cast<uint32_t>(m_pDataEnd - m_pPosition));
    if (count)
        std::memcpy(buffer, m_pPosition, count);
    m_pPosition += count;
    return count;
}

bool MemoryStreamIO::Grow(uint32_t needed)
{
    // The capacity is one and a half times the size needed (1000 gives 1500), computed in 64 bits;
    // a need of 0 still allocates 1 byte.
    uint64_t capacity = uint64_t(needed) + needed / 2;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
    if (!block)
        return false;
    // Size and offset are taken from the old pointers before the old block can be freed.
    uint32_t size = GetSize();
    uint32_t offset = Tell();
    if (size)
        std::memcpy(block, m_pStart, size);
    // A borrowed block is left to its owner; from here on the stream owns the new block either
    // way.
    if (m_bOwns)
        std::free(m_pStart);
    m_pStart = block;
    m_pPosition = block + offset;
    // needed is the new data end handed over by Reserve, position plus count.
    m_pDataEnd = block + needed;
    m_pCapacityEnd = block + capacity;
    m_bOwns = true;
    return true;
}

bool MemoryStreamIO::Reserve(uint32_t count)
{
    // The end is worked out in 64 bits and refused past UINT32_MAX, so Tell and GetSize stay
    // exact.
    uint64_t end = uint64_t(Tell()) + count;
    if (end > UINT32_MAX)
        return false;
    // A write inside the existing data changes nothing here: 20 bytes at position 10 of 100 end at
    // 30.
    if (end > GetSize()) {
        if (end > GetCapacity()) {
            if (!Grow(static_cast<uint32_t>(end)))
                return false;
        } else {
            // If the data still fits the capacity, only the data end moves: 1200 bytes of data fit
            // a capacity of 1500.
            m_pDataEnd = m_pStart + end;
        }
    }
    return true;
}

uint32_t MemoryStreamIO::Write(const void* buffer, uint32_t count)
{
    // If room cannot be made, nothing is copied and 0 is returned; there are no partial writes.
    if (!CanWrite() || !Reserve(count))
        return 0;
    if (count)
        std::memcpy(m_pPosition, buffer, count);
    m_pPosition += count;
    return count;
}

void MemoryStreamIO::Skip(int32_t count)
{
    // Skip does not check the mode, so it also moves a read-only stream; the target is clamped to
    // the range 0 to the size.
    int64_t target = int64_t(Tell()) + count;
    if (target < 0)
        target = 0;
    m_pPosition = m_pStart + std::min<int64_t>(target, GetSize());
}

void MemoryStreamIO::Seek(uint32_t offset) { m_pPosition = m_pStart + std::min(offset, GetSize()); }

bool MemoryStreamIO::Extend(uint32_t count)
{
    // A stream that cannot write still "extends" by 0 bytes; any other count fails.
    if (!CanWrite())
        return count == 0;
    if (!Reserve(count))
        return false;
    // The position ends past the reserved bytes, as if they had been written.
    m_pPosition += count;
    return true;
}

// ---------------------------------------------------------------------------------------------

std::string ReadStreamToString(StreamIO& stream)
{
    // GetSize is the stream's own size, so a SubFileStreamIO gives its window, and Seek(0) goes to
    // the window's start.
    std::string text(stream.GetSize(), '\0');
    uint32_t position = stream.Tell();
    stream.Seek(0);
    uint32_t n = text.empty() ? 0 : stream.Read(text.data(), static_cast<uint32_t>(text.size()));
    // A short or refused read leaves a shorter string rather than trailing zero bytes.
    text.resize(n);
    stream.Seek(position);
    return text;
}

uint32_t StreamPrintf(StreamIO& stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up a va_list, so the measuring call gets a copy and the real one
    // keeps args.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting error writes nothing and returns 0.
    if (needed < 0) {
        va_end(args);
        return 0;
    }
    // The extra byte is for the terminator vsnprintf always writes; only the needed bytes go to
    // the stream.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // The count is whatever the stream's Write returns, for instance 0 on a stream that cannot
    // write.
    return stream.Write(buffer.data(), static_cast<uint32_t>(needed));
}
