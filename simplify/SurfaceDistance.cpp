#include "SurfaceDistance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace simplify {
namespace {

struct Point {
  double x, y, z;
};

Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator*(double s, const Point& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double SquaredLength(const Point& a) { return Dot(a, a); }

Point VertexOf(const TriangleSurface& surface, size_t index) {
  const float* p = surface.positions + 3 * size_t{surface.indices[index]};
  return {p[0], p[1], p[2]};
}

// The squared distance from `p` to the segment from `a` to `b`.
double SquaredToSegment(const Point& p, const Point& a, const Point& b) {
  const Point ab = b - a;
  const double length = SquaredLength(ab);
  double t = length > 0.0 ? Dot(p - a, ab) / length : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return SquaredLength(p - (a + t * ab));
}

// The squared distance from `p` to the triangle `a`, `b`, `c`: the nearest
// point found by the region of the triangle's plane that `p` projects into
// (a corner's, an edge's or the inside).
double SquaredToTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
  const Point ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0.0 && d2 <= 0.0) return SquaredLength(ap);
  const Point bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0.0 && d4 <= d3) return SquaredLength(bp);
  const Point cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0.0 && d5 <= d6) return SquaredLength(cp);
  const double vc = d1 * d4 - d3 * d2;
  const double vb = d5 * d2 - d1 * d6;
  const double va = d3 * d6 - d5 * d4;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return SquaredToSegment(p, a, b);
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return SquaredToSegment(p, a, c);
  if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) return SquaredToSegment(p, b, c);
  const double sum = va + vb + vc;
  if (!(sum > 0.0)) {
    // No area: the nearest point is on one of its edges.
    return std::min(
        {SquaredToSegment(p, a, b), SquaredToSegment(p, b, c), SquaredToSegment(p, c, a)});
  }
  const Point nearest = a + (vb / sum) * ab + (vc / sum) * ac;
  return SquaredLength(p - nearest);
}

struct Box {
  double low[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  double high[3] = {-std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};
  void Add(const Point& p) {
    const double values[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], values[a]);
      high[a] = std::max(high[a], values[a]);
    }
  }
  void Add(const Box& other) {
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], other.low[a]);
      high[a] = std::max(high[a], other.high[a]);
    }
  }
  double SquaredDistanceTo(const Point& p) const {
    const double values[3] = {p.x, p.y, p.z};
    double sum = 0.0;
    for (int a = 0; a < 3; ++a) {
      const double outside = std::max({low[a] - values[a], 0.0, values[a] - high[a]});
      sum += outside * outside;
    }
    return sum;
  }
};

// The bits of `value` spread to every third place, for a Morton code.
uint64_t Spread(uint64_t value) {
  value &= 0x3ff;
  value = (value | value << 16) & 0x30000ff;
  value = (value | value << 8) & 0x300f00f;
  value = (value | value << 4) & 0x30c30c3;
  value = (value | value << 2) & 0x9249249;
  return value;
}

