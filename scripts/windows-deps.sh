#!/usr/bin/env bash
# Cross-builds, static and for 64-bit Windows, the libraries the JUCE modules and the editor
# need that Debian ships no Windows build of (libpng, libjpeg, FreeType), from Debian's own source packages at pinned
# versions, into PREFIX. The sources come through apt-get with a configuration of its own in
# the build folder: deb-src entries derived from the machine's own apt sources, so nothing of
# the system's apt set-up changes. A finished library is not built again.
#   scripts/windows-deps.sh DEPS-FOLDER [--benchmark]   (the libraries land in DEPS-FOLDER/prefix;
#                                                        --benchmark adds Google Benchmark)
set -euo pipefail
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
with_benchmark="${2:-}"
prefix="$deps/prefix"
jobs="${OMBREX_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Source package, its pinned version, the folder it unpacks to.
libpng=(libpng1.6 1.6.39-2+deb12u5 libpng1.6-1.6.39)
libjpeg=(libjpeg-turbo 1:2.1.5-2 libjpeg-turbo-2.1.5)
freetype=(freetype 2.12.1+dfsg-5+deb12u4 freetype-2.12.1)
benchmark=(benchmark 1.7.1-1 benchmark-1.7.1)

apt_dir="$deps/apt"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)"
             -o "Debug::NoLocking=1")

# One deb-src line for each deb entry of the machine's apt sources, one-line and deb822 forms.
derive_sources() {
    {
        grep -hE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
            | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' || true
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk '
                function flush() {
                    if (types ~ /(^| )deb( |$)/ && uris != "" && enabled != "no")
                        for (i = 1; i <= split(uris, u, " "); ++i)
                            for (j = 1; j <= split(suites, s, " "); ++j)
                                print "deb-src " (signed != "" ? "[signed-by=" signed "] " : "") u[i] " " s[j] " " comps
                    types = uris = suites = comps = signed = enabled = ""
                }
                /^[[:space:]]*#/ { next }
                /^[[:space:]]*$/ { flush(); next }
                { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ /, "")
                  if (key == "types") types = $0; else if (key == "uris") uris = $0
                  else if (key == "suites") suites = $0; else if (key == "components") comps = $0
                  else if (key == "signed-by") signed = $0; else if (key == "enabled") enabled = tolower($0) }
                END { flush() }' "$f"
        done
    } | sort -u
}

fetch_source() {
    local package="$1" version="$2" folder="$3"
    [ -d "$deps/src/$folder" ] && return
    if [ ! -f "$apt_dir/updated" ]; then
        mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
        derive_sources > "$apt_dir/sources.list"
        if ! [ -s "$apt_dir/sources.list" ]; then
            echo "windows-deps: the machine's apt configuration names no sources" >&2
            exit 1
        fi
        apt-get "${apt_options[@]}" -qq update
        touch "$apt_dir/updated"
    fi
    mkdir -p "$deps/src"
    # The archive keeps a suite's latest revision only: once an update replaces the pinned one,
    # the revision it has now is taken (the same upstream release, with that update's fixes).
    if ! (cd "$deps/src" && apt-get "${apt_options[@]}" -qq --download-only source "$package=$version"); then
        echo "windows-deps: $package $version is no longer in the archive; taking its current revision" >&2
        (cd "$deps/src" && apt-get "${apt_options[@]}" -qq --download-only source "$package")
    fi
    local dsc
    dsc="$(ls "$deps/src/${package}_"*.dsc | head -n 1)"
    (cd "$deps/src" && dpkg-source --no-check -x "$dsc" "$folder" >/dev/null)
}

# cross_cmake SOURCE BUILD [CMake options...]: configures, builds and installs into the prefix;
# with ONLY=target, builds that target alone and installs nothing.
cross_cmake() {
    local source="$1" build="$2"
    shift 2
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
        -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix \
        -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
        -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$build.log"
    if [ -n "${ONLY:-}" ]; then
        cmake --build "$build" -j "$jobs" --target "$ONLY" >> "$build.log"
        return
    fi
    cmake --build "$build" -j "$jobs" >> "$build.log"
    cmake --install "$build" >> "$build.log"
}

# The engine's benchmark only: a build of the tests and the plug-in does without it.
benchmark_stamp="$prefix/built-${benchmark[1]}"
if [ "$with_benchmark" = "--benchmark" ] && [ ! -f "$benchmark_stamp" ]; then
    fetch_source "${benchmark[@]}"
    cross_cmake "$deps/src/${benchmark[2]}" "$deps/work/benchmark" -DBENCHMARK_ENABLE_TESTING=OFF \
        -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF \
        -DGIT_VERSION="${benchmark[1]%-*}"
    touch "$benchmark_stamp"
fi

stamp="$prefix/built-${libpng[1]}-${libjpeg[1]}-${freetype[1]}-3"
stamp="${stamp//:/_}"
if [ -f "$stamp" ]; then
    exit 0
fi

fetch_source "${libpng[@]}"
fetch_source "${libjpeg[@]}"
fetch_source "${freetype[@]}"
mkdir -p "$deps/work"

cross_cmake "$deps/src/${libpng[2]}" "$deps/work/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON
# The library alone: its programs would take longer than it does.
ONLY=jpeg-static cross_cmake "$deps/src/${libjpeg[2]}" "$deps/work/libjpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
mkdir -p "$prefix/include" "$prefix/lib"
cp "$deps/work/libjpeg/libjpeg.a" "$prefix/lib/"
cp "$deps/work/libjpeg/jconfig.h" "$deps/src/${libjpeg[2]}/"{jpeglib.h,jerror.h,jmorecfg.h} "$prefix/include/"
# The editor reads the embedded fonts' character maps. zlib is mingw's, as the framework's (the
# library's own copy of it would clash with it at the link).
cross_cmake "$deps/src/${freetype[2]}" "$deps/work/freetype" -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# The framework's JPEG loader wants libjpeg's internal header, and includes jpeglib.h inside
# a namespace of its own after the Windows headers, which makes jconfig.h leave out its
# boolean type there: the same type (unsigned char, as the library was built with) is
# declared whatever came first.
cp "$deps/src/${libjpeg[2]}/jpegint.h" "$prefix/include/"
sed -i 's|^#ifndef __RPCNDR_H__ .*$|#if 1 /* the same type as rpcndr.h'"'"'s, in any namespace */|' \
    "$prefix/include/jconfig.h"
touch "$stamp"
