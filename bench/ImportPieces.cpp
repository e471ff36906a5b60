/*
 * Writes a model as 3D files and times programs that read them, each in a process of its own.
 * RunMeasured starts this program again in its --measured mode, where MeasuredMain forks the real
 * program, waits for it and leaves its processor times and peak memory in a result file for
 * RunMeasured to read. RunCommand adds a second file, the command's stage lines, which ReadStages
 * sums and CommandRun::Own subtracts from the whole. The Windows command takes the same path under
 * Wine. TimeLibraryRead alone measures inside this process.
 */
#include "ImportPieces.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "AssimpScene.h"
#include "CollisionName.h"
#include "LibrarySettings.h"
#include "SceneImport.h"
#include "WindowsHalf.h"

namespace bench {
namespace {

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + 1e-6 * static_cast<double>(time.tv_usec);
}

// Adds up the stage lines of `path`: "INPUT\tSTAGE\tCPU\tWALL".
bool ReadStages(const std::string& path, CommandRun& run) {
  // A file that cannot be opened yields no lines, so the result is false through the two flags at
  // the end.
  std::ifstream in(path);
  std::string line;
  bool read = false;
  bool exported = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string input, stage;
    Sample time;
    // One malformed line fails the whole read, though the times added before it stay in `run`.
    // Splitting at tabs keeps an input path with spaces in one field.
    if (!std::getline(fields, input, '\t') || !std::getline(fields, stage, '\t') ||
        !(fields >> time.cpu >> time.wall)) {
      return false;
    }
    // Time of a stage with another name is not subtracted, so it remains part of CommandRun::Own.
    Sample* into = stage == "read" ? &run.read : stage == "export" ? &run.exported : nullptr;
    if (into == nullptr) continue;
    // Added, not assigned, since a stage may have several lines; `run` must therefore start at
    // zero, which RunCommand sees to.
    into->cpu += time.cpu;
    into->wall += time.wall;
    (stage == "read" ? read : exported) = true;
  }
  // Both stages are required: without one of them, Own would count its time as the import's own
  // work.
  return read && exported;
}

// The render meshes of `model` as one mesh (a PLY file holds one) of
// positions, normals, texture coordinates and triangles, with one material.
std::unique_ptr<aiScene> MergedScene(const msModel& model) {
  // The scene owns all that is hung on it below: its destructor deletes the materials, meshes and
  // nodes and their arrays, so these must come from new and new[] and must not be freed elsewhere.
  auto scene = std::make_unique<aiScene>();
  scene->mNumMaterials = 1;
  scene->mMaterials = new aiMaterial* [1] { new aiMaterial };
  unsigned vertexCount = 0;
  unsigned faceCount = 0;
  // The first pass picks the meshes and counts; the second fills the arrays from this same list,
  // so the counts and what is written agree.
  std::vector<const msMesh*> meshes;
  for (const msMesh& mesh : model.meshes) {
    if (ase::IsCollisionMeshName(mesh.name.c_str())) continue;
    meshes.push_back(&mesh);
    vertexCount += static_cast<unsigned>(mesh.vertices.size());
    faceCount += static_cast<unsigned>(mesh.triangles.size());
  }
  aiMesh* mesh = new aiMesh;
  mesh->mName = aiString("terrain");
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumVertices = vertexCount;
  mesh->mVertices = new aiVector3D[vertexCount];
  mesh->mNormals = new aiVector3D[vertexCount];
  mesh->mTextureCoords[0] = new aiVector3D[vertexCount];
  mesh->mNumUVComponents[0] = 2;
  mesh->mNumFaces = faceCount;
  mesh->mFaces = new aiFace[faceCount];
  unsigned vertexBase = 0;
  unsigned face = 0;
  for (const msMesh* source : meshes) {
    for (size_t j = 0; j < source->vertices.size(); ++j) {
      const msVertex& v = source->vertices[j];
      mesh->mVertices[vertexBase + j] = aiVector3D(v.position[0], v.position[1], v.position[2]);
      mesh->mNormals[vertexBase + j] = aiVector3D(v.normal[0], v.normal[1], v.normal[2]);
      mesh->mTextureCoords[0][vertexBase + j] = aiVector3D(v.texCoords[0], v.texCoords[1], 0.0f);
    }
    for (const msTriangle& triangle : source->triangles) {
      aiFace& to = mesh->mFaces[face++];
      to.mNumIndices = 3;
      to.mIndices = new unsigned[3];
      // Corners count from their own mesh's first vertex and are moved to the merged numbering:
      // after a mesh of 4 vertices, corner 2 of the next one becomes 6.
      for (int c = 0; c < 3; ++c) to.mIndices[c] = vertexBase + triangle.corners[c];
    }
    vertexBase += static_cast<unsigned>(source->vertices.size());
  }
  scene->mNumMeshes = 1;
  scene->mMeshes = new aiMesh* [1] { mesh };
  scene->mRootNode = new aiNode("root");
  scene->mRootNode->mNumMeshes = 1;
  // The root node refers to the mesh by its index in mMeshes, here 0.
  scene->mRootNode->mMeshes = new unsigned[1]{0};
  return scene;
}

}  // namespace

