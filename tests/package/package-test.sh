#!/bin/sh
# One test of what a user installs, run by ctest (see CMakeLists.txt).
# usage: package-test.sh CASE
#   install        cmake --install into a scratch DESTDIR: the files, the
#                  installed command run from there, its manual page and
#                  the user's README with its pictures
#   deb_control    the Debian package's control fields, its dependencies
#                  those of the binary's libraries
#   deb_contents   its files, unpacked with dpkg -x; the binary runs there
#   deb_install    dpkg installs it into a scratch root and removes it again
#   deb_lintian    lintian reports no error and no warning
#   zip_listing    the plug-in's zip holds exactly its files, in one folder,
#                  the texts with CR LF line ends
#   deb_hardening  the packaged binary has the hardening that Debian's build
#                  flags ask for (hardening-check)
#   zip_module     the zipped module is the one the Windows tests ran, without
#                  debug information or PE time stamp, and passes their checks
#                  of exports, imports and version
#   dates          every file of both packages, and the packages' own
#                  members, carry the date of the sources' last commit
#   reproducible   the command and the module built again from a copy of the
#                  sources elsewhere, and packed again, give the same bytes
# Environment (set by ctest): ASE_BUILD_DIR, ASE_WIN32_DIR (the cross build),
# ASE_EXPORT, ASE_SOURCE_DIR, ASE_TEST_DIR (scratch space), ASE_VERSION,
# WINEPREFIX; ASE_REQUIRE_PACKAGES, when 1, makes a package that is not built
# a failure (`make check` sets it once it has made them). Exit status 0
# passed, 1 failed, 77 skipped because a tool or a package is missing
# (lintian is never skipped in CI).
set -u

testCase=$1
work=$ASE_TEST_DIR/$testCase
sample=$ASE_SOURCE_DIR/samples/sample.json
zip=$ASE_WIN32_DIR/packages/msASEKWExporter-$ASE_VERSION-win32.zip
zipDll=$work/zip/msASEKWExporter.dll

. "$ASE_SOURCE_DIR/tests/support/script-test.sh"

fail() {
  echo "FAILED: $*"
  exit 1
}

# A plain build of this tree does not make the packages: then the test is
# skipped, unless ASE_REQUIRE_PACKAGES is 1.
need_file() {
  [ -f "$1" ] && return 0
  [ "${ASE_REQUIRE_PACKAGES:-}" = 1 ] && fail "$1 is missing: build it with make package"
  skip "$1 is not built (make package builds it)"
}

# The files under $1, one relative path a line, sorted.
files_under() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# Compares the files under $1 with the lines of $2.
expect_files() {
  files_under "$1" >"$work/files.txt"
  printf '%s\n' "$2" | LC_ALL=C sort >"$work/expected-files.txt"
  diff "$work/expected-files.txt" "$work/files.txt" >"$work/files.diff" ||
    fail "the files differ from those expected: $(cat "$work/files.diff")"
}

# Runs the installed command $1: its version, and an export of the sample,
# which must be the bytes the build's own command writes.
run_installed() {
  [ -x "$1" ] || fail "$1 is not an executable"
  version=$("$1" --version) || fail "$1 --version failed"
  [ "$version" = "ase-export $ASE_VERSION" ] || fail "$1 --version printed \"$version\""
  "$1" "$sample" -o "$work/installed.ase" || fail "$1 could not export the sample"
  "$ASE_EXPORT" "$sample" -o "$work/built.ase" || fail "ase-export could not export the sample"
  cmp "$work/built.ase" "$work/installed.ase" || fail "the installed command wrote other bytes"
}

