/*
 * Holds the GLSL text of the window's programs, to be compiled in pairs of a vertex and a fragment
 * stage that meet through their in and out names. A fragment input needs an output of the same
 * name and type in its vertex stage, so the two must be changed together. TERRAIN and SHADOWS
 * switch declarations as well as code, so both stages of a program need the same defines. Solids
 * are lit per pixel, while terrain brings its light and fog from the vertices and looks up only
 * textures and shadow per pixel. The fog formula is written out in three places, LitVertex,
 * LightingCommon and ParticleFragment, which must agree or objects would fade differently at the
 * same distance.
 */
#include "platform/window/Shaders.h"

namespace mudlark::platform::window::shaders {

// Shared by the lit, water and blob programs.
const char* const LitVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec3 uScale;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vTex;
out vec3 vLocalNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadow;
#ifdef TERRAIN
// The ground is matte and its triangles a few metres across: its diffuse light, surface blend
// and fog vary slowly enough to be worked out at the vertices, which software renderers shade
// far fewer of than pixels.
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec4 uFog;
uniform float uTexScale;
out vec3 vAmbient;
out vec3 vSun;
out vec4 vGroundUv;  // grass and track (xy), rock (zw)
out vec3 vBlend;     // how much track, how much rock, the fog
#endif
void main() {
    vec4 w = uModel * vec4(aPosition, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uNormalMatrix) * aNormal;
    vTex = aPosition * uScale;
    vLocalNormal = aNormal;
    vColor = aColor;
    vUv = aUv;
#ifdef SHADOWS
    vShadow = uShadowMatrix * w;
#else
    vShadow = vec4(0.0);
#endif
#ifdef TERRAIN
    vec3 n = normalize(vNormal);
    vAmbient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vSun = uSunColor * max(dot(n, -uSunDir), 0.0);
    vec2 uv = w.xz * uTexScale;
    vGroundUv = vec4(uv, vec2(uv.x + uv.y, w.y * uTexScale) * 0.7);
    float slope = 1.0 - clamp(n.y, 0.0, 1.0);
    // The vertex colour tints the grass (its region); its alpha is how much grass shows, low on
    // worn tracks.
    float d = length(w.xyz - uCameraPos);
    float fog = 0.0;
    if (uFog.x > 1.5) fog = 1.0 - exp(-d * uFog.w);
    else if (uFog.x > 0.5) fog = clamp((d - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    vBlend = vec3(max(smoothstep(0.12, 0.28, slope), 1.0 - aColor.a), smoothstep(0.32, 0.5, slope),
                  fog);
#endif
    gl_Position = uViewProj * w;
}
)";

const char* const LightingCommon = R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec4 uFog;
#ifdef SHADOWS
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowTaps;
#endif
in vec4 vShadow;
float sunShadow(vec3 n) {
#ifdef SHADOWS
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = clamp(1.0 - max(dot(n, -uSunDir), 0.0), 0.0, 1.0);
    p.z -= 0.0015 + 0.004 * slope;
    float s = texture(uShadowMap, p);
    if (uShadowTaps > 1.5) {
        float t = uShadowTexel * 1.5;
        s += texture(uShadowMap, p + vec3(t, t, 0.0));
        s += texture(uShadowMap, p + vec3(-t, t, 0.0));
        s += texture(uShadowMap, p + vec3(t, -t, 0.0));
        s += texture(uShadowMap, p + vec3(-t, -t, 0.0));
        s *= 0.2;
    }
    // Fade out towards the far edge of the map so its end never shows as a line.
    vec2 e = abs(p.xy - 0.5) * 2.0;
    float edge = smoothstep(0.8, 1.0, max(e.x, e.y));
    return mix(s, 1.0, edge);
#else
    return 1.0;
#endif
}
vec3 applyFog(vec3 color, vec3 world) {
    float d = length(world - uCameraPos);
    float f = 0.0;
    if (uFog.x > 1.5) f = 1.0 - exp(-d * uFog.w);
    else if (uFog.x > 0.5) f = clamp((d - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0);
    return mix(color, uFogColor, f);
}
)";

// Terrain mixes in track first and rock second, so steep ground shows rock even where a track
// crosses it. Other solids are textured along the axis their local normal points to most, so the
// pattern stays fixed to an object as it turns. Vertex alpha chooses the tint: above 0.75 the main
// colour, above 0.25 the accent, otherwise none, so 0.5 takes the accent. Normals of back faces
// are flipped to light both sides of thin parts. Emissive surfaces skip both light and fog.
const char* const LitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vTex;
in vec3 vLocalNormal;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;

#ifdef TERRAIN
uniform sampler2D uTexGround;
uniform sampler2D uTexRock;
in vec3 vAmbient;
in vec3 vSun;
in vec4 vGroundUv;
in vec3 vBlend;

void main() {
    vec3 color = texture(uTex, vGroundUv.xy).rgb * uColor.rgb * vColor.rgb;
    color = mix(color, texture(uTexGround, vGroundUv.xy * 1.3).rgb * vec3(0.56, 0.45, 0.33),
                vBlend.x);
    color = mix(color, texture(uTexRock, vGroundUv.zw).rgb * vec3(0.52, 0.5, 0.48), vBlend.y);
    color *= vAmbient + vSun * sunShadow(vNormal);
    fragColor = vec4(mix(color, uFogColor, vBlend.z), uColor.a);
}
#else
uniform vec3 uAccent;
uniform float uTexScale;
uniform float uEmissive;
uniform float uGloss;

vec3 surface() {
    vec3 an = abs(vLocalNormal);
    vec2 uv = an.x > an.y && an.x > an.z ? vTex.zy : (an.y > an.z ? vTex.xz : vTex.xy);
    vec3 tex = texture(uTex, uv * uTexScale).rgb;
    vec3 tint = vColor.a > 0.75 ? uColor.rgb : (vColor.a > 0.25 ? uAccent : vec3(1.0));
    return tex * tint * vColor.rgb;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = surface();
    vec3 color;
    if (uEmissive > 0.5) {
        color = base;
    } else {
        float ndl = max(dot(n, -uSunDir), 0.0);
        float sh = ndl > 0.0 ? sunShadow(n) : 1.0;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 h = normalize(v - uSunDir);
        float spec = uGloss > 0.0 ? pow(max(dot(n, h), 0.0), 16.0 + 80.0 * uGloss) * uGloss : 0.0;
        // A little sky in glossy surfaces, strongest at grazing angles.
        float rim = uGloss * pow(1.0 - max(dot(n, v), 0.0), 4.0) * 0.35;
        color = base * (ambient + uSunColor * ndl * sh) + uSunColor * spec * sh + uAmbientSky * rim;
        color = applyFog(color, vWorld);
    }
    fragColor = vec4(color, uColor.a);
}
#endif
)";

// Passes on nothing but the position, as depth comes from gl_Position alone. Any change to how
// LitVertex places vertices must be repeated here, or shadows would part from their objects.
const char* const DepthVertex = R"(
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

// The colour is a constant because only depth matters. Nothing is discarded, so a surface casts
// its whole outline whatever its texture or alpha.
const char* const DepthFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

const char* const WaterFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform sampler2D uNormals;
uniform vec4 uColor;
uniform float uTime;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
out vec4 fragColor;

vec3 ripple(vec2 uv) {
    vec3 t = texture(uNormals, uv).rgb * 2.0 - 1.0;
    return vec3(t.x, t.y, t.z);
}

void main() {
    vec2 p = vWorld.xz;
    vec3 a = ripple(p * 0.045 + vec2(0.021, 0.013) * uTime);
    vec3 b = ripple(p * 0.11 + vec2(-0.017, 0.029) * uTime);
    vec3 c = ripple(p * 0.31 + vec2(0.043, -0.031) * uTime);
    vec3 n = normalize(vec3(a.x + b.x * 0.7 + c.x * 0.35, 2.2, a.z + b.z * 0.7 + c.z * 0.35));
    vec3 surfaceUp = normalize(vNormal);
    // Tilt the ripples onto the surface (water planes are nearly level).
    n = normalize(n + surfaceUp - vec3(0.0, 1.0, 0.0));
    vec3 v = normalize(uCameraPos - vWorld);
    float ndv = max(dot(n, v), 0.0);
    float fresnel = 0.08 + 0.92 * pow(1.0 - ndv, 4.0);
    vec3 r = reflect(-v, n);
    vec3 sky = mix(uSkyHorizon, uSkyTop, clamp(r.y * 1.6, 0.0, 1.0));
    float sh = sunShadow(n);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, 0.8);
    float ndl = max(dot(surfaceUp, -uSunDir), 0.0);
    vec3 body = uColor.rgb * (ambient * 0.9 + uSunColor * ndl * 0.6 * sh);
    // Light scattered in the water shows the ripples' troughs and crests.
    body *= 0.85 + 0.3 * clamp(a.y + b.y - 1.2, -1.0, 1.0);
    vec3 color = mix(body, sky, fresnel);
    float glint = pow(max(dot(reflect(uSunDir, n), v), 0.0), 220.0) * 3.0 * sh;
    color += uSunColor * glint;
    color = applyFog(color, vWorld);
    float alpha = clamp(mix(uColor.a, 1.0, fresnel) + glint, 0.0, 1.0);
    fragColor = vec4(color, alpha);
}
)";

