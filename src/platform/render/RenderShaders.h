// GLSL 3.30 sources of the renderer's programs, kept in the binary so no asset path can go missing.
// Instance rows carry the transposed 3×4 model matrix; colours are linear-ish sRGB, no post pass.
#pragma once

namespace shoreline::shaders {

// Shared by the lit pass and the shadow pass: unpacks the instance matrix.
#define SHORELINE_INSTANCE_ATTRIBS                                                                           \
    "layout(location = 0) in vec3 aPosition;\n"                                                              \
    "layout(location = 1) in vec3 aNormal;\n"                                                                \
    "layout(location = 2) in vec4 iRow0;\n"                                                                  \
    "layout(location = 3) in vec4 iRow1;\n"                                                                  \
    "layout(location = 4) in vec4 iRow2;\n"                                                                  \
    "layout(location = 5) in vec4 iColor;\n"                                                                 \
    "vec3 ToWorld(vec3 p) { vec4 q = vec4(p, 1.0); return vec3(dot(iRow0, q), dot(iRow1, q), dot(iRow2, "    \
    "q)); }\n"

// Every face is flat, so it is lit once, in the vertex shader of its provoking corner (the last of
// each triangle, which carries the face's normal), and handed on flat: per pixel only the shadow
// lookup and the fog remain, each compiled in only where a frame needs it. Planes light both their
// sides alike, from their +Y.
inline constexpr const char* kLitVertexBody = R"(
uniform mat4 uViewProj;
uniform vec3 uSunDir;      // direction the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
// The colour in full shade (ambient light only), and its alpha.
flat out vec4 vBase;
#if SHADOW_TAPS > 0
uniform mat4 uLightViewProj;
uniform vec2 uShadowBias;  // facing the sun, grazing
// The sunlight a shadow may take away; w: the compare bias for the face's slope to the sun.
flat out vec4 vSun;
out vec3 vLight;
#endif
#ifdef BANDS
// Bands of the mesh's height painted in their own colour: the same face lit in that colour, and
// the height to tell them by.
uniform vec3 uBandColor;
flat out vec3 vBandBase;
#if SHADOW_TAPS > 0
flat out vec3 vBandSun;
#endif
out float vHeight;
#endif
#ifdef FOG
uniform vec3 uCameraPos;
out vec3 vFromEye;
#endif
void main() {
    vec3 world = ToWorld(aPosition);
    // The normal through the inverse transpose of the instance's 3x3 (its cofactors), turned
    // round for a mirroring one.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 n = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * aNormal;
    if (dot(c0, cross(c1, c2)) < 0.0) n = -n;
    n *= inversesqrt(max(dot(n, n), 1e-20));
    float ndl = max(dot(n, -uSunDir), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 sun = iColor.rgb * uSunColor * ndl;
#if SHADOW_TAPS > 0
    vBase = vec4(iColor.rgb * ambient, iColor.a);
    vSun = vec4(sun, mix(uShadowBias.y, uShadowBias.x, ndl));
    // The light's projection is orthographic: w stays 1.
    vLight = (uLightViewProj * vec4(world, 1.0)).xyz * 0.5 + 0.5;
#else
    vBase = vec4(iColor.rgb * ambient + sun, iColor.a);
#endif
#ifdef BANDS
    vec3 bandSun = uBandColor * uSunColor * ndl;
    vHeight = aPosition.y;
#if SHADOW_TAPS > 0
    vBandBase = uBandColor * ambient;
    vBandSun = bandSun;
#else
    vBandBase = uBandColor * ambient + bandSun;
#endif
#endif
#ifdef FOG
    vFromEye = world - uCameraPos;
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The #if and #ifdef blocks must match those of kLitVertexBody, since an input the vertex stage
// doesn't write fails to link. A shadow scales only the sun's share, so ambient light stays, and
// outside the map everything counts as lit. With uShadowLightLeft 0.35 and two of three taps lit,
// 0.78 of the sun remains. The band steps need ascending uBands: with -0.223, -0.128, 0.047,
// 0.142, height 0.1 gives 1 - 1 + 1 - 0 = 1, painted, and height 0 gives 0. Fog comes last so that
// it covers shade and bands alike.
inline constexpr const char* kLitFragmentBody = R"(
flat in vec4 vBase;
out vec4 fragColor;
// Software GL runs both sides of a branch, so shadows off means no lookup compiled at all.
#if SHADOW_TAPS > 0
flat in vec4 vSun;
in vec3 vLight;
uniform sampler2DShadow uShadow;
uniform float uShadowLightLeft;
float Shadow() {
    vec3 p = vLight;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float z = p.z - vSun.w;
#if SHADOW_TAPS == 3
    // Three linear-compare taps on a triangle a texel and a bit wide: a soft edge about three
    // texels wide instead of the dotted stair of one nearest tap. (Software GL pays far more
    // than a third again for a fourth tap.)
    vec2 t = 1.0 / vec2(textureSize(uShadow, 0));
    float s = texture(uShadow, vec3(p.xy + vec2(0.0, 1.2) * t, z)) +
              texture(uShadow, vec3(p.xy + vec2(1.04, -0.6) * t, z)) +
              texture(uShadow, vec3(p.xy + vec2(-1.04, -0.6) * t, z));
    return mix(uShadowLightLeft, 1.0, s * (1.0 / 3.0));
#else
    // One linear-compare tap: 2x2 percentage-closer filtering, a one-texel soft edge.
    return mix(uShadowLightLeft, 1.0, texture(uShadow, vec3(p.xy, z)));
#endif
}
#endif
#ifdef FOG
in vec3 vFromEye;
uniform vec3 uFogColor;
uniform vec2 uFog;         // start, end distance
#endif
#ifdef BANDS
flat in vec3 vBandBase;
#if SHADOW_TAPS > 0
flat in vec3 vBandSun;
#endif
in float vHeight;
uniform vec4 uBands; // two bands of the unit mesh's height: from, to, from, to
#endif
void main() {
    vec3 color = vBase.rgb;
#if SHADOW_TAPS > 0
    vec3 sun = vSun.rgb;
#endif
#ifdef BANDS
    float band = step(uBands.x, vHeight) - step(uBands.y, vHeight) + step(uBands.z, vHeight) -
                 step(uBands.w, vHeight);
    color = mix(color, vBandBase, band);
#if SHADOW_TAPS > 0
    sun = mix(sun, vBandSun, band);
#endif
#endif
#if SHADOW_TAPS > 0
    color += sun * Shadow();
#endif
#ifdef FOG
    color = mix(color, uFogColor, smoothstep(uFog.x, uFog.y, length(vFromEye)));
#endif
    fragColor = vec4(color, vBase.a);
}
)";

// The lit programs are put together on first use: version line, "#define FOG" unless the whole view is nearer
// than the fog's start, "#define BANDS" for the banded cone, the SHADOW_TAPS count (0, 1 or 3), these.
inline constexpr const char* kInstanceAttribs = SHORELINE_INSTANCE_ATTRIBS;

// Places casters with the same ToWorld as the lit pass; uLightViewProj must be the matrix the lit
// pass gets too, or the depths compared there belong to different points. The version line is a
// literal of its own because the macro can't expand inside a raw string, and its newline must
// stay, as the directive ends with the line.
inline constexpr const char* kShadowVertex = "#version 330 core\n" SHORELINE_INSTANCE_ATTRIBS R"(
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * vec4(ToWorld(aPosition), 1.0); }
)";

