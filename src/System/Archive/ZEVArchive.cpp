// A pak file (ZEVArchive).
#include "System/Archive/ZEVArchive.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "System/Common/Compress.h"
#include "System/Common/Log.h"
#include "System/Common/StreamIO.h"

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A malloc block of at least one byte, so that an empty entry still has a valid pointer.
uint8_t* Allocate(uint64_t size) { return static_cast<uint8_t*>(std::malloc(size ? size : 1)); }

} // namespace

// The id hashes the path exactly as given, so the same pak named by two spellings gets two ids and
// passes Mount's duplicate check twice.
ZEVArchive::ZEVArchive(const std::string& path)
{
    m_Name = path;
    m_nNameId = HashName(path);
}

ZEVArchive::~ZEVArchive() { ZEVArchive::Close(); }

// Logs the reason and runs Close, which drops every entry and the stream. It returns false so that
// callers can write "return Fail(...)", and after a failure the archive lists nothing.
bool ZEVArchive::Fail(const std::string& reason)
{
    LOG_ERROR << "Pak " << m_Name << " not mounted: " << reason << ".";
    Close();
    return false;
}

bool ZEVArchive::Open()
{
    // Reopening starts clean: the entries and the stream of an earlier Open are dropped first.
    Close();
    FileStreamIO* file = new FileStreamIO();
    m_pStream = file;
    // Cleared so that strerror below reports this open's failure and not an older errno.
    errno = 0;
    if (!file->Open(m_Name, kStreamMode_ReadBinary)) {
        // An absent pak is an install without that data, not damage: the game goes on without it.
        LOG_WARNING << "Pak " << m_Name << " not mounted: cannot open the file: " << std::strerror(errno) << ".";
        Close();
        return false;
    }

    uint8_t header[kPakHeaderSize];
    // The header is read in two parts. The first 20 bytes hold the magic, the flags byte at 6, the
    // entry count at 8 and the data area's expanded and stored sizes at 12 and 16. The next 8
    // bytes hold the index's expanded and stored sizes.
    if (file->Read(header, 20) != 20)
        return Fail("the header is cut short");
    if (std::memcmp(header, "ZEVA", 4) != 0)
        return Fail("not a pak (wrong magic)");
    const uint8_t flags = header[6];
    m_bReservedFlag = (flags & ePakFlag_Reserved) != 0;
    m_bCompressedEntries = (flags & ePakFlag_CompressedEntries) != 0;
    m_bCompressedData = (flags & ePakFlag_CompressedData) != 0;
    const uint32_t count = ReadU32(header + 8);
    const uint32_t dataSize = ReadU32(header + 12);
    const uint32_t dataStored = ReadU32(header + 16);
    if (file->Read(header + 20, 8) != 8)
        return Fail("the header is cut short");
    const uint32_t indexSize = ReadU32(header + 20);
    const uint32_t indexStored = ReadU32(header + 24);

    const uint64_t fileSize = file->GetSize();
    // The stored index must fit between the header and the end of the file. The sum is taken in 64
    // bits, so a huge indexStored cannot wrap past the check.
    if (uint64_t(kPakHeaderSize) + indexStored > fileSize)
        return Fail("the index reaches past the end of the file");
    // ReadIndex reads from the stream's current position, which is right after the header.
    if (!ReadIndex(count, indexSize, indexStored))
        return false;
    // Entry offsets count from the first byte after the stored index.
    m_nDataBase = kPakHeaderSize + indexStored;

    if (m_bCompressedData) {
        // With the whole data area compressed, offsets count from the start of the expanded
        // buffer, and ExpandDataArea bounds the entries itself, so the file-based check below is
        // skipped.
        m_nDataBase = 0;
        return ExpandDataArea(dataSize, dataStored);
    }

    // Every window must lie inside the file, so no entry can read what is not there.
    const uint64_t dataRoom = fileSize - (uint64_t(kPakHeaderSize) + indexStored);
    for (const auto& [id, entry] : m_Entries) {
        // In the file, a compressed entry takes its stored size and a plain one its full size.
        const uint32_t span = m_bCompressedEntries ? entry.m_nStoredSize : entry.m_nSize;
        if (uint64_t(entry.m_nOffset) + span > dataRoom)
            return Fail("entry \"" + entry.m_Name + "\" reaches past the end of the file");
        // This caps the buffer OpenEntry will allocate for this entry at what its stored bytes
        // could possibly produce.
        if (m_bCompressedEntries && entry.m_nSize > MaxInflatedLength(entry.m_nStoredSize))
            return Fail("entry \"" + entry.m_Name + "\" claims more than its stored bytes can expand to");
    }
    return true;
}

