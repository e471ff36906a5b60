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

// A tree of boxes over the triangles of a surface: each node's box holds its
// triangles; an inner node's two children (at `first` and `first` + 1) halve
// them at the median of their centres along the box's longest side.
class TriangleTree {
 public:
  explicit TriangleTree(const TriangleSurface& surface) : surface_(surface) {
    const size_t count = surface.indexCount / 3;
    order_.resize(count);
    boxes_.resize(count);
    centres_.resize(count);
    for (size_t t = 0; t < count; ++t) {
      order_[t] = static_cast<uint32_t>(t);
      for (size_t c = 0; c < 3; ++c) boxes_[t].Add(VertexOf(surface, 3 * t + c));
      centres_[t] = {(boxes_[t].low[0] + boxes_[t].high[0]) / 2.0,
                     (boxes_[t].low[1] + boxes_[t].high[1]) / 2.0,
                     (boxes_[t].low[2] + boxes_[t].high[2]) / 2.0};
    }
    if (count == 0) return;
    nodes_.push_back(Node{});
    struct Pending {
      size_t node, begin, end;
    };
    std::vector<Pending> pending{{0, 0, count}};
    while (!pending.empty()) {
      const Pending next = pending.back();
      pending.pop_back();
      Box box, centres;
      for (size_t i = next.begin; i < next.end; ++i) {
        box.Add(boxes_[order_[i]]);
        centres.Add(centres_[order_[i]]);
      }
      nodes_[next.node].box = box;
      if (next.end - next.begin <= kLeafTriangles) {
        nodes_[next.node].first = next.begin;
        nodes_[next.node].count = next.end - next.begin;
        continue;
      }
      int axis = 0;
      for (int a = 1; a < 3; ++a) {
        if (centres.high[a] - centres.low[a] > centres.high[axis] - centres.low[axis]) axis = a;
      }
      const size_t middle = next.begin + (next.end - next.begin) / 2;
      std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(next.begin),
                       order_.begin() + static_cast<std::ptrdiff_t>(middle),
                       order_.begin() + static_cast<std::ptrdiff_t>(next.end),
                       [&](uint32_t a, uint32_t b) {
                         const Point& ca = centres_[a];
                         const Point& cb = centres_[b];
                         const double va = axis == 0 ? ca.x : axis == 1 ? ca.y : ca.z;
                         const double vb = axis == 0 ? cb.x : axis == 1 ? cb.y : cb.z;
                         return va < vb || (va == vb && a < b);
                       });
      const size_t children = nodes_.size();
      nodes_[next.node].first = children;
      nodes_.resize(children + 2);
      pending.push_back({children, next.begin, middle});
      pending.push_back({children + 1, middle, next.end});
    }
  }

  // The squared distance from `p` to the nearest triangle; infinity without one.
  double SquaredDistanceTo(const Point& p) {
    double best = std::numeric_limits<double>::infinity();
    if (nodes_.empty()) return best;
    stack_.assign(1, 0);
    while (!stack_.empty()) {
      const Node& node = nodes_[stack_.back()];
      stack_.pop_back();
      if (node.box.SquaredDistanceTo(p) >= best) continue;
      if (node.count > 0) {
        for (size_t i = node.first; i < node.first + node.count; ++i) {
          const size_t t = order_[i];
          best = std::min(
              best, SquaredToTriangle(p, VertexOf(surface_, 3 * t), VertexOf(surface_, 3 * t + 1),
                                      VertexOf(surface_, 3 * t + 2)));
        }
        continue;
      }
      // The nearer child is searched first, so that the farther is often
      // passed over.
      const size_t near = node.first, far = node.first + 1;
      const bool swap =
          nodes_[far].box.SquaredDistanceTo(p) < nodes_[near].box.SquaredDistanceTo(p);
      stack_.push_back(swap ? near : far);
      stack_.push_back(swap ? far : near);
    }
    return best;
  }

 private:
  static constexpr size_t kLeafTriangles = 4;
  struct Node {
    Box box;
    size_t first = 0;  // a leaf's first entry in order_, an inner node's first child
    size_t count = 0;  // a leaf's triangles; 0 for an inner node
  };
  const TriangleSurface& surface_;
  std::vector<uint32_t> order_;
  std::vector<Box> boxes_;
  std::vector<Point> centres_;
  std::vector<Node> nodes_;
  std::vector<size_t> stack_;
};

}  // namespace

double LargestDistance(const TriangleSurface& from, const TriangleSurface& to, size_t maxSamples) {
  const size_t triangles = from.indexCount / 3;
  if (triangles == 0) return 0.0;
  TriangleTree tree(to);
  double largest = 0.0;
  auto sample = [&](const Point& p) { largest = std::max(largest, tree.SquaredDistanceTo(p)); };

  // Half the samples for the vertices, half for the triangles' centres and
  // edge midpoints (four points a triangle).
  const size_t vertexSamples = std::max<size_t>(1, maxSamples / 2);
  const size_t triangleSamples = std::max<size_t>(1, (maxSamples - maxSamples / 2) / 4);
  std::vector<unsigned> vertices(from.indices, from.indices + from.indexCount);
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  const size_t vertexStride = (vertices.size() + vertexSamples - 1) / vertexSamples;
  for (size_t i = 0; i < vertices.size(); i += vertexStride) {
    const float* p = from.positions + 3 * size_t{vertices[i]};
    sample({p[0], p[1], p[2]});
  }
  const size_t triangleStride = (triangles + triangleSamples - 1) / triangleSamples;
  for (size_t t = 0; t < triangles; t += triangleStride) {
    const Point a = VertexOf(from, 3 * t), b = VertexOf(from, 3 * t + 1),
                c = VertexOf(from, 3 * t + 2);
    sample((1.0 / 3.0) * (a + b + c));
    sample(0.5 * (a + b));
    sample(0.5 * (b + c));
    sample(0.5 * (c + a));
  }
  return std::sqrt(largest);
}

}  // namespace simplify
