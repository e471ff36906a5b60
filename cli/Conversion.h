// The conversion of one file: read (a model description or a 3D file), the
// collision checked and built, the ASE file written, then its picture drawn.
// It runs in a child process of its own and prints its own lines.
#ifndef CLI_CONVERSION_H
#define CLI_CONVERSION_H

#include "JobPlan.h"
#include "Options.h"

namespace cli {

// Converts `job`, printing its lines. Returns the exit status: 0 when
// written, 1 when not. The import runs within its bounds (ImportBounds.h)
// and marks its phases (ChildPhase.h).
int Convert(const Job& job, const PreviewOptions& previewOptions);

}  // namespace cli

#endif  // CLI_CONVERSION_H
