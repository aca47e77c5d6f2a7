#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch in build/ and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
rm -rf build
cmake -S . -B build -G Ninja -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# The install rule, into a prefix of its own: the program, and a desktop entry that starts it there.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build --prefix "$prefix"
entry="$prefix/share/applications/tavrin.desktop"
test -x "$prefix/bin/tavrin"
desktop-file-validate "$entry"
grep -qxF "Exec=$prefix/bin/tavrin" "$entry"
# Benchmarks report figures and judge nothing; their output is shown in full.
ctest --test-dir build -L benchmark --verbose
ctest --test-dir build -LE benchmark --output-on-failure --timeout 300 -j 4
