// Trim loops of the tessellation as the routines hold them: per region and
// loop a closed polyline (u and v arrays, the last point repeating the
// first), its highest point index and its bounding box, with the pointer
// tables double***, long**, double** built over them. Also an independent
// winding-number test and the shoelace area of a polygon.
#ifndef KNOTWORK_TESTS_SUPPORT_TRIM_LOOPS_H
#define KNOTWORK_TESTS_SUPPORT_TRIM_LOOPS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace kwtest {

using UV = std::array<double, 2>;

// Winding number of the closed polygon P (last point not repeated) about
// (u, v); nonzero means inside for a simple polygon.
inline int winding_number(const std::vector<UV> &P, double u, double v) {
    int w = 0;
    const size_t n = P.size();
    for (size_t i = 0; i < n; ++i) {
        const UV &a = P[i];
        const UV &b = P[(i + 1) % n];
        const double cr = (b[0] - a[0]) * (v - a[1]) - (u - a[0]) * (b[1] - a[1]);
        if (a[1] <= v) {
            if (b[1] > v && cr > 0) ++w;
        } else if (b[1] <= v && cr < 0) {
            --w;
        }
    }
    return w;
}

// Signed area (counter-clockwise positive) of the polygon P.
inline double shoelace(const std::vector<UV> &P) {
    double s = 0.0;
    for (size_t i = 0; i < P.size(); ++i) {
        const UV &a = P[i];
        const UV &b = P[(i + 1) % P.size()];
        s += a[0] * b[1] - b[0] * a[1];
    }
    return 0.5 * s;
}

// The loops of several regions. Add loops (points without the closing
// repeat) region by region, loop 0 first, then call build().
class LoopSet {
public:
    void add(long region, const std::vector<UV> &pts) {
        if (static_cast<long>(loops_.size()) <= region) loops_.resize(region + 1);
        loops_[region].push_back(pts);
    }

    void build() {
        const size_t R = loops_.size();
        u_.assign(R, {});
        v_.assign(R, {});
        last_.assign(R, {});
        box_.assign(4, std::vector<std::vector<double>>(R));
        for (size_t r = 0; r < R; ++r)
            for (const auto &loop : loops_[r]) {
                std::vector<double> u, v;
                for (const UV &p : loop) {
                    u.push_back(p[0]);
                    v.push_back(p[1]);
                }
                u.push_back(loop[0][0]);
                v.push_back(loop[0][1]);
                box_[0][r].push_back(*std::min_element(u.begin(), u.end()));
                box_[1][r].push_back(*std::max_element(u.begin(), u.end()));
                box_[2][r].push_back(*std::min_element(v.begin(), v.end()));
                box_[3][r].push_back(*std::max_element(v.begin(), v.end()));
                last_[r].push_back(static_cast<long>(u.size()) - 1);
                u_[r].push_back(std::move(u));
                v_[r].push_back(std::move(v));
            }
        rebuild_pointers();
    }

    // Pointer tables; valid until the next build().
    double ***U() { return upp_.data(); }
    double ***V() { return vpp_.data(); }
    long *loopLast() { return loop_last_.data(); }
    long **pointLast() { return lpp_.data(); }
    long R() const { return static_cast<long>(loops_.size()) - 1; }
    double **box(int k) { return bpp_[k].data(); }  // 0 umin, 1 umax, 2 vmin, 3 vmax
    std::vector<UV> points(long r, long l) const {
        std::vector<UV> out;
        for (long i = 0; i <= last_[r][l]; ++i) out.push_back({u_[r][l][i], v_[r][l][i]});
        return out;
    }
    double *u(long r, long l) { return u_[r][l].data(); }
    double *v(long r, long l) { return v_[r][l].data(); }
    long last(long r, long l) const { return last_[r][l]; }
    // Overwrite a stated loop box entry (k as in box()).
    void set_box(int k, long r, long l, double value) { box_[k][r][l] = value; }

private:
    void rebuild_pointers() {
        const size_t R = loops_.size();
        up_.assign(R, {});
        vp_.assign(R, {});
        upp_.clear();
        vpp_.clear();
        lpp_.clear();
        loop_last_.clear();
        for (size_t r = 0; r < R; ++r) {
            for (size_t l = 0; l < u_[r].size(); ++l) {
                up_[r].push_back(u_[r][l].data());
                vp_[r].push_back(v_[r][l].data());
            }
            loop_last_.push_back(static_cast<long>(u_[r].size()) - 1);
        }
        for (size_t r = 0; r < R; ++r) {
            upp_.push_back(up_[r].data());
            vpp_.push_back(vp_[r].data());
            lpp_.push_back(last_[r].data());
        }
        for (int k = 0; k < 4; ++k) {
            bpp_[k].clear();
            for (size_t r = 0; r < R; ++r) bpp_[k].push_back(box_[k][r].data());
        }
    }

    std::vector<std::vector<std::vector<UV>>> loops_;
    std::vector<std::vector<std::vector<double>>> u_, v_;
    std::vector<std::vector<long>> last_;
    std::vector<std::vector<std::vector<double>>> box_;
    std::vector<std::vector<double *>> up_, vp_;
    std::vector<double **> upp_, vpp_;
    std::vector<long *> lpp_;
    std::vector<long> loop_last_;
    std::array<std::vector<double *>, 4> bpp_;
};

// An axis-parallel rectangle as a counter-clockwise loop.
inline std::vector<UV> rectangle(double u0, double u1, double v0, double v1) {
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
}

// The same rectangle clockwise (a hole).
inline std::vector<UV> rectangle_cw(double u0, double u1, double v0, double v1) {
    return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
}

}  // namespace kwtest

#endif
