// The texture files a run writes, named so that none lands on an input, an
// output or another texture of the run, nor on a file that was there before
// with other bytes.
#ifndef CLI_TEXTURE_FILES_H
#define CLI_TEXTURE_FILES_H

#include <string>
#include <vector>

namespace cli {

// The run's claims: the files it reads and writes, by their FileKey, in a
// file that the command's process makes before the jobs start and that each
// child adds its textures to, under a lock, as it writes them.
class OutputClaims {
 public:
  OutputClaims() = default;
  ~OutputClaims();  // removes the file, in the process that made it
  OutputClaims(const OutputClaims&) = delete;
  OutputClaims& operator=(const OutputClaims&) = delete;

  // Makes the file, holding `paths`. False, with `reason`, when it cannot be.
  bool Create(const std::vector<std::string>& paths, std::string& reason);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int owner_ = -1;  // the process id that made it
};

// Writes `bytes`, a texture of the material `materialName` with file name
// extension `extension`, into the existing directory `folder`, replacing
// nothing: the name is TextureFileName's, numbered on past every name the
// run has claimed there (`claimsPath`) and everything already there (a
// dangling link too) but a file with these very bytes (from an earlier run),
// which is kept and named. The file is written whole under a name of its
// own and then given the name in one step that fails where the name is
// taken, so that two commands writing into one folder never share a file;
// it is claimed. `created` says whether the file is new, made by this call
// (the caller removes it should the conversion fail), or one kept. Returns
// its path (`folder` and the name; the name alone when `folder` is "."),
// or "" with `reason`.
std::string WriteTextureFile(const std::string& claimsPath, const std::string& folder,
                             const std::string& materialName, const std::string& extension,
                             const std::vector<unsigned char>& bytes, bool& created,
                             std::string& reason);

}  // namespace cli

#endif  // CLI_TEXTURE_FILES_H
