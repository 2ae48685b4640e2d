#!/usr/bin/env bash
# fetch-brotli-sources.sh FOLDER: puts Brotli's C sources, as Debian ships them in its source
# package, under FOLDER/brotli-<version>. Debian has no MinGW build of Brotli, so the Windows build
# compiles its decoder from these sources.
#
# apt itself fetches the source package and checks it against the signed index of the machine's
# own Debian archive, with a private list of source archives derived from the machine's sources
# (the machine's apt set-up is not touched). The original tarball is then checked against the
# pinned hash. Nothing is fetched when the sources are already in place.
set -euo pipefail
folder=$1
version=1.0.9
debian_version=1.0.9-2
sha256=f9e8d81d0405ba66d181529af42a3354f838c939095ff99930da6aa9cdf6fe46
tarball=brotli_${version}.orig.tar.gz
sources=$folder/brotli-$version

[ -f "$sources/c/include/brotli/decode.h" ] && exit 0

apt_dir=$folder/apt
mkdir -p "$apt_dir/etc" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
if [ ! -f "$folder/$tarball" ] || ! (cd "$folder" && echo "$sha256  $tarball" | sha256sum -c --quiet); then
  # deb -> deb-src for the main suites; the security archive serves no sources.
  : >"$apt_dir/etc/src.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /Types:[ \t]*deb/ && !/deb-src/ && !/-security/ { sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' \
      "$f" >>"$apt_dir/etc/src.sources"
  done
  : >"$apt_dir/etc/src.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n '/-security/d; s/^deb \(.*\)$/deb-src \1/p' "$f" >>"$apt_dir/etc/src.list"
  done
  apt_options=(-o Dir::Etc::SourceList="$apt_dir/etc/src.list" -o Dir::Etc::SourceParts="$apt_dir/etc"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1)
  apt-get "${apt_options[@]}" -qq update
  (cd "$folder" && apt-get "${apt_options[@]}" -qq source --download-only "brotli=$debian_version")
  (cd "$folder" && echo "$sha256  $tarball" | sha256sum -c --quiet)
fi

rm -rf "$sources.partial"
mkdir -p "$sources.partial"
tar -xzf "$folder/$tarball" -C "$sources.partial" --strip-components=1 "brotli-$version/c" "brotli-$version/LICENSE"
rm -rf "$sources"
mv "$sources.partial" "$sources"
