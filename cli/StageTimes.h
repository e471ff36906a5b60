// The command's own account of where a conversion's time goes, for the
// benchmark: with ASE_EXPORT_STAGE_TIMES naming a file, each conversion
// appends one line per stage to it,
//
//   INPUT <tab> STAGE <tab> PROCESSOR-SECONDS <tab> WALL-SECONDS
//
// in the order the stages ran: "read" (the import library reading a 3D
// file, and again for its processing, or the loading of a model
// description), "prune" (what the export does not use taken out of the
// library's scene), "convert" (the scene made into the model: conversion,
// checks, smoothing groups), "release" (the library freeing its scene),
// "shape" (scale, origin and the triangle budget), "collision", "export"
// (the stored textures and the ASE file written and committed) and
// "preview".
// Processor time is the conversion's process's, user and system.
// Without the variable nothing is written, and nothing is measured unless
// the times are to be shown (-v).
#ifndef CLI_STAGE_TIMES_H
#define CLI_STAGE_TIMES_H

#include <string>

namespace cli {

class StageTimes {
 public:
  // Reads ASE_EXPORT_STAGE_TIMES; `input` names the lines. `shown`: the
  // times are measured for Shown() too.
  explicit StageTimes(std::string input, bool shown = false);
  // Appends the lines, the stage still running ended now.
  ~StageTimes();
  StageTimes(const StageTimes&) = delete;
  StageTimes& operator=(const StageTimes&) = delete;

  // Ends the stage running, if any, and begins `stage` (a literal); goes on
  // with the stage running when that is `stage`.
  void Begin(const char* stage);
  // Ends the stage running, if any.
  void End();
  // The stages ended so far with their wall times, in the order they ran:
  // "read 0.012 s, shape 0.000 s, ..."; "" when not measured.
  std::string Shown() const;

 private:
  std::string path_;  // empty: not asked for
  bool measured_ = false;
  std::string input_;
  std::string lines_;
  std::string shown_;
  const char* stage_ = nullptr;
  double stageCpu_ = 0.0;
  double stageWall_ = 0.0;
};

}  // namespace cli

#endif  // CLI_STAGE_TIMES_H
