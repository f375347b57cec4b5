// The pieces DetourTileCache asks its user for: a (copying) compressor and the hook that turns layer
// areas into polygon areas and flags. Internal to the navigation module.
#pragma once

#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <vector>

namespace shoreline {

// Polygon flags and areas of the surface.
enum NavPolyFlags : unsigned short { kNavFlagWalk = 1 };
enum NavPolyArea : unsigned char { kNavAreaGround = 0 };

// Layers are a few kilobytes each and live in memory only, so compressing them buys nothing.
struct NavCopyCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

struct NavMeshProcess : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

// Scratch memory for one tile build, reset between tiles, so rebuilding does not hit malloc per step.
struct NavLinearAlloc : dtTileCacheAlloc {
    NavLinearAlloc();
    ~NavLinearAlloc() override;
    void reset() override;
    void* alloc(const size_t size) override;
    void free(void*) override {}

private:
    unsigned char* m_buffer = nullptr;
    size_t m_capacity = 0;
    size_t m_top = 0;
    size_t m_highWater = 0;
    std::vector<void*> m_overflow;
};

} // namespace shoreline