bool ZEVArchive::ReadIndex(uint32_t count, uint32_t expandedSize, uint32_t storedSize)
{
    // Checked before allocating, so a header cannot ask for an unbounded buffer: 100 stored bytes
    // allow at most 100 * 1032 + 64 = 103264.
    if (expandedSize > MaxInflatedLength(storedSize))
        return Fail("the index claims more than its stored bytes can expand to");
    // Every record takes at least kPakIndexEntryMinSize bytes. The product is taken in 64 bits, so
    // a huge count cannot wrap below expandedSize.
    if (uint64_t(count) * kPakIndexEntryMinSize > expandedSize)
        return Fail("the entry count does not fit in the index");

    // Allocate never asks for zero bytes, so a null here means only that memory ran out.
    uint8_t* stored = Allocate(storedSize);
    uint8_t* expanded = Allocate(expandedSize);
    if (!stored || !expanded) {
        std::free(stored);
        std::free(expanded);
        return Fail("out of memory for the index");
    }
    const uint32_t got = m_pStream->Read(stored, storedSize);
    // Decompress runs only on a complete read. It may free "expanded" and put a larger buffer in
    // its place through the reference, and it returns 0 on failure.
    uint32_t length = got == storedSize ? Decompress(expandedSize, expanded, stored, storedSize) : 0;
    std::free(stored);
    if (got != storedSize) {
        std::free(expanded);
        return Fail("the index is cut short");
    }

    MemoryStreamIO index;
    // On a failed expansion the length is 0, and then the first record read below fails unless
    // count is 0.
    index.Init(expanded, length, true, true);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[kPakIndexEntryMinSize];
        if (index.Read(record, sizeof record) != sizeof record)
            return Fail("the index ends after " + std::to_string(i) + " of " + std::to_string(count) + " entries");
        Entry entry;
        // A record holds the full size, the stored size and the data offset, 4 bytes each, then a
        // one-byte name length; the name's bytes follow the record.
        entry.m_nSize = ReadU32(record);
        entry.m_nStoredSize = ReadU32(record + 4);
        entry.m_nOffset = ReadU32(record + 8);
        // The one-byte length limits names to 255 bytes.
        entry.m_Name.resize(record[12]);
        if (index.Read(entry.m_Name.data(), record[12]) != record[12])
            return Fail("the index ends inside the name of entry " + std::to_string(i));
        NameId id = HashName(entry.m_Name);
        // emplace keeps the first entry when two names hash alike, so the later one is dropped.
        m_Entries.emplace(id, std::move(entry));
    }
    return true;
}

