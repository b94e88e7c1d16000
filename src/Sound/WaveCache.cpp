/*
 * Reads PCM wave files into memory and shares each one among its users. FindOrLoad searches a
 * doubly linked list by hash and name, and on a miss reads the file and appends a new entry. An
 * entry lives while either of two counters holds it: the count raised by FindOrLoad and lowered by
 * Release, or the templates' holds. Whichever of Release and ReleaseTemplate finds both used up
 * frees the entry.
 */
#include "Sound/WaveCache.h"

#include "Platform/Audio.h"
#include "Platform/Stream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint16_t kFormatPcm = 1;
// The data is read in pieces, so a size in the header beyond the file never
// becomes one large allocation.
constexpr size_t kReadPiece = 64 * 1024;

// Little-endian, as wave files store numbers: the bytes 44 AC (hex) give 0xAC44 = 44100.
uint16_t Get16(const uint8_t* h, int at) { return static_cast<uint16_t>(h[at] | h[at + 1] << 8); }
uint32_t Get32(const uint8_t* h, int at) {
    // Each byte is widened before the shift; as a plain int, a high top byte shifted by 24 would
    // run into the sign bit.
    return static_cast<uint32_t>(h[at]) | static_cast<uint32_t>(h[at + 1]) << 8 |
           static_cast<uint32_t>(h[at + 2]) << 16 | static_cast<uint32_t>(h[at + 3]) << 24;
}

// The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
// Checking it here lets later code rely on the header.
bool HeaderIsPlayable(const SWaveEntry& e) {
    const uint16_t channels = e.Channels();
    const uint16_t bits = e.BitsPerSample();
    return e.FormatTag() == kFormatPcm && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) &&
           e.BlockAlign() == channels * bits / 8 && e.SamplesPerSec() > 0 && e.SamplesPerSec() <= 192000;
}

// Takes the sound data to start right after the 44 header bytes. A file that ends early fails, and
// the partly filled entry is left for the caller to drop.
bool ReadWave(const char* file, SWaveEntry& e) {
    std::unique_ptr<Platform::BinaryReader> in = Platform::BinaryReader::OpenFile(file);
    if (!in || !in->Bytes(e.header, kWaveHeaderSize) || !HeaderIsPlayable(e))
        return false;
    const size_t size = e.DataSize();
    e.data.clear();
    // A size of 150000 is read as 65536, 65536 and 18928 bytes. A size of 0 skips the loop and
    // succeeds with no data.
    while (e.data.size() < size) {
        size_t piece = std::min(kReadPiece, size - e.data.size());
        size_t old = e.data.size();
        e.data.resize(old + piece);
        if (!in->Bytes(e.data.data() + old, piece))
            return false;
    }
    return true;
}
} // namespace

uint16_t SWaveEntry::FormatTag() const { return Get16(header, 20); }
uint16_t SWaveEntry::Channels() const { return Get16(header, 22); }
uint32_t SWaveEntry::SamplesPerSec() const { return Get32(header, 24); }
uint16_t SWaveEntry::BlockAlign() const { return Get16(header, 32); }
uint16_t SWaveEntry::BitsPerSample() const { return Get16(header, 34); }
uint32_t SWaveEntry::DataSize() const { return Get32(header, 40); }

// "ab" gives 97 * 31 + 98 = 3105, and a byte of 0xE9 adds -23. The sum is unsigned because its
// overflow must wrap, which signed arithmetic does not guarantee. The name must not be null.
int32_t WaveNameHash(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
    return static_cast<int32_t>(h);
}

CWaveCache::~CWaveCache() { Clear(); }

SWaveEntry* CWaveCache::FindOrLoad(const char* file) {
    const int32_t hash = WaveNameHash(file);
    // The name is compared too: two names of one hash are two files.
    for (SWaveEntry* e = m_pFirst; e; e = e->next) {
        if (e->hash == hash && e->name == file) {
            ++e->refCount;
            return e;
        }
    }
    // The entry joins the list only after a successful read; until then the unique_ptr deletes it
    // on failure.
    auto entry = std::make_unique<SWaveEntry>();
    entry->name = file;
    entry->hash = hash;
    if (!ReadWave(file, *entry))
        return nullptr;
    entry->refCount = 1;
    SWaveEntry* e = entry.release();
    e->prev = m_pLast;
    if (m_pLast)
        m_pLast->next = e;
    else
        m_pFirst = e;
    m_pLast = e;
    return e;
}

void CWaveCache::Release(SWaveEntry* entry) {
    if (!entry)
        return;
    // The count drops in either case. From 2 it goes to 1 and the entry stays; from 1 without
    // holds it is freed; from 1 with a hold it stays at 0 until ReleaseTemplate.
    if (entry->refCount-- > 1 || entry->templateHolds > 0)
        return;
    Free(entry);
}

// The caller must own a count from FindOrLoad. A fresh entry goes from count 1 and no hold to
// count 0 and one hold, so nothing needs freeing here.
void CWaveCache::HoldForTemplate(SWaveEntry* entry) {
    if (!entry)
        return;
    ++entry->templateHolds;
    --entry->refCount;
}

void CWaveCache::ReleaseTemplate(SWaveEntry* entry) {
    if (!entry || entry->templateHolds <= 0)
        return;
    if (--entry->templateHolds == 0 && entry->refCount <= 0)
        Free(entry);
}

// Mends both neighbours, or the list's ends where there is none, before the entry goes. The entry
// must belong to this list.
void CWaveCache::Free(SWaveEntry* entry) {
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        m_pFirst = entry->next;
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        m_pLast = entry->prev;
    delete entry;
}

// Deletes the entries whatever their counts say, so pointers handed out earlier must not be used
// afterwards.
void CWaveCache::Clear() {
    while (m_pFirst) {
        SWaveEntry* next = m_pFirst->next;
        delete m_pFirst;
        m_pFirst = next;
    }
    m_pLast = nullptr;
}

int CWaveCache::Count() const {
    int n = 0;
    for (SWaveEntry* e = m_pFirst; e; e = e->next)
        ++n;
    return n;
}
