// Mat4: a 4 × 4 float matrix for the renderer, column-major as GL takes it (m[column * 4 + row]).
// Points are columns on the right: Translation(t) * Rotation(r) * Scale(s) scales first.
#pragma once

#include <cmath>

#include "platform/core/math.h"

namespace plovane {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }

    static Mat4 Translation(Vec3 t) {
        Mat4 r;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
        return r;
    }
    static Mat4 Scale(Vec3 s) {
        Mat4 r;
        r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
        return r;
    }
    static Mat4 Rotation(Quat q) {
        Mat4 r;
        Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
        r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
        r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
        r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
        return r;
    }
    static Mat4 TRS(Vec3 t, Quat q, Vec3 s) { return Translation(t) * Rotation(q) * Scale(s); }
    /// View space (x right, y up, z the distance ahead) to GL clip space; `fovY` in degrees.
    static Mat4 Perspective(float fovY, float aspect, float nearClip, float farClip) {
        float f = 1.0f / std::tan(fovY * 0.5f * 3.14159265f / 180.0f);
        Mat4 r;
        r.m[0] = f / aspect;
        r.m[5] = f;
        r.m[10] = (farClip + nearClip) / (farClip - nearClip);
        r.m[11] = 1;  // w = distance ahead
        r.m[14] = -2 * farClip * nearClip / (farClip - nearClip);
        r.m[15] = 0;
        return r;
    }
    /// Pixels (origin bottom-left, w × h) to GL clip space, z kept at 0.
    static Mat4 Ortho(float w, float h) {
        Mat4 r;
        r.m[0] = 2 / w, r.m[5] = 2 / h, r.m[10] = 0;
        r.m[12] = -1, r.m[13] = -1;
        return r;
    }

    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, c);
                r.at(row, c) = sum;
            }
        return r;
    }
    Vec3 TransformPoint(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    /// Clip-space w of the point (the distance ahead for a perspective matrix).
    Vec3 column(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2]}; }
};

}  // namespace plovane
