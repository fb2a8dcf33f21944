#!/bin/bash
# The program's main job, for a new user: installs what is missing, builds
# every deliverable and says where they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