// Empty on purpose: the depth is written by the fixed pipeline from gl_Position, and no colour is
// output, so the pass needs only a depth target.
inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Stretches the unit grid to uSize metres around uCentre. The waves are computed from the world
// position, not the grid's own, so moving uCentre doesn't drag them along. The amplitudes 0.18,
// 0.12 and 0.06 add up to at most 0.36 m: with the default seaLevel of -0.45 as the centre's
// height, the crests stay at or below -0.09. Raising an amplitude means lowering seaLevel as well.
inline constexpr const char* kSeaVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
uniform vec3 uCentre;
uniform float uSize;
uniform float uTime;
out vec3 vWorld;
void main() {
    vec3 p = uCentre + vec3(aPosition.x * uSize, 0.0, aPosition.z * uSize);
    p.y += 0.18 * sin(p.x * 0.21 + uTime * 1.1) + 0.12 * sin(p.z * 0.29 - uTime * 1.5) +
           0.06 * sin((p.x + p.z) * 0.6 + uTime * 2.1);
    vWorld = p;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

inline constexpr const char* kSeaFragment = R"(#version 330 core
in vec3 vWorld;
uniform vec3 uSeaColor;
uniform vec3 uShallowColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    // Facet normals from the screen derivatives give the low-poly sparkle.
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (n.y < 0.0) n = -n;
    vec3 toEye = normalize(uCameraPos - vWorld);
    float ndl = max(dot(n, -uSunDir), 0.0);
    float glint = pow(max(dot(reflect(uSunDir, n), toEye), 0.0), 40.0);
    float dist = distance(vWorld.xz, uCameraPos.xz);
    vec3 water = mix(uShallowColor, uSeaColor, smoothstep(20.0, 160.0, dist));
    vec3 color = water * (0.45 + 0.75 * ndl) + uSunColor * glint * 0.8;
    float fog = smoothstep(uFog.x, uFog.y, distance(vWorld, uCameraPos));
    fragColor = vec4(mix(color, uFogColor, fog), 1.0);
}
)";

// Needs no vertex attributes, just a draw of three vertices: gl_VertexID gives the corners
// (-1,-1), (3,-1) and (-1,3), whose long edge passes through the screen corner (1,1). Depth comes
// out as exactly 1, so against a depth buffer cleared to 1 the test has to accept equal values.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle over the whole screen, at the far plane.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Rebuilds the view ray of each pixel from its point on the far plane; the division by w undoes
// the perspective, and uCameraPos must belong to the same camera as uInvViewProj. dir.y is the
// sine of the elevation, so the top colour is reached at 0.35, about 20 degrees up. uFadeFrom must
// stay below 0.35, as smoothstep is undefined otherwise.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform float uFadeFrom;   // below this slope only the horizon colour shows
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float t = smoothstep(uFadeFrom, 0.35, dir.y);
    fragColor = vec4(mix(uSkyHorizon, uSkyTop, t), 1.0);
}
)";

inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iPositionSize.w;
    vCorner = aCorner;
    vColor = iColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Cuts a soft disc out of the quad: r is 1 at the middle of an edge when the corners lie at ±0.5.
// Alpha is full up to r = 0.8, half at 0.9 and gone at 1. The discard drops the quad's corners and
// nearly faded particles before they reach blending or depth. The colour isn't multiplied by
// alpha, so the blend function has to do it.
inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.8, 1.0, r));
    if (a <= 0.003) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Takes positions already in world space, so there is no instance matrix here. Colour belongs to
// each vertex and blends along the line where its two ends differ.
inline constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Lines get no light, shadow or fog, so they keep their colour at any distance; alpha counts only
// while blending is on.
inline constexpr const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

#undef SHORELINE_INSTANCE_ATTRIBS

} // namespace shoreline::shaders
