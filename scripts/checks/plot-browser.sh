#!/usr/bin/env bash
# The plan picture in a real browser: the pictures of the example deck and
# of the largest case matrix (25 heels x 100 sets x 100 conditions: 2,525
# runs) are opened in headless Chromium, which must read them without an
# error and draw something that is not blank; the time the largest takes is
# reported beside that of the example. The screenshot of the example
# becomes docs/plot-example.png (the README shows it).
#   CASEGEN_RELEASE_DIR  64-bit build (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."

program=$(realpath "${CASEGEN_RELEASE_DIR:-build/release}/src/casegen")
[[ -x $program ]] || { echo "plot-browser: no program at $program" >&2; exit 1; }
browser=$(command -v chromium || true)
[[ -n $browser ]] || { echo "plot-browser: chromium not found (scripts/setup-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pictures: study A with the built-in matrix, named as in the README's
# tour, and the largest matrix of the benchmarks.
"$program" --check --plot="$work/study-a.svg" examples/study-a.deck >/dev/null
sh bench/largest-matrix.sh "$work/largest.csv"
"$program" --check --matrix="$work/largest.csv" --plot="$work/largest.svg" examples/study-a.deck >/dev/null

chrome() {
    "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$work/profile" \
        --enable-logging=stderr --v=0 "$@"
}

# Distinct colours of a PNG screenshot and the share of pixels that are not
# the background's white.
colours() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat = 8, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, colour_type = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
assert depth == 8 and colour_type in (2, 6), 'unexpected PNG format'
bpp = 3 if colour_type == 2 else 4
raw, stride = zlib.decompress(idat), width * bpp
prev, seen, inked = bytearray(stride), set(), 0
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    for x in range(0, stride, bpp):
        rgb = bytes(line[x:x + 3])
        seen.add(rgb)
        inked += rgb != b'\xff\xff\xff'
    prev = line
print(len(seen), 100.0 * inked / (width * height))
PY
}

failed=0
for name in study-a largest; do
    svg=$work/$name.svg
    size=$(stat -c %s "$svg")
    read -r width height < <(sed -n 's/^<svg .* width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' "$svg")
    shot_height=$((height < 1400 ? height : 1400))

    # The browser's own reading: no parser error in the document, no error
    # on its console.
    chrome --dump-dom "file://$svg" >"$work/$name.dom" 2>"$work/$name.log"
    if grep -q parsererror "$work/$name.dom"; then
        echo "plot-browser: $name.svg: the browser reports an XML error"
        failed=1
    fi
    if grep -E 'CONSOLE|Uncaught' "$work/$name.log" | grep -q .; then
        echo "plot-browser: $name.svg: the browser's console reports:"
        grep -E 'CONSOLE|Uncaught' "$work/$name.log" | head -5
        failed=1
    fi

    start=$(date +%s%N)
    chrome --window-size="$width,$shot_height" --screenshot="$work/$name.png" "file://$svg" >/dev/null 2>&1
    elapsed=$((($(date +%s%N) - start) / 1000000))
    read -r count inked < <(colours "$work/$name.png")
    echo "plot-browser: $name.svg: $size bytes, ${width}x$height px; screenshot in $elapsed ms," \
        "$count colours, ${inked}% of its pixels drawn"
    if ((count < 8)) || awk -v p="$inked" 'BEGIN { exit !(p < 1) }'; then
        echo "plot-browser: $name.svg: the screenshot is blank"
        failed=1
    fi
    [[ $name == study-a ]] && cp "$work/$name.png" docs/plot-example.png
done
((failed == 0)) && echo "plot-browser: both pictures open and draw"
((failed == 0))
