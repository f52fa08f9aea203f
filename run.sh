#!/usr/bin/env bash
# Builds Verodavo and starts it on the demo data base.
set -euo pipefail
cd "$(dirname "$0")"
scripts/ensure-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target verodavo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a build/default/app/verodavo "$@"
fi
exec build/default/app/verodavo "$@"
