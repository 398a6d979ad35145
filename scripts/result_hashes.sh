#!/bin/sh
# Builds bench/hashes/result_hashes.cpp against the static library of a
# build tree and runs it; with two trees, compares their result lines.
#   scripts/result_hashes.sh SOURCE BUILD                 prints the lines
#   scripts/result_hashes.sh SOURCE BUILD OLDSOURCE OLDBUILD
#                                                         exit 0 when all agree
# KW_HASHES=removal limits the table to the knot removal within data
# tolerances and the approximations at tight tolerances; KW_HASHES=fitcr to
# the knot removal alone.
# KW_HASH_PROGRAM names another program of bench/hashes (default
# result_hashes.cpp; mesh_hashes.cpp hashes tessellated faces).
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
run() {
    out=$(mktemp -d)
    c++ -std=c++17 -O2 -I"$1" -I"$1/include" -I"$2/include" \
        "$here/bench/hashes/${KW_HASH_PROGRAM:-result_hashes.cpp}" "$2/libknotwork_internal.a" -lm -o "$out/hashes"
    "$out/hashes" ${KW_HASHES:-}
    rm -rf "$out"
}
if [ $# -eq 2 ]; then
    run "$1" "$2"
    exit 0
fi
new=$(mktemp)
old=$(mktemp)
run "$1" "$2" > "$new"
run "$3" "$4" > "$old"
if cmp -s "$new" "$old"; then
    echo "all $(wc -l < "$new") result lines agree"
    rm -f "$new" "$old"
    exit 0
fi
diff "$old" "$new" | head -40
rm -f "$new" "$old"
exit 1
