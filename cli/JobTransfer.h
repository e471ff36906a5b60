// One job and the preview's options as bytes, for a child started to convert
// it: the Windows runner hands each child its job, as the command planned it,
// rather than the command line to plan again. Both ends are the same
// program, so the plain parts of a job go as they lie in memory.
#ifndef CLI_JOB_TRANSFER_H
#define CLI_JOB_TRANSFER_H

#include <string>

#include "JobPlan.h"
#include "Options.h"

namespace cli {

// `job` and `previewOptions` as bytes for UnpackJob.
std::string PackJob(const Job& job, const PreviewOptions& previewOptions);

// Reads back what PackJob wrote from the `size` bytes at `bytes`. False,
// leaving both as they were, when they are not such bytes.
bool UnpackJob(const char* bytes, size_t size, Job& job, PreviewOptions& previewOptions);

}  // namespace cli

#endif  // CLI_JOB_TRANSFER_H
