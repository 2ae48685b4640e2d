#!/usr/bin/env bash
# Installs what is missing, builds Vornika (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# Where the system's Node.js is too old, tools/install-deps.sh put a newer one in the build tree.
if [ -x build/node/bin/node ]; then export PATH="$PWD/build/node/bin:$PATH"; fi
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/vornika
