// The face of the tube as the output sees it: where an output pixel lands on
// the curved, rounded glass and how much of the pixel the glass covers.
// Positions on the face are in picture heights from its centre, y down.
// Expects the tube record as `u` (TubeUniforms).
#ifndef ORVELUNE_TUBE_FACE_GLSL
#define ORVELUNE_TUBE_FACE_GLSL

const float kPi = 3.14159265;

float sq(float x) { return x * x; }

vec2 outputSize() { return vec2(u.outputWidth, u.outputHeight); }

// Squared distance from the centre of the face, 1 at its corners.
float radial2(vec2 q) { return 0.5 * (sq(q.x / (0.5 * u.aspect)) + sq(2.0 * q.y)); }

// Distance from the rounded rectangle of the face (negative inside).
float faceDistance(vec2 q, vec2 halfSize, float radius) {
  const vec2 d = abs(q) - halfSize + radius;
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - radius;
}

vec2 faceHalfSize() { return vec2(0.5 * u.aspect, 0.5); }

struct FacePoint {
  vec2 q;           // on the face
  float cover;      // how much of the pixel the face covers
  float pixelSize;  // the pixel's size on the face, in picture heights
};

// The face behind output pixel centre `pixel` (in output pixels).
FacePoint facePoint(vec2 pixel) {
  vec2 uv = pixel / outputSize();
  if (u.rowZeroIsBottom != 0u) uv.y = 1.0 - uv.y;
  const vec2 w = (uv - 0.5) * vec2(u.aspect, 1.0) / u.screenZoom;
  const float rho2 = radial2(w);
  FacePoint f;
  // The bulging glass magnifies towards its rim.
  f.q = w * (1.0 + u.curvature * rho2);
  f.pixelSize = u.pixelPH * (1.0 + 3.0 * u.curvature * rho2);
  f.cover = clamp(0.5 - faceDistance(f.q, faceHalfSize(), u.cornerRadius) / f.pixelSize, 0.0, 1.0);
  return f;
}

#endif