# Checks the manual page $1: man renders it without a warning, its text
# names every option of --help, its synopsis every option of --help's usage
# lines, and it has an exit status section.
check_manual() {
  need man
  man --warnings -l "$1" >"$work/man.txt" 2>"$work/man.err" || fail "man -l $1 failed"
  [ ! -s "$work/man.err" ] || fail "man -l $1 warned: $(cat "$work/man.err")"
  [ -s "$work/man.txt" ] || fail "man -l $1 rendered nothing"
  case $1 in
    *.gz) gzip -dc "$1" ;;
    *) cat "$1" ;;
  esac | sed 's/\\-/-/g' >"$work/man.roff"
  "$ASE_EXPORT" --help | grep -o -- '--\?-[A-Za-z][A-Za-z-]*' | sort -u >"$work/options.txt"
  [ -s "$work/options.txt" ] || fail "no options found in ase-export --help"
  while read -r option; do
    grep -qF -- "$option" "$work/man.roff" || fail "the manual page does not name $option"
  done <"$work/options.txt"
  sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$work/man.roff" >"$work/synopsis.roff"
  "$ASE_EXPORT" --help | sed '/^$/q' | grep -o -- '[[ ]--\{0,1\}[A-Za-z][A-Za-z-]*' |
    cut -c 2- | sort -u >"$work/usage-options.txt"
  [ -s "$work/usage-options.txt" ] || fail "no options found in ase-export --help's usage lines"
  while read -r option; do
    grep -qF -- "$option" "$work/synopsis.roff" || fail "the manual's synopsis does not name $option"
  done <"$work/usage-options.txt"
  for section in '"EXIT STATUS"' EXAMPLES ENVIRONMENT SIGNALS '"SEE ALSO"'; do
    grep -q "^\.SH $section\$" "$work/man.roff" || fail "the manual page has no $section section"
  done
  # Each variable the command reads is named in ENVIRONMENT.
  sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$work/man.roff" >"$work/environment.roff"
  for variable in ASE_EXPORT_STAGE_TIMES TMPDIR; do
    grep -q "$variable" "$work/environment.roff" || fail "ENVIRONMENT does not name $variable"
  done
}

# Checks the README installed in the folder $1: the user's, on using the
# command (not on building it), and every picture it shows is beside it.
check_readme() {
  readme=$1/README.md
  [ "$(head -n 1 "$readme")" = "# ase-export" ] || fail "$readme is not the user's README"
  grep -q '^## Using it$' "$readme" || fail "$readme has no section on using the command"
  # (CMake lines for a user's own build, which runs the command, are no
  # notes on building it.)
  ! grep -qE 'make check|cmake -[SB]|cmake --build|ctest|sanitizer' "$readme" ||
    fail "$readme has notes on building"
  grep -o '](docs/[^)]*)' "$readme" | sed 's/^](//; s/)$//' >"$work/pictures.txt"
  [ -s "$work/pictures.txt" ] || fail "$readme shows no picture"
  while read -r picture; do
    [ -f "$1/$picture" ] || fail "$readme shows $picture, which is not installed"
  done <"$work/pictures.txt"
}

deb_file() {
  need dpkg dpkg-deb
  deb=$ASE_BUILD_DIR/packages/ase-export_${ASE_VERSION}_$(dpkg --print-architecture).deb
  need_file "$deb"
}

# The package that holds the file $1, trying it with and without /usr
# (merged-/usr systems record libraries under either).
owner_of() {
  for path in "$1" "/usr$1" "${1#/usr}"; do
    owner=$(dpkg -S "$path" 2>/dev/null | sed -n '1s/:.*//p')
    [ -n "$owner" ] && { echo "$owner"; return 0; }
  done
  return 1
}

# The zip unpacked: its one folder, msASEKWExporter-VERSION-win32, is
# $work/zip.
unpack_zip() {
  need i686-w64-mingw32-g++ unzip
  need_file "$zip"
  rm -rf "$work/unpacked" "$work/zip"
  unzip -q "$zip" -d "$work/unpacked" || fail "unzip $zip failed"
  folder=msASEKWExporter-$ASE_VERSION-win32
  [ "$(ls -A "$work/unpacked")" = "$folder" ] && [ -d "$work/unpacked/$folder" ] ||
    fail "the zip does not hold one folder $folder: $(ls -A "$work/unpacked")"
  mv "$work/unpacked/$folder" "$work/zip"
}

