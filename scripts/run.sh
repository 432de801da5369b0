#!/usr/bin/env bash
# Builds the editor and starts it, on the archive given or on a small sample mission.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ ! -x build/bin/zaltro ]; then
  echo "The editor's window is not built yet; build/bin/zaltro-cli is the engine meanwhile."
  exit 0
fi
exec build/bin/zaltro "$@"
