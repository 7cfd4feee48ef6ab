#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Quillbox and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh
exec build/bin/quillbox "$@"