# Text $1 of the zip has CR LF line ends and, with them made LF, is $2.
expect_windows_text() {
  [ -f "$work/zip/$1" ] || fail "$1 is not in the zip"
  awk '!/\r$/ { exit 1 }' "$work/zip/$1" || fail "$1 has lines without CR LF"
  [ -z "$2" ] && return 0
  tr -d '\r' <"$work/zip/$1" | cmp -s - "$2" || fail "$1 is not $2"
}

rm -rf "$work"
mkdir -p "$work"

case $testCase in
install)
  need cmake
  root=$work/root
  DESTDIR=$root cmake --install "$ASE_BUILD_DIR" --prefix /usr/local >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
  expect_files "$root" "usr/local/bin/ase-export
usr/local/share/doc/ase-export/LICENSE
usr/local/share/doc/ase-export/README.md
usr/local/share/doc/ase-export/docs/collision-preview.png
usr/local/share/doc/ase-export/docs/robot-smoothing-after.png
usr/local/share/doc/ase-export/docs/robot-smoothing-before.png
usr/local/share/doc/ase-export/docs/sample-preview.png
usr/local/share/man/man1/ase-export.1"
  run_installed "$root/usr/local/bin/ase-export"
  check_manual "$root/usr/local/share/man/man1/ase-export.1"
  check_readme "$root/usr/local/share/doc/ase-export"
  ;;

deb_control)
  deb_file
  dpkg-deb --info "$deb" >"$work/info.txt" || fail "dpkg-deb --info failed"
  cat "$work/info.txt"
  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(field Package)" = ase-export ] || fail "Package is \"$(field Package)\""
  [ "$(field Version)" = "$ASE_VERSION" ] || fail "Version is \"$(field Version)\""
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "wrong Architecture"
  [ "$(field Section)" = graphics ] || fail "Section is \"$(field Section)\""
  field Maintainer | grep -q '^[^<>]* <[^<>@ ]*@[^<>@ ]*>$' ||
    fail "Maintainer is not a name and an address: \"$(field Maintainer)\""
  [ "$(field Description | wc -l)" -ge 3 ] || fail "the description has no paragraph"
  # Every library that the binary needs comes from a package the
  # dependencies name, each with the lowest version that works.
  depends=$(field Depends)
  objdump -p "$ASE_EXPORT" | awk '$1 == "NEEDED" { print $2 }' >"$work/needed.txt"
  [ -s "$work/needed.txt" ] || fail "no libraries found in $ASE_EXPORT"
  while read -r library; do
    path=$(ldd "$ASE_EXPORT" | awk -v lib="$library" '$1 == lib { print $3 }')
    [ -n "$path" ] || fail "ldd does not find $library"
    package=$(owner_of "$path") || fail "no package holds $path"
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package (>= [^)]*)\$" ||
      fail "Depends does not name $package (for $library) with a version: $depends"
  done <"$work/needed.txt"
  ;;

deb_contents)
  deb_file
  root=$work/root
  dpkg -x "$deb" "$root" || fail "dpkg -x failed"
  expect_files "$root" "usr/bin/ase-export
usr/share/doc/ase-export/README.md
usr/share/doc/ase-export/changelog.gz
usr/share/doc/ase-export/copyright
usr/share/doc/ase-export/docs/collision-preview.png
usr/share/doc/ase-export/docs/robot-smoothing-after.png
usr/share/doc/ase-export/docs/robot-smoothing-before.png
usr/share/doc/ase-export/docs/sample-preview.png
usr/share/man/man1/ase-export.1.gz"
  run_installed "$root/usr/bin/ase-export"
  check_manual "$root/usr/share/man/man1/ase-export.1.gz"
  check_readme "$root/usr/share/doc/ase-export"
  gzip -dc "$root/usr/share/doc/ase-export/changelog.gz" | head -n 1 |
    grep -qF "ase-export ($ASE_VERSION) " || fail "the changelog's first entry is not $ASE_VERSION"
  ;;

