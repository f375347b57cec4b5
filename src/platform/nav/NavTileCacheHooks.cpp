// The compressor, mesh hook and scratch allocator handed to DetourTileCache.
// The allocator grows to the largest tile seen and then stays put.
#include "platform/nav/NavTileCacheHooks.h"

#include <DetourAlloc.h>

#include <cstdlib>
#include <cstring>

namespace shoreline {

dtStatus NavCopyCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                     unsigned char* compressed, const int maxCompressedSize,
                                     int* compressedSize) {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, bufferSize);
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus NavCopyCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                       unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, compressedSize);
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

void NavMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                             unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) {
            polyAreas[i] = kNavAreaGround;
            polyFlags[i] = kNavFlagWalk;
        } else {
            polyFlags[i] = 0;
        }
    }
}

NavLinearAlloc::NavLinearAlloc() = default;
NavLinearAlloc::~NavLinearAlloc() { std::free(m_buffer); }

void NavLinearAlloc::reset() {
    // A tile that ran out of room grows the buffer for the next one; the one that overflowed used malloc.
    if (m_highWater > m_capacity) {
        std::free(m_buffer);
        m_capacity = m_highWater + m_highWater / 2;
        m_buffer = static_cast<unsigned char*>(std::malloc(m_capacity));
    }
    m_top = 0;
    m_highWater = 0;
    for (void* p : m_overflow)
        std::free(p);
    m_overflow.clear();
}

void* NavLinearAlloc::alloc(const size_t size) {
    const size_t aligned = (size + 15) & ~size_t(15);
    m_highWater += aligned;
    if (m_buffer && m_top + aligned <= m_capacity) {
        void* p = m_buffer + m_top;
        m_top += aligned;
        return p;
    }
    void* p = std::malloc(aligned);
    m_overflow.push_back(p);
    return p;
}

} // namespace shoreline