// Sorts `keys` by their upper 32 bits, where a 30-bit code is, keeping the
// order of equal codes (the lower bits, a number, stay in order): three
// passes of a radix sort of 10 bits each.
void SortByCode(std::vector<uint64_t>& keys) {
  std::vector<uint64_t> other(keys.size());
  for (int shift = 32; shift < 62; shift += 10) {
    std::vector<size_t> start(1025, 0);
    for (const uint64_t key : keys) ++start[((key >> shift) & 0x3ff) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (const uint64_t key : keys) other[start[(key >> shift) & 0x3ff]++] = key;
    keys.swap(other);
  }
}

// A tree of boxes over the triangles of a surface. The triangles are put in
// the order of their centres along a Morton curve (nearby triangles come
// together); each node holds a run of them, an inner node's two children
// (at `first` and `first` + 1) its two halves. One sort and one pass: no
// triangle is looked at again per level.
class TriangleTree {
 public:
  explicit TriangleTree(const TriangleSurface& surface) {
    const size_t count = surface.indexCount / 3;
    if (count == 0) return;
    // Each triangle's centre (the middle of its box), and the box of them.
    std::vector<Point> centres(count);
    Box around;
    for (size_t t = 0; t < count; ++t) {
      Box box;
      for (size_t c = 0; c < 3; ++c) box.Add(VertexOf(surface, 3 * t + c));
      centres[t] = CentreOf(box);
      around.Add(centres[t]);
    }
    // A Morton code of 10 bits a side of that box above the triangle's
    // number: one sort puts nearby triangles together.
    std::vector<uint64_t> keys(count);
    for (size_t t = 0; t < count; ++t) {
      const double values[3] = {centres[t].x, centres[t].y, centres[t].z};
      uint64_t code = 0;
      for (int a = 0; a < 3; ++a) {
        const double side = around.high[a] - around.low[a];
        const double at = side > 0.0 ? (values[a] - around.low[a]) / side : 0.0;
        code |= Spread(static_cast<uint64_t>(at * 1023.0)) << a;
      }
      keys[t] = code << 32 | t;
    }
    centres = {};
    SortByCode(keys);
    // The corners in the tree's order, so that a leaf reads one run of them.
    corners_.resize(9 * count);
    for (size_t i = 0; i < count; ++i) {
      const size_t t = keys[i] & 0xffffffffu;
      for (size_t c = 0; c < 3; ++c) {
        const float* p = surface.positions + 3 * size_t{surface.indices[3 * t + c]};
        std::copy(p, p + 3, corners_.begin() + static_cast<std::ptrdiff_t>(9 * i + 3 * c));
      }
    }
    keys = {};

    // The nodes in depth-first order of their making; each node's box once
    // its children's are known.
    nodes_.push_back(Node{});
    struct Pending {
      size_t node, begin, end;
      bool childrenDone;
    };
    std::vector<Pending> pending{{0, 0, count, false}};
    while (!pending.empty()) {
      Pending next = pending.back();
      pending.pop_back();
      Node& node = nodes_[next.node];
      if (next.childrenDone) {
        node.box = nodes_[node.first].box;
        node.box.Add(nodes_[node.first + 1].box);
        continue;
      }
      if (next.end - next.begin <= kLeafTriangles) {
        node.first = next.begin;
        node.count = next.end - next.begin;
        for (size_t i = 9 * next.begin; i < 9 * next.end; i += 3) {
          node.box.Add(Point{corners_[i], corners_[i + 1], corners_[i + 2]});
        }
        continue;
      }
      const size_t children = nodes_.size();
      const size_t middle = next.begin + (next.end - next.begin) / 2;
      node.first = children;
      next.childrenDone = true;
      pending.push_back(next);
      nodes_.resize(children + 2);
      pending.push_back({children, next.begin, middle, false});
      pending.push_back({children + 1, middle, next.end, false});
    }
  }

  // The square of the largest side of the box around the triangles; 0
  // without one.
  double SquaredSize() const {
    if (nodes_.empty()) return 0.0;
    const Box& box = nodes_[0].box;
    const double side =
        std::max({box.high[0] - box.low[0], box.high[1] - box.low[1], box.high[2] - box.low[2]});
    return side * side;
  }

  // The squared distance from `p` to the nearest triangle, or, once a
  // triangle is found within `enough` of it, the squared distance to that
  // one; infinity without a triangle.
  double SquaredDistanceTo(const Point& p, double enough) {
    double best = std::numeric_limits<double>::infinity();
    if (nodes_.empty()) return best;
    stack_.assign(1, 0);
    while (!stack_.empty()) {
      const Node& node = nodes_[stack_.back()];
      stack_.pop_back();
      if (node.box.SquaredDistanceTo(p) >= best) continue;
      if (node.count > 0) {
        for (size_t i = node.first; i < node.first + node.count; ++i) {
          const float* c = corners_.data() + 9 * i;
          best = std::min(best, SquaredToTriangle(p, {c[0], c[1], c[2]}, {c[3], c[4], c[5]},
                                                  {c[6], c[7], c[8]}));
        }
        if (best <= enough) break;
        continue;
      }
      // The nearer child is searched first, so that the farther is often
      // passed over.
      // Boxes that both hold the point go by the nearer centre.
      const size_t near = node.first, far = node.first + 1;
      const double toNear = nodes_[near].box.SquaredDistanceTo(p);
      const double toFar = nodes_[far].box.SquaredDistanceTo(p);
      const bool swap =
          toFar < toNear || (toFar == toNear && SquaredLength(p - CentreOf(nodes_[far].box)) <
                                                    SquaredLength(p - CentreOf(nodes_[near].box)));
      stack_.push_back(swap ? near : far);
      stack_.push_back(swap ? far : near);
    }
    return best;
  }

 private:
  static constexpr size_t kLeafTriangles = 4;
  struct Node {
    Box box;
    size_t first = 0;  // a leaf's first triangle in corners_, an inner node's first child
    size_t count = 0;  // a leaf's triangles; 0 for an inner node
  };
  static Point CentreOf(const Box& box) {
    return {(box.low[0] + box.high[0]) / 2.0, (box.low[1] + box.high[1]) / 2.0,
            (box.low[2] + box.high[2]) / 2.0};
  }
  std::vector<float> corners_;  // nine a triangle
  std::vector<Node> nodes_;
  std::vector<size_t> stack_;
};

}  // namespace

