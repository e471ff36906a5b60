#!/bin/sh
# ase-bench whose Windows half cannot start (here a `wine` that fails at
# once): it stops with its message and status 1, not on a signal, and leaves
# no directory of its own behind.
# usage: windows-half-missing.sh ASE_BENCH WORK_DIR
bench=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/win32/bench" || exit 1
cat > "$work/bin/wine" <<'STUB'
#!/bin/sh
echo "wine: cannot start $1" >&2
exit 1
STUB
chmod +x "$work/bin/wine"

PATH="$work/bin:$PATH" "$bench" --smoke --windows "$work/win32" --out-dir "$work/out" \
  > "$work/stdout" 2> "$work/stderr"
status=$?
fail() {
  echo "FAIL: $1" >&2
  cat "$work/stdout" "$work/stderr" >&2
  exit 1
}
[ "$status" -eq 1 ] || fail "ase-bench ended with status $status, not 1"
grep -q "the Windows half ended before it was ready" "$work/stderr" || fail "no message"
dir=$(sed -n 's/^files: \(.*\) (.*)$/\1/p' "$work/stdout")
[ -n "$dir" ] || fail "ase-bench named no directory"
[ ! -e "$dir" ] || fail "$dir is left behind"
rm -rf "$work"
