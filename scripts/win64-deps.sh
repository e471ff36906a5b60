#!/bin/sh
# Cross-builds the libraries of the 64-bit Windows command from Debian's
# source packages, static, with mingw-w64, into DIR/prefix:
#   zlib      from libz-mingw-w64-dev (Debian builds it already)
#   minizip   from the source package minizip, with a .pc file of its own
#   assimp    the Open Asset Import Library, every importer, with the copy
#             of Draco its source holds (glTF's compressed meshes)
#   qhull     libqhullstatic_r
#   meshoptimizer  the simplifier's static library
#   libpng, pixman and cairo  the preview's drawing (Cairo's image surface
#             and its Windows fonts)
# and the header-only nlohmann-json, utf8cpp and stb from their -dev packages;
# the copyright file of each goes to DIR/prefix/licences.
# Each library is built once per source version: DIR/stamps/NAME-VERSION says
# it is done, and a later run reuses it. The sources come from the machine's
# own Debian archive: a temporary sources list repeats its deb lines as
# deb-src lines, kept in DIR/apt, so the machine's apt state is not touched.
#
# usage: [JOBS=N] scripts/win64-deps.sh DIR   (after scripts/deps.sh win64)
set -eu

dir=$(mkdir -p "$1" && cd "$1" && pwd)
host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
prefix=$dir/prefix
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$dir/stamps" "$dir/src" "$dir/logs"

# --- the sources -----------------------------------------------------------
apt_dir=$dir/apt
apt_opts="-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=$apt_dir/parts
 -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache
 -o APT::Sandbox::User=root -o Acquire::Languages=none -o Debug::NoLocking=1"

# The machine's Debian deb entries (one-line and deb822 files) as deb-src lines.
source_lines() {
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
            print "deb-src " (signed != "" ? "[signed-by=" signed "] " : "") u[i] " " s[j] " " comps
        types = ""; nu = 0; ns = 0; comps = ""; signed = ""; enabled = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ /, "") }
      key == "types" { types = $0 }
      key == "uris" { nu = split($0, u, " ") }
      key == "suites" { ns = split($0, s, " ") }
      key == "components" { comps = $0 }
      key == "signed-by" { signed = $0 }
      key == "enabled" { enabled = tolower($0) }
      END { flush() }' "$f"
  done
}

apt_ready=""
prepare_apt() {
  [ -n "$apt_ready" ] && return 0
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # Only Debian's own archive carries the source packages wanted here.
  source_lines | grep 'debian' | sort -u >"$apt_dir/sources.list.new"
  if [ ! -s "$apt_dir/sources.list.new" ]; then
    echo "win64-deps: no Debian deb line in the machine's apt sources" >&2
    exit 1
  fi
  # The lists of an earlier run serve as long as the sources are the same.
  if cmp -s "$apt_dir/sources.list.new" "$apt_dir/sources.list" && [ -f "$apt_dir/updated" ]; then
    rm -f "$apt_dir/sources.list.new"
    apt_ready=1
    return 0
  fi
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
  rm -f "$apt_dir/updated"
  # shellcheck disable=SC2086
  apt-get $apt_opts -q update >"$dir/logs/apt-update.log" 2>&1 || {
    cat "$dir/logs/apt-update.log" >&2
    exit 1
  }
  touch "$apt_dir/updated"
  apt_ready=1
}