// Takes aPosition.xy directly as clip coordinates, with no model matrix. Depth 0.9999 lies just
// inside the far plane, so the sky isn't clipped and nearer geometry covers it. The matrix and
// uCameraPos must belong to the same camera, or the rays would tilt.
const char* const SkyVertex = R"(
in vec3 aPosition;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
    // The ray through each corner of the far plane; interpolated across the screen it stays on
    // that plane, so the fragments need only normalise it.
    vec4 far = uInvViewProj * vec4(aPosition.xy, 1.0, 1.0);
    vRay = far.xyz / far.w - uCameraPos;
    gl_Position = vec4(aPosition.xy, 0.9999, 1.0);
}
)";

// The upper gradient runs from 0 at the horizon to 1 overhead and climbs fastest low down: t =
// 0.25 already gives 0.54. The sun's glow is its cosine to the 12th power, built from squarings
// instead of pow. Clouds lie on a flat layer reached by dividing by height; the added 0.12 keeps
// that finite at the horizon. At cloudiness 0.5, texture values from 0.5 to 0.9 go from clear to
// covered. Haze is mixed last so that it also veils sun and clouds.
const char* const SkyFragment = R"(
in vec3 vRay;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform float uCloudiness;
uniform float uCloudDetail;
uniform float uTime;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float t = dir.y;
    vec3 color;
    if (t >= 0.0) {
        color = mix(uSkyHorizon, uSkyTop, sqrt(t) * (1.1 - 0.1 * t));
    } else {
        color = mix(uSkyHorizon, uSkyGround, clamp(-t * 4.0, 0.0, 1.0));
    }
    float sun = max(dot(dir, -uSunDir), 0.0);
    float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4;
    float glow = s8 * s4 * 0.18;
    float disc = smoothstep(0.9985, 0.9995, sun) * 0.6;
    color += uSunColor * (glow + disc);
    if (uCloudiness > 0.0 && t > 0.0) {
        vec2 uv = dir.xz / (t + 0.12) * 0.18 + vec2(uTime * 0.004, uTime * 0.0015);
        float c = texture(uClouds, uv).r;
        if (uCloudDetail > 0.5) c = c * 0.7 + texture(uClouds, uv * 2.7).r * 0.3;
        float cover = smoothstep(1.0 - uCloudiness, 1.2 - uCloudiness * 0.6, c);
        cover *= smoothstep(0.0, 0.18, t);
        vec3 cloud = mix(vec3(0.93, 0.94, 0.96), uSkyHorizon * 0.9, 0.25) + uSunColor * s4 * s2 * 0.15;
        color = mix(color, cloud, cover * 0.85);
    }
    // The horizon dissolves into the haze, so the fogged ground meets the sky without a seam.
    float haze = 1.0 - smoothstep(0.0, 0.16, abs(t));
    color = mix(color, uFogColor, haze * 0.85);
    fragColor = vec4(color, 1.0);
}
)";

