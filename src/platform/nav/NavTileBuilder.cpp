// Per-tile Recast build. Boxes are rasterised as solid columns sampled at cell centres (not as triangles),
// so a building has no hollow, walkable inside and the result does not depend on triangle winding.
#include "platform/nav/NavTileBuilder.h"

#include <DetourAlloc.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shoreline {

// Turns the boxes of one tile into tile-cache layers. The settings are first converted to whole
// cells; Build then lays out a height grid with a border around the tile, has RasterizeBox fill it
// with solid columns, and runs Recast's filters, erosion and layer split over it. Each stage frees
// the data of the one before, on failure too, and the finished layers are appended to the caller's
// list.
NavTileConfig NavTileConfig::From(const NavBuildSettings& s) {
    NavTileConfig c;
    c.cs = std::max(0.01f, s.cellSize);
    c.ch = std::max(0.01f, s.cellHeight);
    // The upper limit keeps layer sizes within the single bytes of the tile-cache header.
    c.tileSize = std::clamp(s.tileSize, 8, 240);
    c.tileWorld = c.tileSize * c.cs;
    // Height and radius round up and climb rounds down, so the grid is never more generous than
    // the settings. With cells of 0.3 by 0.2, height 2, climb 0.4 and radius 0.5 become 10, 2 and
    // 2 cells, and the border 5.
    c.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / c.ch)));
    c.walkableClimb = std::max(0, int(std::floor(s.agentMaxClimb / c.ch)));
    c.walkableRadius = std::max(0, int(std::ceil(s.agentRadius / c.cs)));
    c.border = c.walkableRadius + 3;
    c.slopeCos = std::cos(glm::radians(std::clamp(s.agentMaxSlope, 0.f, 90.f)));
    c.agentHeight = s.agentHeight;
    c.agentRadius = s.agentRadius;
    c.agentClimb = s.agentMaxClimb;
    return c;
}

NavTileBuilder::NavTileBuilder(const NavTileConfig& config) : m_cfg(config) {}

void NavTileBuilder::RasterizeBox(rcHeightfield& hf, const NavInputBox& box) {
    const glm::mat3 r = glm::mat3_cast(glm::normalize(box.rotation));
    const glm::mat3 rt = glm::transpose(r);
    const glm::vec3 h = glm::abs(box.halfExtents);
    const glm::vec3 ext = glm::abs(r[0]) * h.x + glm::abs(r[1]) * h.y + glm::abs(r[2]) * h.z;
    const float cs = hf.cs, ich = 1.f / hf.ch;
    // Cells whose centres fall inside the box's footprint.
    const int x0 = std::max(0, int(std::ceil((box.center.x - ext.x - hf.bmin[0]) / cs - 0.5f)));
    // The half cell shifts the test to cell centres: with cells of 0.3 from 0, a box from 0.5 to
    // 1.0 covers only cell 2, centred at 0.75. A box that lies between centres leaves no column.
    const int x1 = std::min(hf.width - 1, int(std::floor((box.center.x + ext.x - hf.bmin[0]) / cs - 0.5f)));
    const int z0 = std::max(0, int(std::ceil((box.center.z - ext.z - hf.bmin[2]) / cs - 0.5f)));
    const int z1 = std::min(hf.height - 1, int(std::floor((box.center.z + ext.z - hf.bmin[2]) / cs - 0.5f)));
    if (x0 > x1 || z0 > z1) return;
    const glm::vec3 d = rt * glm::vec3(0.f, 1.f, 0.f); // the vertical in box space
    const float top = hf.bmax[1] - hf.bmin[1];
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec3 p(hf.bmin[0] + (x + 0.5f) * cs, 0.f, hf.bmin[2] + (z + 0.5f) * cs);
            const glm::vec3 a = rt * (p - box.center);
            // Clip the vertical line through the cell centre against the three slabs; the parameter is y.
            float tmin = -1e30f, tmax = 1e30f, exitSlope = 0.f;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                // The vertical runs along this slab and never crosses its faces, so the point is
                // either within it for its whole length or outside.
                if (std::fabs(d[i]) < 1e-6f) {
                    inside = std::fabs(a[i]) <= h[i];
                    continue;
                }
                float t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
                if (t1 > t2) std::swap(t1, t2);
                tmin = std::max(tmin, t1);
                if (t2 < tmax) {
                    tmax = t2;
                    exitSlope = std::fabs(d[i]); // the face we leave through upwards: its normal's y
                }
            }
            if (!inside || tmin > tmax) continue;
            const float lo = tmin - hf.bmin[1], hi = tmax - hf.bmin[1];
            if (hi < 0.f || lo > top) continue;
            const int smin = std::clamp(int(std::floor(lo * ich)), 0, RC_SPAN_MAX_HEIGHT - 1);
            // The top rounds up, and a flat box still gets one cell. With cell height 0.2 and
            // lowest ground at 0, the floor is -0.198; a top at 1.0 lies 5.99 cells up, becomes 6
            // and comes out at 1.002.
            const int smax = std::clamp(int(std::ceil(hi * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
            // At a 45 degree limit the cosine is about 0.707: a box tilted by 30 degrees is
            // walkable where the column leaves through its top (0.866), but not through its side
            // (0.5).
            const unsigned char area =
                box.walkable && exitSlope >= m_cfg.slopeCos ? RC_WALKABLE_AREA : RC_NULL_AREA;
            // When spans overlap, Recast raises the new top to the old one if that is higher, then
            // keeps the larger area value if the tops are within the climb. Ground added after a
            // taller block would make the block's top walkable.
            rcAddSpan(&m_ctx, hf, x, z, (unsigned short)smin, (unsigned short)smax, area,
                      m_cfg.walkableClimb);
        }
    }
}

