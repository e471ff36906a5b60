// The phase a fuzz target runs (cli/ChildPhase.h), marked in a file rather
// than in a page shared with a parent: fuzz/run-fuzzer.sh runs a crashing
// input again alone with ASE_FUZZ_PHASE_FILE naming a file, and reads the
// phase marked last there once the target has ended, so that it blames the
// crash as the command blames a child's: the import library's while the
// library's code runs, this project's otherwise.
#ifndef HARNESS_PHASE_FILE_H
#define HARNESS_PHASE_FILE_H

namespace fuzzing {

// From the first call on, MarkPhase (ChildPhase.h) marks in the file that
// ASE_FUZZ_PHASE_FILE names, made anew and holding the phase as a native
// `int`; without the variable, or where the file cannot be made, nowhere.
void MarkPhasesInNamedFile();

}  // namespace fuzzing

#endif  // HARNESS_PHASE_FILE_H