bool WriteSceneFiles(const msModel& model, const std::string& dir, std::vector<SceneFile>& files,
                     std::string& error, const std::string& name,
                     const std::vector<std::string>& formats) {
  const std::unique_ptr<aiScene> merged = MergedScene(model);
  const aiScene& scene = *merged;
  struct Kind {
    const char* format;
    const char* exporter;
  };
  // GLB stays first: with no filter it becomes files[0], whose size PrintMedians takes for the GLB
  // commands.
  for (const Kind kind :
       {Kind{"glb", "glb2"}, Kind{"ply", "plyb"}, Kind{"obj", "obj"}, Kind{"stl", "stlb"}}) {
    if (!formats.empty() &&
        std::find(formats.begin(), formats.end(), kind.format) == formats.end()) {
      continue;
    }
    SceneFile file;
    file.format = kind.format;
    file.path = dir + "/" + name + "." + kind.format;
    // Files written before a failure keep their entries in `files`, which is only ever appended to
    // here.
    if (!ExportWithAssimp(scene, kind.exporter, file.path.c_str(), error)) return false;
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    // If the file cannot be opened, bytes stays 0, and PrintMedians shows a rate of 0.0 for it.
    if (f != nullptr && std::fseek(f, 0, SEEK_END) == 0) file.bytes = std::ftell(f);
    if (f != nullptr) std::fclose(f);
    files.push_back(file);
  }
  return true;
}

Sample CommandRun::Own() const {
  Sample own;
  // With 5.0 s in all, 3.0 s of reading and 1.2 s of export, 0.8 s remain. The whole covers the
  // complete process, so its start and end count as the import's own work.
  own.cpu = whole.cpu - read.cpu - exported.cpu;
  own.wall = whole.wall - read.wall - exported.wall;
  own.system = 0.0;  // not told apart by stage
  return own;
}

