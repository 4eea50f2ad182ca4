#!/bin/sh
# Writes the largest case matrix of the benchmarks to FILE (or standard
# output): 25 heels (0, 4, ... 96 degrees) of 100 sets of 100 conditions,
# 250,000 lines. The speeds run 0.0 ... 9.9 knots in every set; yaw, dkeel
# and drudr vary with the set (s mod 7, 5 and 3), so most runs have angles.
# Usage: largest-matrix.sh [FILE]
set -eu
if [ $# -gt 1 ]; then
    echo "usage: $0 [FILE]" >&2
    exit 2
fi
generate() {
    awk 'BEGIN { print "heel,set,speed,yaw,dkeel,drudr"
        for (g = 0; g < 25; ++g) for (s = 1; s <= 100; ++s) for (c = 0; c < 100; ++c)
            printf "%d,%d,%d.%d,%d,%d,%d\n", g * 4, s, int(c / 10), c % 10, s % 7, s % 5, s % 3 }'
}
if [ $# -eq 1 ]; then
    generate >"$1.part"
    mv "$1.part" "$1"
else
    generate
fi
