// The texture files a run writes, named so that none lands on an input, an
// output or another texture of the run, nor on a file that was there before
// with other bytes.
#ifndef CLI_TEXTURE_FILES_H
#define CLI_TEXTURE_FILES_H

#include <string>
#include <vector>

#include "ClaimsFile.h"

namespace cli {

// The run's claims: the files it reads and writes, by their FileKey, in a
// file without a name (ClaimsFile.h) that the command's process makes before
// the jobs start and that each child adds its textures to, under a lock, as
// it writes them.
class OutputClaims {
 public:
  // Makes the file, holding `paths`. False, with `reason`, when it cannot be.
  bool Create(const std::vector<std::string>& paths, std::string& reason);
  // What the children are handed (closed when this goes).
  const ClaimsHandle& handle() const { return file_.handle(); }

 private:
  ClaimsFile file_;
};

// Writes `bytes`, a texture of the material `materialName` with file name
// extension `extension`, into the existing directory `folder`, replacing
// nothing: the name is TextureFileName's, numbered on past every name the
// run has claimed there (`claims`) and everything already there (a
// dangling link too) but a file with these very bytes (from an earlier run),
// which is kept and named. The file is written whole under a name of its
// own and then given the name in one step that fails where the name is
// taken, so that two commands writing into one folder never share a file;
// it is claimed. `created` says whether the file is new, made by this call
// (the caller removes it should the conversion fail), or one kept. Returns
// its path (`folder` and the name; the name alone when `folder` is "."),
// or "" with `reason`.
std::string WriteTextureFile(const ClaimsHandle& claims, const std::string& folder,
                             const std::string& materialName, const std::string& extension,
                             const std::vector<unsigned char>& bytes, bool& created,
                             std::string& reason);

}  // namespace cli

#endif  // CLI_TEXTURE_FILES_H
