// The export streams every list from the host to the file: its peak heap use
// does not grow with the model. Global operator new and delete are replaced
// in this executable to count what is taken while an export runs.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "AseExport.h"
#include "MemModel.h"

namespace {

struct HeapCounter {
  bool counting = false;
  long long current = 0;  // bytes taken since counting began, less those given back
  long long peak = 0;
  long long allocations = 0;
};
HeapCounter heap;

void* Take(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  if (heap.counting) {
    heap.current += static_cast<long long>(malloc_usable_size(block));
    if (heap.current > heap.peak) heap.peak = heap.current;
    ++heap.allocations;
  }
  return block;
}

void GiveBack(void* block) {
  if (block == nullptr) return;
  if (heap.counting) heap.current -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Take(size); }
void* operator new[](std::size_t size) { return Take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Take(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept { GiveBack(block); }
void operator delete[](void* block) noexcept { GiveBack(block); }
void operator delete(void* block, std::size_t) noexcept { GiveBack(block); }
void operator delete[](void* block, std::size_t) noexcept { GiveBack(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { GiveBack(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { GiveBack(block); }

namespace {

class PathUi final : public ase::ExportUi {
 public:
  explicit PathUi(const char* path) : path_(path) {}
  bool AskTargetPath(char* path, int capacity) override {
    std::snprintf(path, static_cast<size_t>(capacity), "%s", path_);
    return true;
  }
  void ShowMessage(const ase::UiMessage&) override { ++messages; }
  int messages = 0;

 private:
  const char* path_;
};

// A model with bones and materials whose every count grows with `scale`:
// meshes (render and collision in turn), their vertices and triangles.
msModel* NewScaledModel(int scale) {
  auto* model = new msModel;
  model->boneCount = 2;
  model->comment = "heap";
  for (int m = 0; m < 2 * scale; ++m) {
    msMaterial material;
    material.name = "Material" + std::to_string(m);
    material.diffuseTexture = "texture.tga";
    model->materials.push_back(material);
  }
  for (int i = 0; i < 3 * scale; ++i) {
    msMesh mesh;
    mesh.name = (i % 3 == 1 ? "MCDBX_" : "Render") + std::to_string(i);
    mesh.materialIndex = i % 2;
    for (int j = 0; j < 40 * scale; ++j) {
      msVertex vertex;
      vertex.position[0] = static_cast<float>(j);
      vertex.position[1] = static_cast<float>(j % 7);
      vertex.position[2] = static_cast<float>(i);
      vertex.texCoords[1] = 0.5f;
      vertex.boneIndex = j % 3 - 1;
      vertex.normal[2] = 1.0f;
      mesh.vertices.push_back(vertex);
    }
    for (int t = 0; t + 2 < 40 * scale; t += 2) {
      msTriangle triangle;
      triangle.corners[0] = static_cast<unsigned short>(t);
      triangle.corners[1] = static_cast<unsigned short>(t + 1);
      triangle.corners[2] = static_cast<unsigned short>(t + 2);
      mesh.triangles.push_back(triangle);
    }
    model->meshes.push_back(mesh);
  }
  return model;
}

// Kept outside the test so that the allocation cannot be left out.
std::string* probe = nullptr;

struct HeapUse {
  long long peak;
  long long allocations;
};

// Exports a model of the given scale and returns the heap taken meanwhile.
HeapUse MeasureExport(int scale, const char* path) {
  msModel* model = NewScaledModel(scale);
  PathUi ui(path);
  heap = HeapCounter();
  heap.counting = true;
  const int result = ase::RunExport(model, ui);
  heap.counting = false;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ui.messages, 0);
  return HeapUse{heap.peak, heap.allocations};
}

TEST(HeapUse, PeakDoesNotGrowWithTheModel) {
  char directory[] = "/tmp/ase-heap-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string path = std::string(directory) + "/out.ase";

  const HeapUse small = MeasureExport(1, path.c_str());
  const HeapUse large = MeasureExport(4, path.c_str());
  EXPECT_EQ(large.peak, small.peak);
  EXPECT_EQ(large.allocations, small.allocations);

  // The counter does see allocations made while it counts.
  heap = HeapCounter();
  heap.counting = true;
  probe = new std::string(200, 'x');
  heap.counting = false;
  EXPECT_GE(heap.allocations, 1);
  EXPECT_GE(heap.peak, 200);
  delete probe;

  std::remove(path.c_str());
  rmdir(directory);
}

}  // namespace
