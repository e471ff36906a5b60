# Helpers shared by the shell-driven tests (tests/windows, tests/package).
# Exit status 77 is ctest's skip.

skip() {
  echo "SKIPPED: $*"
  exit 77
}

# Skips the test unless every tool named is on the PATH.
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}