bool ZEVArchive::ExpandDataArea(uint32_t expandedSize, uint32_t storedSize)
{
    // The space from the position after the index up to the end of the file.
    const uint64_t dataRoom = uint64_t(m_pStream->GetSize()) - m_pStream->Tell();
    if (storedSize > dataRoom)
        return Fail("the data area reaches past the end of the file");
    if (expandedSize > MaxInflatedLength(storedSize))
        return Fail("the data area claims more than its stored bytes can expand to");

    uint8_t* stored = Allocate(storedSize);
    uint8_t* expanded = Allocate(expandedSize);
    if (!stored || !expanded) {
        std::free(stored);
        std::free(expanded);
        return Fail("out of memory for the data area");
    }
    const uint32_t got = m_pStream->Read(stored, storedSize);
    // The file is no longer needed once the stored area is read. From here on m_pStream is the
    // in-memory area, and OpenEntry's Seek and Tell move within it.
    delete m_pStream;
    m_pStream = nullptr;
    const uint32_t length = got == storedSize ? Decompress(expandedSize, expanded, stored, storedSize) : 0;
    std::free(stored);

    MemoryStreamIO* area = new MemoryStreamIO();
    area->Init(expanded, length, true, true);
    // The area is installed before the read check, so that Fail's Close deletes it.
    m_pStream = area;
    if (got != storedSize)
        return Fail("the data area is cut short");
    // Offsets are checked against the length actually expanded, not the declared one. If 800 of a
    // declared 1000 bytes expand, an entry at 700 of size 200 fails.
    for (const auto& [id, entry] : m_Entries)
        if (uint64_t(entry.m_nOffset) + entry.m_nSize > length)
            return Fail("entry \"" + entry.m_Name + "\" reaches past the end of the expanded data area");
    return true;
}

// The flags and m_nDataBase are left as they are; OpenEntry returns nullptr for a closed archive
// because it tests m_pStream.
void ZEVArchive::Close()
{
    m_Entries.clear();
    delete m_pStream;
    m_pStream = nullptr;
}

StreamIO* ZEVArchive::OpenEntry(NameId id, bool readOnly)
{
    auto it = m_Entries.find(id);
    if (it == m_Entries.end() || !m_pStream)
        return nullptr;
    const Entry& entry = it->second;
    // The two compressed branches work from this seek, one through Tell and one through Read. The
    // window branch passes the offset itself.
    m_pStream->Seek(m_nDataBase + entry.m_nOffset);

    if (m_bCompressedData) {
        // A view into the archive's own buffer: it must not outlive the archive.
        MemoryStreamIO* area = static_cast<MemoryStreamIO*>(m_pStream);
        MemoryStreamIO* view = new MemoryStreamIO();
        view->Init(const_cast<uint8_t*>(area->GetData()) + area->Tell(), entry.m_nSize, false, readOnly);
        view->SetNameId(id);
        return view;
    }

    // Each open inflates a fresh copy of the entry. When reading or expanding fails, the caller
    // still gets a stream, but with a null buffer and length 0.
    if (m_bCompressedEntries) {
        MemoryStreamIO* stream = new MemoryStreamIO();
        uint8_t* stored = Allocate(entry.m_nStoredSize);
        uint8_t* expanded = Allocate(entry.m_nSize);
        uint32_t length = 0;
        if (stored && expanded && m_pStream->Read(stored, entry.m_nStoredSize) == entry.m_nStoredSize)
            length = Decompress(entry.m_nSize, expanded, stored, entry.m_nStoredSize);
        else
            LOG_ERROR << "Pak " << m_Name << ": entry \"" << entry.m_Name << "\" could not be read.";
        std::free(stored);
        if (length == 0) {
            std::free(expanded);
            expanded = nullptr;
        }
        stream->Init(expanded, length, true, readOnly);
        stream->SetNameId(id);
        return stream;
    }

    // Plain entries are windows onto the pak file's own stream, spanning exactly the entry's bytes
    // from its offset.
    StreamIO* window = SubFileStreamIO::Open(*m_pStream, m_nDataBase + entry.m_nOffset, entry.m_nSize);
    window->SetNameId(id);
    return window;
}

void ZEVArchive::ListEntries(std::vector<ArchiveEntry>& entries)
{
    // The ids are hashed again from the names, so they match the map keys. The archive pointer is
    // left null for ArchiveSystem::Mount to set.
    for (const auto& [id, entry] : m_Entries)
        entries.push_back(ArchiveEntry{HashName(entry.m_Name), entry.m_Name, nullptr});
}