deb_install)
  deb_file
  # A dpkg database of its own, holding the machine's records of the
  # packages that the dependencies name (so that they are checked as on a
  # real installation), and a scratch root instead of /.
  admin=$work/admin
  root=$work/root
  mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$root"
  arch=$(dpkg --print-architecture)
  : >"$admin/status"
  for package in $(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/^ *\([^ ]*\).*/\1/'); do
    { dpkg-query -s "$package:$arch" 2>/dev/null || dpkg-query -s "$package"; } \
      >>"$admin/status" || fail "$package, a dependency, is not installed here"
    echo >>"$admin/status"
    : >"$admin/info/$package.list"
    : >"$admin/info/$package:$arch.list"
  done
  : >"$admin/available"
  dpkgHere() {
    dpkg --admindir="$admin" --instdir="$root" --log="$work/dpkg.log" --force-not-root "$@"
  }
  dpkgHere --install "$deb" >"$work/dpkg.out" 2>&1 ||
    fail "dpkg --install failed: $(cat "$work/dpkg.out")"
  status=$(dpkg-query --admindir="$admin" -W -f='${Status}' ase-export)
  [ "$status" = "install ok installed" ] || fail "after installing, the status is \"$status\""
  dpkg-query --admindir="$admin" -L ase-export | grep -qx /usr/bin/ase-export ||
    fail "dpkg does not list /usr/bin/ase-export"
  run_installed "$root/usr/bin/ase-export"
  dpkgHere --purge ase-export >"$work/dpkg.out" 2>&1 ||
    fail "dpkg --purge failed: $(cat "$work/dpkg.out")"
  status=$(dpkg-query --admindir="$admin" -W -f='${Status}' ase-export 2>/dev/null)
  case $status in "" | "unknown ok not-installed" | "purge ok not-installed") ;;
    *) fail "after removing, the status is \"$status\"" ;;
  esac
  left=$(files_under "$root")
  [ -z "$left" ] || fail "removing left files behind: $left"
  ;;

deb_lintian)
  deb_file
  if ! command -v lintian >/dev/null 2>&1; then
    [ "${CI:-}" != true ] || fail "lintian is not installed"
    skip "lintian is not installed"
  fi
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1
  status=$?
  cat "$work/lintian.txt"
  [ $status -eq 0 ] || fail "lintian found errors or warnings"
  ;;

zip_listing)
  unpack_zip
  unzip -Z1 "$zip" | LC_ALL=C sort >"$work/listing.txt"
  sed "s/^/msASEKWExporter-$ASE_VERSION-win32\//" <<'LIST' | LC_ALL=C sort >"$work/expected-listing.txt"
COPYING.MinGW-w64-runtime.txt
COPYING.RUNTIME.txt
INSTALL.txt
LICENSE.txt
msASEKWExporter.dll
LIST
  diff "$work/expected-listing.txt" "$work/listing.txt" >"$work/listing.diff" ||
    fail "the zip holds other files: $(cat "$work/listing.diff")"
  expect_windows_text LICENSE.txt "$ASE_SOURCE_DIR/LICENSE"
  expect_windows_text COPYING.RUNTIME.txt "$ASE_SOURCE_DIR/packaging/win32/COPYING.RUNTIME.txt"
  expect_windows_text COPYING.MinGW-w64-runtime.txt \
    "$ASE_SOURCE_DIR/packaging/win32/COPYING.MinGW-w64-runtime.txt"
  expect_windows_text INSTALL.txt ""
  for text in "Version $ASE_VERSION" "msASEKWExporter.dll" \
    "\"ASE for Kestrow exporter by Quenlin\"" "msModelLib.dll" \
    'C:\Program Files (x86)\' "Open file location"; do
    grep -qF "$text" "$work/zip/INSTALL.txt" || fail "INSTALL.txt does not say $text"
  done
  ;;

