/*
 * Source text for the programs that draw meshes, sky, particles, ribbons and UI, each a vertex
 * stage followed by its fragment stage. Data flows from numbered attributes through the vertex
 * outputs into fragment inputs of the same name and type, so a rename or type change must be made
 * in both stages. The attribute locations and uniform names are a contract with the C++ code that
 * sets up the vertex arrays and looks the uniforms up. The sky pair reads no attributes and works
 * from the vertex number alone, while the UI pair has no matrix and expects positions already in
 * clip space.
 */
#include "engine/render/gl/GlShaderSources.h"

namespace engine::gl_shaders {

// The instance's model matrix arrives as four columns and its normal matrix as three, because one
// attribute holds at most a vec4. The normal leaves unnormalised, since interpolation would change
// its length anyway; the lit fragment stage normalises it. Only rgb is converted to linear: alpha
// is coverage, and iEmission.w is the smoothness that the fragment stage turns into shininess. The
// max() in toLinear matters because pow() of a negative base is undefined. An authored 0.5 becomes
// about 0.22.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iEmission;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;     // linear
out vec4 vEmission;  // linear
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
void main() {
  vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vUv = aUv;
  // An instance has one colour: converting it here, not per pixel, spares the software renderer.
  vColor = vec4(toLinear(iColor.rgb), iColor.a);
  vEmission = vec4(toLinear(iEmission.rgb), iEmission.w);
  gl_Position = uViewProjection * world;
}
)";

// Compiled in variants: LIT (lighting, shadows, fog) and TEXTURED (a texture other than plain white),
// so that no pixel pays for what its batch does not use.
const char* const kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vEmission;
uniform sampler2D uTexture;
uniform vec3 uEye;
uniform int uLightCount;
uniform vec4 uLightPosition[4];   // xyz position, w type (0 directional, 1 point, 2 spot)
uniform vec4 uLightDirection[4];  // xyz travel direction, w cosine of the spot's half angle
uniform vec4 uLightColor[4];      // rgb linear colour times intensity, w range
uniform vec3 uAmbientSky;         // linear, from above
uniform vec3 uAmbientEquator;     // from the horizon
uniform vec3 uAmbientGround;      // from below
uniform vec3 uFogColor;           // linear
uniform float uFogDensity;
uniform int uShadowOn;            // light 0 casts shadows
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalBias;
uniform float uShadowDistance;
out vec4 fragColor;

// Fraction of the main light that reaches the point: four filtered comparisons, fading out towards the
// end of the shadowed distance.
float Lit(vec3 n, vec3 l) {
  vec3 p = vWorld + n * uShadowNormalBias * (2.0 - max(dot(n, l), 0.0));
  vec3 s = (uShadowMatrix * vec4(p, 1.0)).xyz * 0.5 + 0.5;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
  float sum = 0.0;
  sum += texture(uShadowMap, vec3(s.xy + vec2(-0.6, -0.6) * texel, s.z));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.6, -0.6) * texel, s.z));
  sum += texture(uShadowMap, vec3(s.xy + vec2(-0.6, 0.6) * texel, s.z));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.6, 0.6) * texel, s.z));
  float fade = smoothstep(uShadowDistance * 0.75, uShadowDistance, length(uEye - vWorld));
  return mix(sum * 0.25, 1.0, fade);
}

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toSrgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }

void main() {
#ifdef TEXTURED
  vec4 tex = texture(uTexture, vUv);
  vec3 albedo = vColor.rgb * toLinear(tex.rgb);
  float alpha = vColor.a * tex.a;
#else
  vec3 albedo = vColor.rgb;
  float alpha = vColor.a;
#endif
  vec3 emission = vEmission.rgb;
#ifndef LIT
  fragColor = vec4(toSrgb(albedo + emission), alpha);
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uEye - vWorld);
  float smoothness = vEmission.w;
  float shininess = exp2(10.0 * smoothness + 1.0);
  float specularStrength = 0.04 + 0.5 * smoothness * smoothness;

  vec3 diffuse = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
  vec3 specular = vec3(0.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l;
    float attenuation = 1.0;
    if (uLightPosition[i].w < 0.5) {
      l = -uLightDirection[i].xyz;
    } else {
      vec3 d = uLightPosition[i].xyz - vWorld;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      float falloff = clamp(1.0 - dist / uLightColor[i].w, 0.0, 1.0);
      attenuation = falloff * falloff;
      if (uLightPosition[i].w > 1.5) {
        float cosine = dot(-l, uLightDirection[i].xyz);
        float edge = uLightDirection[i].w;
        attenuation *= smoothstep(edge, mix(edge, 1.0, 0.2), cosine);
      }
    }
    float ndl = max(dot(n, l), 0.0);
    if (i == 0 && uShadowOn == 1 && ndl > 0.0) attenuation *= Lit(n, l);
    vec3 h = normalize(l + v);
    vec3 radiance = uLightColor[i].rgb * attenuation;
    diffuse += radiance * ndl;
    specular += radiance * pow(max(dot(n, h), 0.0), shininess) * specularStrength * ndl * (shininess + 8.0) / 32.0;
  }
  float facing = 1.0 - max(dot(n, v), 0.0);
  float facing2 = facing * facing;
  float fresnel = facing2 * facing2 * facing;
  vec3 rim = uAmbientSky * fresnel * (0.15 + 0.6 * smoothness);
  vec3 color = albedo * diffuse + specular + rim + emission;
  float fog = 1.0 - exp(-uFogDensity * uFogDensity * dot(uEye - vWorld, uEye - vWorld));
  color = mix(color, uFogColor, clamp(fog, 0.0, 1.0));
  fragColor = vec4(toSrgb(color), alpha);