bool NavTileBuilder::Build(int tx, int ty, const NavInputBox* boxes, const int* order, int count,
                           std::vector<NavLayerBlob>& out) {
    const NavTileConfig& c = m_cfg;
    float minY = 1e30f, maxY = -1e30f;
    for (int i = 0; i < count; ++i) {
        const NavInputBox& b = boxes[order[i]];
        const glm::mat3 r = glm::mat3_cast(glm::normalize(b.rotation));
        const glm::vec3 h = glm::abs(b.halfExtents);
        const float ey = std::fabs(r[0].y) * h.x + std::fabs(r[1].y) * h.y + std::fabs(r[2].y) * h.z;
        minY = std::min(minY, b.center.y - ey);
        maxY = std::max(maxY, b.center.y + ey);
    }
    // An empty tile is a success with no layers; going on would use the 1e30 start values as
    // bounds.
    if (count == 0) return true;

    float bmin[3], bmax[3];
    const float borderWorld = c.border * c.cs;
    bmin[0] = tx * c.tileWorld - borderWorld;
    bmin[2] = ty * c.tileWorld - borderWorld;
    bmax[0] = (tx + 1) * c.tileWorld + borderWorld;
    bmax[2] = (ty + 1) * c.tileWorld + borderWorld;
    // The floor sits on one world-wide grid of cell heights, a hair above each step, so that ground at a
    // multiple of the cell height comes out at its own height in every tile instead of one cell higher.
    bmin[1] = (std::floor(minY / c.ch) - 1.f) * c.ch + 0.01f * c.ch;
    bmax[1] = maxY + (c.walkableHeight + 1) * c.ch;

    const int size = c.tileSize + 2 * c.border;
    rcHeightfield* hf = rcAllocHeightfield();
    if (!hf || !rcCreateHeightfield(&m_ctx, *hf, size, size, bmin, bmax, c.cs, c.ch)) {
        rcFreeHeightField(hf);
        return false;
    }
    for (int i = 0; i < count; ++i)
        RasterizeBox(*hf, boxes[order[i]]);
    // This filter can make spans walkable again, so it runs before the two that only take walkable
    // spans away.
    rcFilterLowHangingWalkableObstacles(&m_ctx, c.walkableClimb, *hf);
    rcFilterLedgeSpans(&m_ctx, c.walkableHeight, c.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&m_ctx, c.walkableHeight, *hf);

    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    const bool compacted =
        chf && rcBuildCompactHeightfield(&m_ctx, c.walkableHeight, c.walkableClimb, *hf, *chf);
    rcFreeHeightField(hf);
    if (!compacted) {
        rcFreeCompactHeightfield(chf);
        return false;
    }
    if (!rcErodeWalkableArea(&m_ctx, c.walkableRadius, *chf)) {
        rcFreeCompactHeightfield(chf);
        return false;
    }
    rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
    // Floors above one another go into separate layers, and the border is cut off here, leaving
    // layers one tile wide.
    const bool layered = lset && rcBuildHeightfieldLayers(&m_ctx, *chf, c.border, c.walkableHeight, *lset);
    rcFreeCompactHeightfield(chf);
    if (!layered) {
        rcFreeHeightfieldLayerSet(lset);
        return false;
    }
    bool ok = true;
    for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header;
        std::memset(&header, 0, sizeof(header));
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        header.width = (unsigned char)layer.width;
        header.height = (unsigned char)layer.height;
        header.minx = (unsigned char)layer.minx;
        header.maxx = (unsigned char)layer.maxx;
        header.miny = (unsigned char)layer.miny;
        header.maxy = (unsigned char)layer.maxy;
        header.hmin = (unsigned short)layer.hmin;
        header.hmax = (unsigned short)layer.hmax;
        NavLayerBlob blob;
        if (dtStatusFailed(dtBuildTileCacheLayer(&m_compressor, &header, layer.heights, layer.areas,
                                                 layer.cons, &blob.data, &blob.size))) {
            // Layers already appended stay in the list, so the caller has to free them after a
            // failure as well.
            ok = false;
            break;
        }
        out.push_back(blob);
    }
    rcFreeHeightfieldLayerSet(lset);
    return ok;
}

} // namespace shoreline
