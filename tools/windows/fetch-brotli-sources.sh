#!/usr/bin/env bash
# fetch-brotli-sources.sh FOLDER: puts Brotli's C sources from the pinned upstream tarball under
# FOLDER/brotli-<version>. Debian has no MinGW build of Brotli, so the Windows build compiles its
# decoder from these sources.
#
# The tarball is Debian's original tarball of that upstream version, which every Debian revision
# of it shares. apt fetches it with a private state of its own: a list of source archives derived
# from the machine's, and no view of the installed packages, whose version (a security rebuild,
# say) may have no source in the archive. apt checks what it fetches against the archive's signed
# index, and the tarball is then checked against the pinned hash. Nothing is fetched when the
# tarball or the sources are already in place; a tarball put into FOLDER by hand is used as well.
#
# On failure it prints one line that says what to do; apt's own output is kept in FOLDER/apt.log.
set -euo pipefail
folder=$1
version=1.0.9
sha256=f9e8d81d0405ba66d181529af42a3354f838c939095ff99930da6aa9cdf6fe46
tarball=brotli_${version}.orig.tar.gz
sources=$folder/brotli-$version

[ -f "$sources/c/include/brotli/decode.h" ] && exit 0

pinned() { [ -f "$folder/$tarball" ] && (cd "$folder" && echo "$sha256  $tarball" | sha256sum -c --quiet) >/dev/null 2>&1; }
fail() {
  echo "Brotli $version's sources could not be fetched: $1. Put $tarball (sha256 $sha256) into $folder and configure again." >&2
  exit 1
}

mkdir -p "$folder"
if ! pinned; then
  apt_dir=$folder/apt
  log=$folder/apt.log
  rm -rf "$apt_dir" "$folder/$tarball"
  mkdir -p "$apt_dir/etc/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # deb -> deb-src for the main suites: every Debian revision of the upstream version carries the
  # same original tarball, so the main archive's is enough.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /Types:[ \t]*deb/ && !/deb-src/ && !/-security/ { sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' \
      "$f" >>"$apt_dir/etc/parts/src.sources"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n '/-security/d; s/^deb \(.*\)$/deb-src \1/p' "$f" >>"$apt_dir/etc/src.list"
  done
  touch "$apt_dir/etc/src.list" "$apt_dir/status"
  apt_options=(-o Dir::Etc::SourceList="$apt_dir/etc/src.list" -o Dir::Etc::SourceParts="$apt_dir/etc/parts"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::State::status="$apt_dir/status"
    -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1 -o Acquire::Retries=3)
  apt-get "${apt_options[@]}" -q update >"$log" 2>&1 ||
    fail "apt could not read the Debian archive's source lists (see $log)"
  # The newest Debian revision of the pinned upstream version that the archive has.
  revision=$(apt-cache "${apt_options[@]}" showsrc --only-source brotli 2>>"$log" |
    sed -n "s/^Version: \(${version//./\\.}-.*\)$/\1/p" | sort -V | tail -n 1) || true
  [ -n "$revision" ] || fail "the Debian archive has no source package of Brotli $version (see $log)"
  (cd "$folder" && apt-get "${apt_options[@]}" -q source --only-source --download-only "brotli=$revision") >>"$log" 2>&1 ||
    fail "apt could not download the source package brotli $revision (see $log)"
  pinned || fail "the downloaded $tarball is not the pinned tarball"
fi

rm -rf "$sources.partial"
mkdir -p "$sources.partial"
tar -xzf "$folder/$tarball" -C "$sources.partial" --strip-components=1 "brotli-$version/c" "brotli-$version/LICENSE"
rm -rf "$sources"
mv "$sources.partial" "$sources"