namespace {

// Waits for `child` to end, through any signal that breaks the wait off, and
// fills `status`. False when the wait fails.
bool AwaitChild(pid_t child, int& status) {
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == child;
}

// Runs `self --measured RESULT argv...` and fills `sample` (wall time in this
// process, processor times from RESULT) and `peakKb`. `childSetup` runs in
// the child before the exec. False when it cannot start or the program
// fails.
template <typename Setup>
bool RunMeasured(const std::string& self, const std::string& resultPath,
                 const std::vector<std::string>& argv, Sample& sample, long& peakKb,
                 Setup childSetup) {
  // A result left from an earlier run must not pass for this one's if the child never writes its
  // own.
  std::remove(resultPath.c_str());
  std::vector<std::string> all = {self, "--measured", resultPath};
  all.insert(all.end(), argv.begin(), argv.end());
  // These pointers lead into the strings of `all`, which must not change or go before execv has
  // used them.
  std::vector<char*> args;
  for (std::string& arg : all) args.push_back(arg.data());
  args.push_back(nullptr);
  // Read before the fork, so the wall time includes the start of the measuring process as well as
  // that of the program.
  const Sample before = ReadClocks();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Environment and redirections set here pass through both execs to the measured program, while
    // this process keeps its own.
    childSetup();
    execv(self.c_str(), args.data());
    // _exit, not exit: the child holds a copy of this process's unflushed output, which exit would
    // write a second time.
    _exit(127);
  }
  int status = 0;
  const bool waited = AwaitChild(child, status);
  sample.wall = ReadClocks().wall - before.wall;
  std::ifstream in(resultPath);
  double user = 0.0;
  double system = 0.0;
  peakKb = 0;
  // MeasuredMain writes user, system and peak in this order: "1.2 0.3 51200" gives cpu 1.5, system
  // 0.3 and a peak of 51200 KB. A missing or short file makes the run fail.
  const bool measured = static_cast<bool>(in >> user >> system >> peakKb);
  std::remove(resultPath.c_str());
  sample.cpu = user + system;
  sample.system = system;
  return measured && waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool RunCommand(const std::string& self, const std::string& command, const std::string& input,
                const std::string& output, const std::string& stagesPath,
                const std::string& stderrPath, CommandRun& run, std::string& error) {
  // ReadStages sums every line it finds, so lines of an earlier run would be counted again.
  std::remove(stagesPath.c_str());
  run = CommandRun();
  const bool ran = RunMeasured(self, stagesPath + ".measured", {command, input, "-o", output},
                               run.whole, run.peakKb, [&] {
                                 // The redirected descriptors stay open across execv, so the
                                 // command's own messages land in this file.
                                 std::FILE* errors = std::freopen(stderrPath.c_str(), "w", stderr);
                                 std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
                                 (void)errors;
                                 (void)quiet;
                                 setenv("ASE_EXPORT_STAGE_TIMES", stagesPath.c_str(), 1);
                               });
  const bool stages = ReadStages(stagesPath, run);
  std::remove(stagesPath.c_str());
  // The command's failure is reported before missing stages, as a command that broke off may have
  // left them incomplete. The first line of its standard error gives the reason, if it wrote one.
  if (!ran) {
    std::ifstream in(stderrPath);
    std::string line;
    std::getline(in, line);
    error = "the command failed on " + input + (line.empty() ? "" : ": " + line);
    return false;
  }
  if (!stages) {
    error = "the command reported no read and export stages for " + input;
    return false;
  }
  return true;
}

namespace {

// Debian's place for Wine's 64-bit loader.
const char kWine64Loader[] = "/usr/lib/wine/wine64";

// Wine's settings for the Windows command: its 64-bit prefix, quiet, with
// no display and no .NET or HTML engine to install.
void SetWineEnvironment(const std::string& prefix) {
  // Called only in forked children, so this process keeps its own environment, DISPLAY included.
  setenv("WINEPREFIX", prefix.c_str(), 1);
  setenv("WINEARCH", "win64", 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  unsetenv("DISPLAY");
}

}  // namespace

bool RunWindowsCommand(const std::string& self, const std::string& exe, const std::string& prefix,
                       const std::string& input, const std::string& output,
                       const std::string& stderrPath, Sample& sample, std::string& error) {
  // RunMeasured needs a place for the peak, but it is not handed on to the caller.
  long peakKb = 0;
  // Wine's 64-bit loader itself where it is there: `wine` would start its
  // 32-bit start.exe first, a process of Wine's own that Windows has not,
  // which starts the program. Else env finds wine on the PATH.
  const bool loader = access(kWine64Loader, X_OK) == 0;
  // MeasuredMain uses execv, which does not search the PATH; going through env lets a bare "wine"
  // be found. Input and output are turned into Wine's form of the path, while `exe` is passed as
  // it stands.
  const bool ran = RunMeasured(self, stderrPath + ".measured",
                               {"/usr/bin/env", loader ? kWine64Loader : "wine", exe,
                                WinePath(input), "-o", WinePath(output)},
                               sample, peakKb, [&] {
                                 std::FILE* errors = std::freopen(stderrPath.c_str(), "w", stderr);
                                 std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
                                 (void)errors;
                                 (void)quiet;
                                 SetWineEnvironment(prefix);
                               });
  if (ran) return true;
  std::ifstream in(stderrPath);
  std::string line;
  std::getline(in, line);
  error = "the Windows command failed on " + input + (line.empty() ? "" : ": " + line);
  return false;
}

bool KeepWineServer(const std::string& prefix, bool keep) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    SetWineEnvironment(prefix);
    // -p: the server stays until -k ends it. It runs on by itself.
    execlp("wineserver", "wineserver", keep ? "-p" : "-k", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // The exit status has to be 0 only when the server is started; with `keep` false a normal exit
  // is enough.
  return AwaitChild(child, status) && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || !keep);
}

bool RunPlainRead(const std::string& self, const std::string& path, Sample& sample, long& peakKb,
                  std::string& error) {
  // `self` appears twice: once as the measuring process and once as the program it measures, so
  // the read happens in a fresh process. The empty setup leaves environment and streams as
  // inherited.
  if (RunMeasured(self, path + ".measured", {self, "--plain-read", path}, sample, peakKb, [] {})) {
    return true;
  }
  error = "the library's plain read of " + path + " failed";
  return false;
}

int PlainReadMain(const char* path) {
  Assimp::Importer importer;
  // The importer frees the scene before the process ends, so the measured times include that
  // release, unlike TimeLibraryRead's.
  return importer.ReadFile(path, 0) != nullptr ? 0 : 1;
}

int MeasuredMain(int argc, char** argv) {
  if (argc < 4) return 2;
  const pid_t child = fork();
  if (child < 0) return 127;
  if (child == 0) {
    // argv ends with a null pointer, so argv + 3 is already a complete argument list for the
    // program.
    execv(argv[3], argv + 3);
    std::fprintf(stderr, "cannot run %s: %s\n", argv[3], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  pid_t waited;
  do {
    // wait4 gives the usage of this one child, together with the descendants it has waited for.
    waited = wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return 127;
  // Without a result file the program's status is still returned; RunMeasured then fails because
  // it finds no numbers.
  std::FILE* result = std::fopen(argv[2], "w");
  if (result != nullptr) {
    std::fprintf(result, "%.6f %.6f %ld\n", Seconds(usage.ru_utime), Seconds(usage.ru_stime),
                 usage.ru_maxrss);
    std::fclose(result);
  }
  // A program ended by signal 9 gives 137, so RunMeasured sees a nonzero status and not a success.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

bool TimeLibraryRead(const std::string& path, Sample& sample, std::string& error) {
  // One ReadFile call with the import's post-processing: the library's part
  // of ImportSceneFile alone. The scene goes with the importer, untimed.
  Assimp::Importer importer;
  bool read = false;
  sample =
      Measure([&] { read = importer.ReadFile(path, sceneimport::kPostProcessing) != nullptr; });
  // The message is fetched while the importer, which holds it, still exists.
  if (!read) error = sceneimport::LibraryError(importer);
  return read;
}

}  // namespace bench