#endif
}
)";

// Needs a draw of three vertices starting at 0. Vertex numbers 0, 1 and 2 give the corners
// (-1,-1), (3,-1) and (-1,3), whose triangle contains the whole clip square. Depth is 1.0, the far
// plane, so over a depth buffer cleared to 1 the sky passes a less-or-equal test but not a strict
// less. vNear and vFar leave as homogeneous points: they interpolate linearly across the screen,
// and the division by w has to wait for the fragment stage. The matrix is inverted per vertex, not
// per pixel.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uViewProjection;
out vec4 vNear;
out vec4 vFar;
out vec2 vNdc;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  mat4 inverseViewProjection = inverse(uViewProjection);
  vNear = inverseViewProjection * vec4(p, -1.0, 1.0);
  vFar = inverseViewProjection * vec4(p, 1.0, 1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray runs from the pixel's near point to its far point. Under an orthographic camera all
// rays are parallel and would give one flat colour, so the gradient follows screen height instead:
// vNdc.y from -1 to 1 maps to y from -0.4 to 0.6, and the sun is left out. Below the horizon the
// ground colour is reached in full at y = -1/3. The disc's power is 512 + 256 + 128 = 896, so
// uSunDirection must have unit length: 1% too long would brighten the disc's centre several
// thousand times.
const char* const kSkyFragment = R"(#version 330 core
in vec4 vNear;
in vec4 vFar;
in vec2 vNdc;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uExposure;
uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;
uniform int uOrthographic;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  float y = uOrthographic == 1 ? vNdc.y * 0.5 + 0.1 : dir.y;
  // Square roots and repeated squaring stand in for pow(): on a software renderer the sky is most of
  // the screen, and each pow() is a logarithm and an exponential per pixel.
  vec3 color;
  if (y >= 0.0)
    color = mix(uHorizon, uTop, sqrt(clamp(y, 0.0, 1.0)));
  else
    color = mix(uHorizon, uGround, sqrt(clamp(-y * 3.0, 0.0, 1.0)));
  if (uOrthographic == 0) {
    float s8 = max(dot(dir, uSunDirection), 0.0);
    s8 *= s8;
    s8 *= s8;
    s8 *= s8;
    float s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32, s128 = s64 * s64, s256 = s128 * s128;
    float s512 = s256 * s256;
    // About sun^900 for the disc and sun^24 for the glow around it.
    color += uSunColor * (s512 * s256 * s128 * 2.0 + s16 * s8 * 0.18);
  }
  fragColor = vec4(color * uExposure, 1.0);
}
)";

// Builds a camera-facing square from six vertices per particle, so the attributes must advance per
// instance and the draw must start at vertex 0, or gl_VertexID would index past kCorners.
// iCentreSize.w is the full side length: with a size of 2 and unit camera vectors the corners lie
// 1 to the right or left and 1 up or down from the centre.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 iCentreSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
const vec2 kCorners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
void main() {
  vec2 corner = kCorners[gl_VertexID];
  float halfSize = iCentreSize.w * 0.5;
  vec3 world = iCentreSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * halfSize;
  vCorner = corner;
  vColor = iColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// r is 0 at the centre, 1 at the middle of a side and about 1.41 in a corner, so the square shows
// as a disc: opaque up to 0.55, faded out at 1, discarded beyond. The white core takes 60% at the
// centre but only 7.5% at r = 0.5. Colour is not multiplied by alpha here, so blending has to do
// that.
const char* const kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float alpha = 1.0 - smoothstep(0.55, 1.0, r);
  if (alpha <= 0.0) discard;
  // A hot core makes sparks and flashes read as light.
  vec3 color = mix(vColor.rgb, vec3(1.0), pow(max(1.0 - r, 0.0), 3.0) * 0.6);
  fragColor = vec4(color, vColor.a * alpha);
}
)";

// Positions are already in world space, so there is no model matrix. Colour comes per vertex and
// is interpolated, which lets a ribbon change colour or fade along its length.
const char* const kRibbonVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Texture and vertex colour multiply, alpha included, so a plain white texture leaves the vertex
// colour as it is. The result is not premultiplied.
const char* const kRibbonFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  // Soft edges across the ribbon.
  float edge = smoothstep(0.0, 0.3, vUv.y) * smoothstep(1.0, 0.7, vUv.y);
  vec4 tex = texture(uTexture, vUv);
  fragColor = vec4(vColor.rgb * tex.rgb, vColor.a * tex.a * edge);
}
)";

// With z fixed at 0 and w at 1 the quads carry no depth order: what is drawn later covers what
// came before.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The distance field grows towards the inside of a glyph, with its outline near 0.5. w widens the
// soft edge to suit the size on screen; its floor of 0.001 keeps the two smoothstep limits apart
// where d is flat. With fwidth(d) = 0.1, w is 0.07 and edge 0.472, so coverage rises from d =
// 0.402 to 0.542. The shift of the edge stops at 0.06, reached at w = 0.15. The branch hangs on a
// uniform, so neighbouring pixels take the same side and fwidth stays defined.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uDistanceField;
out vec4 fragColor;
void main() {
  if (uDistanceField == 1) {
    float d = texture(uTexture, vUv).r;
    float w = max(fwidth(d) * 0.7, 1e-3);
    // Small text reads a little heavier, as hinted text would, so hairlines survive.
    float edge = 0.5 - min(w * 0.4, 0.06);
    float coverage = smoothstep(edge - w, edge + w, d);
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
  } else {
    fragColor = vColor * texture(uTexture, vUv);
  }
}
)";

}  // namespace engine::gl_shaders