zip_module)
  unpack_zip
  built=$ASE_WIN32_DIR/msASEKWExporter.dll
  [ -f "$built" ] || fail "$built is missing: build it with make dll"
  cmp "$built" "$zipDll" || fail "the zipped module is not the one the Windows tests ran"
  i686-w64-mingw32-objdump -h "$zipDll" >"$work/sections.txt" || fail "objdump -h failed"
  ! grep -q ' \.debug' "$work/sections.txt" ||
    fail "the zipped module holds debug information: $(grep ' \.debug' "$work/sections.txt")"
  ! grep -qF "$ASE_SOURCE_DIR" "$zipDll" || fail "the zipped module names the source folder"
  # The time stamps of the PE file header and of the export directory.
  peHeader=$(od -An -tu4 -j60 -N4 "$zipDll" | tr -d ' ')
  stamp=$(od -An -tx4 -j$((peHeader + 8)) -N4 "$zipDll" | tr -d ' ')
  [ "$stamp" = 00000000 ] || fail "the module's PE header has the time stamp $stamp"
  i686-w64-mingw32-objdump -p "$zipDll" | awk '/^Time\/Date stamp/ { print $NF }' >"$work/stamps.txt"
  [ "$(cat "$work/stamps.txt")" = 0 ] ||
    fail "the module's export directory has the time stamp $(cat "$work/stamps.txt")"
  for check in module_exports module_imports version_resource; do
    ASE_DLL=$zipDll ASE_TEST_DIR=$work sh "$ASE_SOURCE_DIR/tests/windows/windows-test.sh" "$check"
    status=$?
    [ $status -eq 0 ] || exit $status
  done
  ;;

deb_hardening)
  deb_file
  need hardening-check
  dpkg-deb -x "$deb" "$work/root" || fail "dpkg -x failed"
  # Control-flow protection is checked where Debian's build flags ask for it
  # (they do not on every release).
  options=""
  dpkg-buildflags --get CXXFLAGS | grep -q -- '-fcf-protection' || options=--nocfprotection
  hardening-check $options "$work/root/usr/bin/ase-export" >"$work/hardening.txt" 2>&1
  status=$?
  cat "$work/hardening.txt"
  [ $status -eq 0 ] || fail "hardening-check found the binary unhardened"
  ;;

dates)
  need git
  date=$(sh "$ASE_SOURCE_DIR/packaging/source-date.sh" "$ASE_SOURCE_DIR")
  [ -n "$date" ] || skip "the sources are not a git checkout"
  deb_file
  export TZ=UTC LC_ALL=C
  # ar lists a member's time to the minute, tar and zipinfo to the second.
  minute=$(date -d "@$date" '+%b %-d %H:%M %Y')
  second=$(date -d "@$date" '+%Y-%m-%d %H:%M:%S')
  ar tv "$deb" >"$work/members.txt" || fail "ar tv failed"
  awk -v when="$minute" '$4 " " $5 " " $6 " " $7 != when' "$work/members.txt" >"$work/other.txt"
  [ ! -s "$work/other.txt" ] || fail "members of the package not of $minute: $(cat "$work/members.txt")"
  for part in ctrl-tarfile fsys-tarfile; do
    dpkg-deb --$part "$deb" | tar -tv --full-time >"$work/$part.txt" || fail "dpkg-deb --$part failed"
    awk -v when="$second" '$4 " " $5 != when' "$work/$part.txt" >"$work/other.txt"
    [ ! -s "$work/other.txt" ] || fail "files of the package not of $second: $(cat "$work/other.txt")"
    awk '$2 != "root/root"' "$work/$part.txt" >"$work/other.txt"
    [ ! -s "$work/other.txt" ] || fail "files of the package not owned by root: $(cat "$work/other.txt")"
  done
  command -v i686-w64-mingw32-g++ >/dev/null 2>&1 || exit 0
  unpack_zip
  zipinfo -T "$zip" | awk '$1 ~ /^-/ { print $7 }' | sort -u >"$work/zip-times.txt"
  [ "$(cat "$work/zip-times.txt")" = "$(date -d "@$date" '+%Y%m%d.%H%M%S')" ] ||
    fail "files of the zip not of $second: $(cat "$work/zip-times.txt")"
  ;;

