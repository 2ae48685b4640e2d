#!/bin/sh
# wine-run.sh FOLDER PROGRAM ARGS...: runs the Windows PROGRAM under Wine with the prefix
# FOLDER/prefix, made once on first use (concurrent callers wait for it). Wine stays quiet and
# keeps out of the machine's home: the home, caches and menus it would touch are under FOLDER.
set -eu
folder=$1
shift
# A program of the build machine (an interpreter running a test script, a build tool) runs as it
# is: CMake hands imported programs to the emulator as well.
if [ "$(head -c 2 "$1" 2>/dev/null)" != "MZ" ]; then exec "$@"; fi
mkdir -p "$folder/home"
export HOME="$folder/home"
export XDG_CONFIG_HOME="$folder/home/.config" XDG_CACHE_HOME="$folder/home/.cache"
export XDG_DATA_HOME="$folder/home/.local/share"
export WINEPREFIX="$folder/prefix"
export WINEDEBUG=-all
# No menu entries or file associations on the machine, no offer to install Mono or Gecko.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64

if [ ! -e "$folder/prefix.ready" ]; then
  (
    flock 9
    if [ ! -e "$folder/prefix.ready" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$folder/prefix.ready"
    fi
  ) 9>"$folder/prefix.lock"
fi
exec wine "$@"
