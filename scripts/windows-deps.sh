#!/usr/bin/env bash
# Builds the static libpng and libjpeg that JUCE's image code needs on Windows, for MinGW-w64,
# from Debian's own source packages (Debian ships zlib for MinGW, but neither of these; its JUCE
# has their bundled copies removed). The result is kept in build-windows-deps/ and reused while
# the versions it was built from are still what Debian offers.
# Usage: scripts/windows-deps.sh            (scripts/build-windows.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

deps=build-windows-deps
prefix="$PWD/$deps/prefix"
apt_dir="$PWD/$deps/apt"
stamp="$prefix/built-from.txt"

# A private apt state with the deb-src twins of the machine's own sources: the system's apt
# configuration and lists stay as they are.
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
: > "$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$apt_dir/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o "Dir::State::status=/var/lib/dpkg/status" -o APT::Sandbox::User=root)

# Every version of a source package the private indexes list, newest first.
source_versions() {
    apt-cache "${apt_private[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V
}

# Only refresh the indexes once a day; a build must not depend on the network when nothing changed.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null | head -1)" ]; then
    # A source that has no deb-src twin only warns; a package that is found nowhere fails below.
    apt-get "${apt_private[@]}" -qq update || echo "windows-deps: some source indexes could not be read" >&2
fi

png_versions=$(source_versions libpng1.6)
jpeg_versions=$(source_versions libjpeg-turbo)
if [ -z "$png_versions" ] || [ -z "$jpeg_versions" ]; then
    echo "windows-deps: Debian's source indexes list no libpng1.6 or libjpeg-turbo" >&2
    exit 1
fi
wanted="libpng1.6 $(head -1 <<<"$png_versions"); libjpeg-turbo $(head -1 <<<"$jpeg_versions")"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libjpeg.a" ]; then
    exit 0
fi

src="$PWD/$deps/src"
rm -rf "$src" "$prefix"
mkdir -p "$src" "$prefix"

# Fetches and unpacks a source package; the newest listed version is sometimes not served yet, so
# older ones are tried in turn. Prints the version it got.
fetch_source() {
    local package=$1 versions=$2 version
    for version in $versions; do
        if (cd "$src" && apt-get "${apt_private[@]}" -qq source "$package=$version" >/dev/null 2>&1); then
            echo "$version"
            return 0
        fi
        echo "windows-deps: $package $version could not be fetched, trying an older one" >&2
    done
    echo "windows-deps: no version of $package could be fetched" >&2
    return 1
}
png_version=$(fetch_source libpng1.6 "$png_versions")
jpeg_version=$(fetch_source libjpeg-turbo "$jpeg_versions")

toolchain="$PWD/cmake/MinGW-w64.cmake"
common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON -Wno-dev)

# libjpeg-turbo without its assembly (no nasm needed; JUCE decodes a handful of small images).
jpeg_dir=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
cmake -S "$jpeg_dir" -B "$src/build-jpeg" "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
      -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" > "$src/jpeg-configure.log"
cmake --build "$src/build-jpeg" --target install > "$src/jpeg-build.log"

# JUCE compiles its JPEG code with JPEG_INTERNALS, as Debian's own headers allow: the private header too.
cp "$jpeg_dir/jpegint.h" "$prefix/include/"

# JUCE includes jpeglib.h inside a namespace after <windows.h>, so the jconfig.h guard against
# rpcndr.h's typedef would leave that namespace without the boolean the library was built with.
jconfig="$prefix/include/jconfig.h"
sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' "$jconfig"
if grep -q '__RPCNDR_H__' "$jconfig" || ! grep -q '^typedef unsigned char boolean;' "$jconfig"; then
    echo "windows-deps: $jconfig does not declare boolean as expected" >&2
    exit 1
fi

png_dir=$(find "$src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
cmake -S "$png_dir" -B "$src/build-png" "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
      -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DCMAKE_INSTALL_LIBDIR=lib -DSKIP_INSTALL_PROGRAMS=ON \
      > "$src/png-configure.log"
cmake --build "$src/build-png" --target install > "$src/png-build.log"

for lib in libpng16.a libjpeg.a; do
    [ -f "$prefix/lib/$lib" ] || { echo "windows-deps: $lib was not built" >&2; exit 1; }
done
echo "libpng1.6 $png_version; libjpeg-turbo $jpeg_version" > "$stamp.got"
# The stamp names what the indexes listed: a build from an older fallback stays until they change.
echo "$wanted" > "$stamp"
echo "windows-deps: built $(cat "$stamp.got")"