double LargestDistance(const TriangleSurface& from, const TriangleSurface& to, size_t maxSamples) {
  const size_t triangles = from.indexCount / 3;
  if (triangles == 0) return 0.0;
  TriangleTree tree(to);
  double largest = 0.0;
  // A point nearer to `to` than the largest distance found so far cannot
  // change it, so its search ends at the first triangle that near; nor can
  // one within a millionth of the size of `to`, beyond what the figure
  // shows, where the surfaces are the same.
  const double negligible = tree.SquaredSize() * 1e-12;
  auto sample = [&](const Point& p) {
    largest = std::max(largest, tree.SquaredDistanceTo(p, std::max(largest, negligible)));
  };

  // Half the samples for the vertices, half for the triangles' centres and
  // edge midpoints (four points a triangle).
  const size_t vertexSamples = std::max<size_t>(1, maxSamples / 2);
  const size_t triangleSamples = std::max<size_t>(1, (maxSamples - maxSamples / 2) / 4);
  const size_t triangleStride = (triangles + triangleSamples - 1) / triangleSamples;
  for (size_t t = 0; t < triangles; t += triangleStride) {
    const Point a = VertexOf(from, 3 * t), b = VertexOf(from, 3 * t + 1),
                c = VertexOf(from, 3 * t + 2);
    sample((1.0 / 3.0) * (a + b + c));
    sample(0.5 * (a + b));
    sample(0.5 * (b + c));
    sample(0.5 * (c + a));
  }
  // The vertices the triangles use, in the order of their numbers.
  const unsigned highest = *std::max_element(from.indices, from.indices + from.indexCount);
  std::vector<bool> used(size_t{highest} + 1, false);
  for (size_t i = 0; i < from.indexCount; ++i) used[from.indices[i]] = true;
  std::vector<unsigned> vertices;
  for (unsigned v = 0; v <= highest; ++v) {
    if (used[v]) vertices.push_back(v);
  }
  const size_t vertexStride = (vertices.size() + vertexSamples - 1) / vertexSamples;
  for (size_t i = 0; i < vertices.size(); i += vertexStride) {
    const float* p = from.positions + 3 * size_t{vertices[i]};
    sample({p[0], p[1], p[2]});
  }
  return std::sqrt(largest);
}

}  // namespace simplify