reproducible)
  # Sources copied to another folder, built there with the options of these
  # builds (the build folder at the same place among the sources), and
  # packed: each package must be the same bytes as the one made here.
  need git cmake
  deb_file
  relative=${ASE_BUILD_DIR#"$ASE_SOURCE_DIR"/}
  [ "$relative" != "$ASE_BUILD_DIR" ] || skip "the build folder lies outside the sources"
  copy=$work/sources
  mkdir -p "$copy"
  (cd "$ASE_SOURCE_DIR" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
    tar --null -T - -cf -) | tar -C "$copy" -xf - || fail "the sources could not be copied"
  # The options of the build in $1 that shape what it makes, as -D arguments
  # (one a line), the source folder's path made the copy's.
  build_options() {
    sed -n -e 's/^\(CMAKE_BUILD_TYPE\|CMAKE_TOOLCHAIN_FILE\|CMAKE_C_COMPILER\|CMAKE_CXX_COMPILER\|CMAKE_C_FLAGS\|CMAKE_CXX_FLAGS\|CMAKE_EXE_LINKER_FLAGS\|CMAKE_SHARED_LINKER_FLAGS\|ASE_[A-Z_]*\):[A-Z]*=\(.*\)$/-D\1=\2/p' \
      "$1/CMakeCache.txt" | grep -v '^-DASE_DPKG_BUILDFLAGS=\|^-DASE_HELP2MAN=\|^-DASE_DLLTOOL=\|^-DASE_WIN32_DIR=\|^-DASE_JSON_INCLUDE=' |
      awk -v from="$ASE_SOURCE_DIR" -v to="$copy" '{
        # The copy lies below the sources: replaced text is not searched again.
        done = ""
        while ((at = index($0, from)) > 0) {
          done = done substr($0, 1, at - 1) to
          $0 = substr($0, at + length(from))
        }
        print done $0 }'
  }
  # Configures the copy's build $2 like the build $1, without the tests,
  # and packs it.
  pack_copy() {
    build_options "$1" >"$work/options.txt"
    set --  "$2"
    while IFS= read -r option; do set -- "$@" "$option"; done <"$work/options.txt"
    target=$1
    shift
    cmake -S "$copy" -B "$target" -DBUILD_TESTING=OFF "$@" >"$work/configure.log" 2>&1 ||
      fail "configuring the copy failed: $(tail -n 20 "$work/configure.log")"
    cmake --build "$target" -j 2 --target package >"$work/build.log" 2>&1 ||
      fail "building the copy failed: $(tail -n 20 "$work/build.log")"
  }
  pack_copy "$ASE_BUILD_DIR" "$copy/$relative"
  copyDeb=$copy/$relative/packages/${deb##*/}
  cmp "$deb" "$copyDeb" || {
    dpkg-deb -x "$deb" "$work/here" && dpkg-deb -x "$copyDeb" "$work/there"
    fail "the Debian package differs: $(diff -r "$work/here" "$work/there" 2>&1 | head -n 5)"
  }
  if [ -f "$ASE_WIN32_DIR/CMakeCache.txt" ]; then
    need i686-w64-mingw32-g++
    need_file "$zip"
    win32Relative=${ASE_WIN32_DIR#"$ASE_SOURCE_DIR"/}
    [ "$win32Relative" != "$ASE_WIN32_DIR" ] || skip "the cross build lies outside the sources"
    pack_copy "$ASE_WIN32_DIR" "$copy/$win32Relative"
    cmp "$zip" "$copy/$win32Relative/packages/${zip##*/}" || fail "the zip differs"
  fi
  ;;

*)
  echo "package-test.sh: unknown case $testCase" >&2
  exit 2
  ;;
esac
echo "passed: $testCase"
