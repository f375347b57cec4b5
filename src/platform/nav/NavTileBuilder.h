// Rasterises the input boxes of one tile into compressed tile-cache layers (Recast: heightfield, filters,
// erosion, layers). One builder per thread; the output depends only on the tile's boxes and the settings.
#pragma once

#include "platform/nav/NavTileCacheHooks.h"
#include "platform/nav/NavigationWorld.h"

#include <Recast.h>

#include <vector>

namespace shoreline {

// The build settings in the units Recast works in.
struct NavTileConfig {
    float cs = 0.3f, ch = 0.2f;
    int tileSize = 32;
    float tileWorld = 9.6f;
    int border = 5; // cells of context around a tile, so erosion and ledges match across tile edges
    int walkableHeight = 10, walkableClimb = 2, walkableRadius = 2;
    float slopeCos = 0.707f;
    float agentHeight = 2.f, agentRadius = 0.5f, agentClimb = 0.4f;

    static NavTileConfig From(const NavBuildSettings& s);
};

// One compressed layer, allocated with dtAlloc; whoever holds it frees it or hands it to the tile cache.
struct NavLayerBlob {
    unsigned char* data = nullptr;
    int size = 0;
};

class NavTileBuilder {
public:
    explicit NavTileBuilder(const NavTileConfig& config);
    // `order` lists the tile's boxes, walkable ones first: span merging keeps the area of whichever span
    // came first at equal height, so solid boxes must follow the ground they stand on.
    bool Build(int tx, int ty, const NavInputBox* boxes, const int* order, int count,
               std::vector<NavLayerBlob>& out);

private:
    void RasterizeBox(rcHeightfield& hf, const NavInputBox& box);

    NavTileConfig m_cfg;
    rcContext m_ctx{false};
    NavCopyCompressor m_compressor;
};

} // namespace shoreline
