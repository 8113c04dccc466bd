#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks it: the control fields,
# the same tree as the system-wide install (owned by root) with every binary stripped, and
# dependencies on exactly the packages whose libraries the binaries load.
# Usage: check-deb.sh <build folder> <source folder> <product name> <app id> <built VST3 bundle>
#                     <built LV2 bundle>
set -euo pipefail
export LC_ALL=C

build="$1"
source_dir="$2"
product="$3"
app_id="$4"
vst3_bundle="$5"
lv2_bundle="$6"

# shellcheck source=tests/install/tree.sh
. "$(dirname "$0")/tree.sh"

require_tools cpack dpkg-deb dpkg-shlibdeps dpkg objdump strings ldconfig python3 strip readelf \
    desktop-file-validate appstreamcli man col
enter_scratch

start=$(date +%s.%N)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB failed"
}
echo "cpack -G DEB took $(python3 -c "print(f'{$(date +%s.%N) - $start:.1f}')") s"
umask 022

version=$(head -n 1 "$source_dir/VERSION")
arch=$(dpkg --print-architecture)
deb="$scratch/out/tanglewave_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no tanglewave_${version}_${arch}.deb; cpack made: $(ls "$scratch/out")"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

field() {
    dpkg-deb -f "$deb" "$1"
}
fields=(Package tanglewave Version "$version" Architecture "$arch" Maintainer Quillmark Section sound)
for ((i = 0; i < ${#fields[@]}; i += 2)); do
    value=$(field "${fields[i]}")
    [ "$value" = "${fields[i + 1]}" ] || fail "${fields[i]} is '$value', expected '${fields[i + 1]}'"
done
description=$(field Description)
if [ "$(wc -l <<<"$description")" -lt 2 ] || [ -z "$(head -n 1 <<<"$description")" ]; then
    fail "the description needs a summary and a long text: $description"
fi

# Owners come from the archive itself; everything else from the unpacked tree.
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[ "$owners" = "root/root" ] || fail "entries not owned by root/root: $owners"
dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root" "$source_dir" "$product" "$vst3_bundle" "$lv2_bundle" "$app_id" "$build/desktop" yes

# The package that holds the library the dynamic loader finds for a soname. awk reads the whole
# cache: one that left early would end ldconfig by SIGPIPE, which pipefail turns into a silent exit.
libc_tag=$(ldconfig -p | awk '$1 == "libc.so.6" && !found { print $2; found = 1 }')
package_of() {
    local soname="$1" path real candidate
    path=$(ldconfig -p | awk -v s="$soname" -v t="$libc_tag" '$1 == s && $2 == t && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "no $soname on this machine to find its package"
    real=$(readlink -f "$path")
    for candidate in "$path" "$real" "${real#/usr}" "/usr$path"; do
        if owner=$(dpkg -S "$candidate" 2>/dev/null); then
            head -n 1 <<<"$owner" | cut -d: -f1
            return
        fi
    done
    fail "no package owns $path"
}
names() {
    tr ',|' '\n' | sed -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u
}

# What the binaries link (their NEEDED entries) and what they open at run time (the library
# names written in them: JUCE loads the X11 libraries itself).
elves=()
while IFS= read -r -d '' path; do
    is_elf "$path" && elves+=("$path")
done < <(find "$scratch/root" -type f -print0)
linked=$(for elf in "${elves[@]}"; do objdump -p "$elf" | awk '$1 == "NEEDED" { print $2 }'; done | sort -u)
# Symbol version nodes look like library names too (libsndfile's "libsndfile.so.1.0"): only names
# the dynamic loader knows count.
known=$(ldconfig -p | awk 'NR > 1 { print $1 }' | sort -u)
opened=$(for elf in "${elves[@]}"; do strings -a "$elf" | grep -E '^lib[A-Za-z0-9_+-]+\.so(\.[0-9]+)+$'; done |
    sort -u | comm -23 - <(echo "$linked") | comm -12 - <(echo "$known"))
[ -n "$linked" ] || fail "no NEEDED entries found in ${#elves[@]} binaries"

linked_packages=$(for soname in $linked; do package_of "$soname"; done | sort -u)
opened_packages=$(for soname in $opened; do package_of "$soname"; done | sort -u | comm -23 - <(echo "$linked_packages"))
depends=$(field Depends | names)
recommends=$(field Recommends | names)
echo "Depends: $(field Depends)"
echo "Recommends: $(field Recommends)"

# A library may live in a package that the one its shlibs name depends on (TagLib's
# libtag1v5 pulls in libtag1v5-vanilla, which holds the library): that package counts too.
pulled_in=$(for package in $depends; do
    dpkg-query -W -f='${Depends}\n' "$package" 2>/dev/null | names
done | sort -u)
missing=$(comm -23 <(echo "$linked_packages") <(sort -u <(echo "$depends") <(echo "$pulled_in")))
[ -z "$missing" ] || fail "Depends lacks the packages of linked libraries: $missing"
grep -qx libc6 <<<"$depends" || fail "Depends lacks libc6"
missing=$(comm -23 <(echo "$opened_packages") <(sort -u <(echo "$depends") <(echo "$recommends")))
[ -z "$missing" ] || fail "neither Depends nor Recommends names the packages of libraries opened at run time: $missing"
# Without these two JUCE opens no window at all, so they cannot be a mere recommendation.
for soname in libX11.so.6 libXext.so.6; do
    grep -qx "$soname" <<<"$opened" || fail "the binaries no longer name $soname; revise this test and the package's Depends"
    grep -qx "$(package_of "$soname")" <<<"$depends" || fail "Depends lacks the package of $soname"
done
loaded=$(sort -u <(echo "$linked_packages") <(echo "$opened_packages"))
stray=$(comm -23 <(sort -u <(echo "$depends") <(echo "$recommends")) <(echo "$loaded") | while read -r package; do
    # One that only pulls in the package that holds a loaded library is no stray.
    dpkg-query -W -f='${Depends}\n' "$package" 2>/dev/null | names | grep -qxF -f <(echo "$loaded") || echo "$package"
done)
[ -z "$stray" ] || fail "dependencies on packages no binary loads: $stray"

echo "Package $(basename "$deb") checked"