# The newest version of source package $1 in the archive (a security update
# is listed beside the release's version).
source_version() {
  prepare_apt
  # shellcheck disable=SC2086
  apt-cache $apt_opts showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# Unpacks source package $1 at version $2 into DIR/src; prints its folder.
fetch_source() {
  prepare_apt
  mkdir -p "$dir/src/$1-$2"
  if [ ! -f "$dir/src/$1-$2/.unpacked" ]; then
    (cd "$dir/src/$1-$2" && rm -rf -- ./* &&
      # shellcheck disable=SC2086
      apt-get $apt_opts -q source "$1=$2" >"$dir/logs/source-$1.log" 2>&1) || {
      cat "$dir/logs/source-$1.log" >&2
      exit 1
    }
    touch "$dir/src/$1-$2/.unpacked"
  fi
  for d in "$dir/src/$1-$2"/*/; do [ -f "$d/debian/changelog" ] && echo "${d%/}" && return; done
  echo "win64-deps: $1 $2 did not unpack" >&2
  exit 1
}

# Unpacks the upstream tarball of source package $1 at version $2 into
# DIR/src, for a package whose Debian diff the archive no longer has (apt-get
# source then fails as a whole): the .dsc and the .orig tarball are fetched
# by apt's own downloader, which checks the archive's hashes. Prints the
# folder.
fetch_upstream() {
  prepare_apt
  into=$dir/src/$1-$2
  mkdir -p "$into"
  if [ ! -f "$into/.unpacked" ]; then
    rm -rf -- "${into:?}"/*
    # shellcheck disable=SC2086
    apt-get $apt_opts -q source --print-uris "$1=$2" >"$into/uris" 2>"$dir/logs/source-$1.log" || {
      cat "$dir/logs/source-$1.log" >&2
      exit 1
    }
    grep -E "\.(dsc|orig\.tar\.[a-z0-9]+)' " "$into/uris" | while read -r uri file size hash; do
      uri=${uri#\'}
      /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "${uri%\'}" \
        "$into/$file" "$hash" >>"$dir/logs/source-$1.log" 2>&1 || {
        cat "$dir/logs/source-$1.log" >&2
        exit 1
      }
      : "$size"
    done
    tarball=$(ls "$into"/*.orig.tar.* 2>/dev/null | head -n 1)
    [ -n "$tarball" ] || { echo "win64-deps: no upstream tarball of $1 $2" >&2; exit 1; }
    mkdir -p "$into/upstream"
    tar -xf "$tarball" -C "$into/upstream"
    touch "$into/.unpacked"
  fi
  for d in "$into/upstream"/*/; do echo "${d%/}" && return; done
  echo "win64-deps: $1 $2 did not unpack" >&2
  exit 1
}

# Runs "$@" with its output in DIR/logs/$name.log, shown when it fails.
logged() {
  name=$1
  shift
  "$@" >>"$dir/logs/$name.log" 2>&1 || {
    tail -n 40 "$dir/logs/$name.log" >&2
    echo "win64-deps: $name failed; see $dir/logs/$name.log" >&2
    exit 1
  }
}

# Builds library $1 by function build_$1 unless its stamp for source version
# $2 and that function's text is there; times it.
once() {
  recipe=$(sed -n "/^build_$1() {/,/^}/p" "$0" | md5sum | cut -c1-8)
  stamp=$dir/stamps/$1-$2-$recipe
  [ -f "$stamp" ] && return 0
  echo "win64-deps: building $1 $2 for $host"
  start=$(date +%s)
  : >"$dir/logs/$1.log"
  "build_$1" "$2"
  echo "$(($(date +%s) - start))" >"$stamp"
  echo "win64-deps: $1 $2 built in $(cat "$stamp") s"
}

cmake_cross() {
  cat >"$dir/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH $prefix /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# --- zlib and the header-only libraries -------------------------------------
copy_headers() {
  # zlib: Debian's mingw build, static library and headers.
  for f in /usr/$host/include/zlib.h /usr/$host/include/zconf.h /usr/$host/lib/libz.a; do
    [ -f "$f" ] || { echo "win64-deps: $f missing (libz-mingw-w64-dev)" >&2; exit 1; }
  done
  cp -p /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$prefix/include/"
  cp -p /usr/$host/lib/libz.a "$prefix/lib/"
  zver=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$prefix/include/zlib.h")
  cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: $zver
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
  # utf8cpp, stb and nlohmann-json: headers only, each in a folder of its own
  # so that no other header of the build machine comes along. These copies
  # are made on every run: -p keeps the packages' times on them, so that the
  # command's objects that include them are not built again each time.
  rm -rf "$prefix/include/utf8cpp" "$prefix/include/stb" "$prefix/include/nlohmann"
  cp -rp /usr/include/utf8cpp "$prefix/include/utf8cpp"
  cp -rp /usr/include/stb "$prefix/include/stb"
  cp -rp /usr/include/nlohmann "$prefix/include/nlohmann"
  mkdir -p "$prefix/share/cmake"
  rm -rf "$prefix/share/cmake/nlohmann_json"
  cp -rp /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"
}

# --- minizip ------------------------------------------------------------------
build_minizip() {
  src=$(fetch_source minizip "$1")
  # The zlib contrib sources of Debian's minizip package: build the two
  # libraries' objects directly, as libminizip.a.
  m=$src/contrib/minizip
  [ -d "$m" ] || m=$src
  out=$dir/build/minizip
  rm -rf "$out" && mkdir -p "$out"
  for c in ioapi.c unzip.c zip.c mztools.c iowin32.c; do
    [ -f "$m/$c" ] || continue
    logged minizip $cc -O2 -I"$prefix/include" -I"$m" -c "$m/$c" -o "$out/${c%.c}.o"
  done
  logged minizip $host-ar rcs "$prefix/lib/libminizip.a" "$out"/*.o
  mkdir -p "$prefix/include/minizip"
  for h in ioapi.h unzip.h zip.h mztools.h iowin32.h crypt.h; do
    [ -f "$m/$h" ] && cp "$m/$h" "$prefix/include/minizip/"
  done
  cat >"$prefix/lib/pkgconfig/minizip.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: minizip
Description: zip and unzip on top of zlib
Version: ${1%%-*}
Requires: zlib
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}/minizip
EOF
}

# --- assimp -------------------------------------------------------------------
build_assimp() {
  src=$(fetch_source assimp "$1")
  # Debian builds against its own draco; the contrib copy (which Debian's
  # source keeps) is used again once that patch is reversed, built into the
  # static libdraco.a that glTF's Draco-compressed meshes need.
  if [ -f "$src/debian/patches/use-system-libdraco.patch" ] && [ ! -f "$src/.draco-reversed" ]; then
    logged assimp patch -d "$src" -R -p1 -i debian/patches/use-system-libdraco.patch
    touch "$src/.draco-reversed"
  fi
  # The import library names Draco's target for Windows as MSVC names it;
  # mingw-w64 gets the static target's name that every other compiler gets.
  sed -i 's/if(MSVC OR WIN32)/if(MSVC)/' "$src/CMakeLists.txt"
  out=$dir/build/assimp
  rm -rf "$out"
  cmake_cross
  # As Debian builds it (build type None: -O2, NDEBUG not set), so that the
  # library's own checks hold as on Linux, and name their source files as
  # there ("./code/...").
  flags="-O2 -ffile-prefix-map=$src=. -I$prefix/include"
  logged assimp env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= \
    cmake -S "$src" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$dir/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    "-DCMAKE_CXX_FLAGS=$flags -I$prefix/include/utf8cpp -I$prefix/include/stb" \
    "-DCMAKE_C_FLAGS=$flags" \
    -DBUILD_SHARED_LIBS=OFF -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF \
    -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF \
    -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=ON -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF \
    -DASSIMP_INSTALL_PDB=OFF -DASSIMP_BUILD_DRACO=ON -DASSIMP_DOUBLE_PRECISION=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  logged assimp cmake --build "$out" -j "$jobs"
  logged assimp cmake --install "$out"
  # Its install brings Draco's static library along, which its link
  # interface names.
  [ -f "$prefix/lib/libdraco.a" ] || {
    echo "win64-deps: the import library's install holds no libdraco.a" >&2
    exit 1
  }
}

# --- qhull --------------------------------------------------------------------
build_qhull() {
  src=$(fetch_source qhull "$1")
  out=$dir/build/qhull
  rm -rf "$out"
  cmake_cross
  logged qhull cmake -S "$src" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$dir/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_APPLICATIONS=OFF -DBUILD_STATIC_LIBS=ON
  logged qhull cmake --build "$out" -j "$jobs" --target qhullstatic_r
  cp "$out/libqhullstatic_r.a" "$prefix/lib/"
  rm -rf "$prefix/include/libqhull_r"
  mkdir -p "$prefix/include/libqhull_r"
  cp "$src/src/libqhull_r"/*.h "$prefix/include/libqhull_r/"
}

# --- meshoptimizer -----------------------------------------------------------
build_meshoptimizer() {
  src=$(fetch_source meshoptimizer "$1")
  out=$dir/build/meshoptimizer
  rm -rf "$out" "$prefix/lib/cmake/meshoptimizer"
  cmake_cross
  logged meshoptimizer cmake -S "$src" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$dir/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DMESHOPT_BUILD_DEMO=OFF -DMESHOPT_BUILD_GLTFPACK=OFF -DMESHOPT_BUILD_SHARED_LIBS=OFF
  logged meshoptimizer cmake --build "$out" -j "$jobs"
  logged meshoptimizer cmake --install "$out"
}

# --- the preview's drawing: libpng, pixman, cairo ---------------------------
# Static, by their own configure scripts; only the libraries and headers
# are built and installed, not their tests or tools.
autotools_cross() {
  env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= \
    CC=$cc CXX=$cxx AR=$host-ar RANLIB=$host-ranlib \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" CFLAGS="-O2" \
    "$@" --host=$host --build="$(dpkg-architecture -qDEB_BUILD_GNU_TYPE)" \
    --prefix="$prefix" --disable-shared --enable-static
}

build_libpng() {
  src=$(fetch_source libpng1.6 "$1")
  out=$dir/build/libpng
  rm -rf "$out" && mkdir -p "$out"
  (cd "$out" && logged libpng autotools_cross "$src/configure")
  logged libpng make -C "$out" -j "$jobs" install
}

# The archive has pixman's .dsc and upstream tarball but not its Debian
# diff, so pixman is built from the upstream tarball alone (Debian's diff
# adds only its packaging).
build_pixman() {
  src=$(fetch_upstream pixman "$1")
  out=$dir/build/pixman
  rm -rf "$out" && mkdir -p "$out"
  (cd "$out" && logged pixman autotools_cross "$src/configure" --disable-gtk --disable-libpng \
    --disable-openmp)
  logged pixman make -C "$out/pixman" -j "$jobs"
  logged pixman make -C "$out/pixman" install
  logged pixman make -C "$out" install-pkgconfigDATA
}

# Cairo's image surface writing PNG files, and its Windows font backend for
# the labels; no X, no FreeType, no other surface.
build_cairo() {
  src=$(fetch_source cairo "$1")
  # Debian's patches to the build files are for its autoreconf; reversed,
  # the generated configure and makefiles of the tarball serve as they are.
  if [ ! -f "$src/.build-patches-reversed" ]; then
    for p in 03_export-symbols 02_am-maintainer-mode 01_build_perf_utils; do
      logged cairo patch -d "$src" -R -p1 -i "debian/patches/$p.patch"
    done
    find "$src" \( -name Makefile.in -o -name configure -o -name aclocal.m4 \
      -o -name config.h.in \) -exec touch {} +
    touch "$src/.build-patches-reversed"
  fi
  out=$dir/build/cairo
  rm -rf "$out" && mkdir -p "$out"
  (cd "$out" && logged cairo autotools_cross "$src/configure" --enable-win32 --enable-win32-font \
    --enable-png --disable-xlib --disable-xcb --disable-xlib-xrender --disable-ft --disable-fc \
    --disable-ps --disable-pdf --disable-svg --disable-script --disable-interpreter \
    --disable-trace --disable-gobject --disable-full-testing --disable-gtk-doc \
    --disable-valgrind --disable-symbol-lookup)
  logged cairo make -C "$out/src" -j "$jobs"
  logged cairo make -C "$out/src" install
}

# --- licences -------------------------------------------------------------------
# The copyright file of each library linked into the program, for its zip:
# those of the source packages built here, those of the -dev packages.
copy_licences() {
  mkdir -p "$prefix/licences"
  for name in assimp qhull minizip meshoptimizer cairo libpng1.6; do
    version=$(source_version "$name")
    src=$(fetch_source "$name" "$version")
    cp "$src/debian/copyright" "$prefix/licences/${name%1.6}.txt"
  done
  # Draco, built from the import library's source: the full text of its
  # licence, which that copyright file names only.
  src=$(fetch_source assimp "$(source_version assimp)")
  cp "$src/contrib/draco/LICENSE" "$prefix/licences/draco.txt"
  # pixman's upstream tarball alone: its own licence file.
  src=$(fetch_upstream pixman "$(source_version pixman)")
  cp "$src/COPYING" "$prefix/licences/pixman.txt"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licences/zlib.txt"
  cp /usr/share/doc/libutfcpp-dev/copyright "$prefix/licences/utf8cpp.txt"
  cp /usr/share/doc/libstb-dev/copyright "$prefix/licences/stb.txt"
  cp /usr/share/doc/nlohmann-json3-dev/copyright "$prefix/licences/nlohmann-json.txt"
}

copy_headers
once minizip "$(source_version minizip)"
once assimp "$(source_version assimp)"
once qhull "$(source_version qhull)"
once meshoptimizer "$(source_version meshoptimizer)"
once libpng "$(source_version libpng1.6)"
once pixman "$(source_version pixman)"
once cairo "$(source_version cairo)"
copy_licences
echo "win64-deps: the libraries are in $prefix"
