// How the renderer draws the world: sky, sun, sea, fog and the shadow map with every constant of its
// light camera and filtering. The pause menu's shadows switch sets `shadows` (through AppControls).
#pragma once

#include <glm/glm.hpp>

namespace shoreline {

struct RenderSettings {
    glm::vec3 skyTop{0.33f, 0.62f, 0.93f};
    glm::vec3 skyHorizon{0.70f, 0.86f, 0.97f};
    // Direction the sunlight travels.
    glm::vec3 sunDirection{-0.45f, -1.f, -0.35f};
    glm::vec3 sunColor{0.64f, 0.60f, 0.52f};
    glm::vec3 ambientSky{0.44f, 0.47f, 0.52f};
    glm::vec3 ambientGround{0.40f, 0.37f, 0.32f};
    bool sea = true;
    // Below the beach by more than the waves are high (0.36 m), so they never break through the sand.
    float seaLevel = -0.45f;
    glm::vec3 seaColor{0.06f, 0.42f, 0.66f};
    // Near the camera the water reads lighter, like shallows off the beach.
    glm::vec3 shallowColor{0.22f, 0.74f, 0.78f};
    float seaSize = 900.f;
    float fogStart = 120.f;
    float fogEnd = 420.f;

    // Off: no shadow pass, and the lit programs are built without any shadow lookup, so a frame
    // costs what its pixels cost unshadowed.
    bool shadows = true;
    // Three linear-compare taps on a triangle (a soft edge about three texels wide); off, one tap
    // (a one-texel edge) at about half the sampling cost per pixel.
    bool softShadows = true;
    // Share of the sunlight that still reaches a shadowed face.
    float shadowLightLeft = 0.35f;
    // Half-width of the square around the camera's focus that casts shadows, in metres.
    float shadowDistance = 32.f;
    // Software GL pays for every texel cleared and filled: 1024 keeps shadows crisp enough at ~6 cm.
    int shadowMapSize = 1024;
    // The light camera stands this far back from the focus along the sunlight, and sees this deep.
    float shadowLightBack = 120.f;
    float shadowDepthRange = 300.f;
    // The focus is where the view meets the ground, at most this far away; a view that does not look
    // down focuses this far ahead instead.
    float shadowFocusMax = 80.f;
    float shadowFocusAhead = 20.f;
    // Depth pushed into the map when drawing casters (glPolygonOffset), and the compare bias in map
    // depth for faces turned to the sun and for grazing ones: together they keep lit faces free of acne.
    float shadowOffsetFactor = 1.5f;
    float shadowOffsetUnits = 2.f;
    float shadowBiasFacing = 0.0008f;
    float shadowBiasGrazing = 0.0025f;
    // Parts smaller than this (bounding radius, metres) cast no shadow: stripes, hands and bolts
    // cost a whole shadow pass of triangles for a few dark pixels.
    float shadowCasterMinRadius = 0.2f;
    // Casters that kept still this many frames are drawn once into a cached map; only moving ones
    // are drawn each frame on top of a copy of it.
    bool shadowCache = true;
    int shadowSettleFrames = 20;
    // The shadow square moves in steps of this many metres, so the cached map stays valid while
    // the camera follows the player; each step redraws it once.
    float shadowSnapStep = 4.f;

    // Solids at least this big (bounding radius, metres) are receivers like the sand and the block
    // plots: drawn after everything that stands on them, so the depth test rejects their hidden
    // pixels before they are shaded, and pushed back (glPolygonOffset: by this share of their depth
    // slope and this many depth units) so paint lying a few millimetres above them wins where far
    // away and at a grazing angle the depths round alike.
    float lateReceiverRadius = 8.f;
    float lateReceiverOffsetFactor = 1.f;
    float lateReceiverOffsetUnits = 2.f;

    // The banded cone's two bands, from and to in the unit cone's height (-0.5 at the base, 0.5 at
    // the tip), and their colour: painted per pixel, they cost no triangles.
    glm::vec4 coneBands{-0.223f, -0.128f, 0.047f, 0.142f};
    glm::vec3 coneBandColor{1.3f, 1.3f, 1.3f};

    // Threads that sort the meshes into the frame's lists, the render thread among them: on a beach
    // of thousands of meshes this is the frame's longest stretch of work before the driver's.
    // 1 collects on the render thread alone.
    int collectThreads = 8;

    // Counts the fragments each pass writes (occlusion queries read back at once: a stall, for
    // benchmarks and tests only). RenderStats then holds them.
    bool measureOverdraw = false;
    // Waits for the driver around every pass and fills RenderStats' pass times (benchmarks only:
    // it serialises the frame).
    bool timePasses = false;
};

} // namespace shoreline
