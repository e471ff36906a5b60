// The tests' one way into the output file: the failures of opening,
// writing, flushing, closing and replacing a target, made at a chosen step
// on both platforms. The host's calls are made to misbehave from outside,
// by the linker (harness/HostWrapper.h); the system's calls of the output
// file cannot be, for the plug-in module and the Windows command reach them
// through the DLLs' import tables, which the linker does not wrap. So the
// output file asks a WriteFaults, when it is given one, before each step.
// Every program gives none.
#ifndef ASE_WRITE_FAULTS_H
#define ASE_WRITE_FAULTS_H

namespace ase {

// The points at which writing a target can fail, for fault injection.
enum class WritePoint { Open, Write, Sync, Close, Replace };

// Asked before each operation on the target; a nonzero result is the error
// number with which that operation then fails.
class WriteFaults {
 public:
  virtual int Inject(WritePoint point) = 0;

 protected:
  ~WriteFaults() = default;
};

}  // namespace ase

#endif  // ASE_WRITE_FAULTS_H