// Corners arrive already in world space, so there is no model matrix. The normal's x carries the
// shape code instead of a direction; it is interpolated, so all corners of one particle must hold
// the same value.
const char* const ParticleVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vShape;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aNormal.x;
    vWorld = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// A soft particle is opaque to a quarter of its radius and gone at the rim, with half its alpha at
// 0.625. Fog takes over at most 70 percent of the colour, so distant particles stay visible.
const char* const ParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vShape;
in vec3 vWorld;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec4 uFog;
out vec4 fragColor;
void main() {
    float alpha;
    if (vShape > 0.5) {
        alpha = 1.0;  // confetti: a solid flake
    } else {
        float d = length(vUv * 2.0 - 1.0);
        alpha = 1.0 - smoothstep(0.25, 1.0, d);
    }
    vec3 color = vColor.rgb;
    float d = length(vWorld - uCameraPos);
    float f = uFog.x > 1.5 ? 1.0 - exp(-d * uFog.w)
            : (uFog.x > 0.5 ? clamp((d - uFog.y) / max(uFog.z - uFog.y, 0.001), 0.0, 1.0) : 0.0);
    fragColor = vec4(mix(color, uFogColor, f * 0.7), vColor.a * alpha);
}
)";

// Full strength reaches 55 percent of the way out and ends at the quad's edge, leaving the corners
// clear. On a stretched quad the disc becomes an ellipse.
const char* const BlobFragment = R"(
in vec2 vUv;
uniform float uStrength;
out vec4 fragColor;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float d = length(p);
    fragColor = vec4(0.0, 0.0, 0.0, (1.0 - smoothstep(0.55, 1.0, d)) * uStrength);
}
)";

// Pixels count from the top left with y downwards, so y is flipped for clip space: on a 1280 x 720
// screen, (640, 180) becomes (0, 0.5).
const char* const UiVertex = R"(
in vec2 aPosition;
in vec4 aShape;
in vec2 aUv;
in vec4 aColor;
in vec3 aExtra;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec3 vExtra;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vExtra = aExtra;
    vec2 ndc = vec2(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// vShape holds the pixel's offset from the rectangle's centre and the half-size; d is the signed
// distance to the rounded outline, negative inside. With half-size 50 x 20 and radius 8, the point
// (50, 0) gives d = 0 and half coverage, which smooths the edge over one pixel. A positive
// vExtra.z widens that to a fade of this many pixels either side. With neither radius nor softness
// the test is skipped and the quad's own edges stand.
const char* const UiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec3 vExtra;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vExtra.y > 0.5) {
        // A glyph: the atlas holds coverage in red.
        c.a *= texture(uTex, vUv).r;
    } else {
        c *= texture(uTex, vUv);
    }
    float radius = vExtra.x;
    float soft = vExtra.z;
    if (radius > 0.0 || soft > 0.0) {
        vec2 q = abs(vShape.xy) - (vShape.zw - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        c.a *= soft > 0.0 ? 1.0 - smoothstep(-soft, soft, d) : clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = c;
}
)";

}  // namespace mudlark::platform::window::shaders
