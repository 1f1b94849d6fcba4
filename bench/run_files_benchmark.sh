#!/bin/sh
# The files folders of a board: a generated board of 2,500 archives in 8
# areas (ZIP archives, each with a FILE_ID.DIZ, and a few corrupt ones),
# built on 2 cores. Times the first build (every file hashed and opened), a
# build with nothing changed, and the hashing against sha256sum on the same
# files in the same run.
#
#   bench/run_files_benchmark.sh [DIRLUME]    # default build-release/dirlume
#
# Needs python3 (to make the archives), sha256sum and taskset.
set -eu
dirlume=${1:-build-release/dirlume}
dirlume=$(realpath "$dirlume")
tmp=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/dirlume-files-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
areas=8
archives=2500

python3 - "$tmp" "$areas" "$archives" <<'PY'
import io, os, random, sys, zipfile
root, areas, archives = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(1996)
site = ['title = "Bench"', 'output = "www"', 'format = "modern"', 'link_prefix = "files/{name}/"',
        'files = "files/{name}"', '']
for a in range(areas):
    name = f"area{a}"
    folder = os.path.join(root, "files", name)
    os.makedirs(folder)
    lines = []
    for f in range(a, archives, areas):
        file = f"FILE{f:04d}.ZIP"
        data = io.BytesIO()
        with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("FILE_ID.DIZ", f"@X1FFile {f}@X07 - a generated upload\r\nfor the benchmark\r\n")
            z.writestr("README.TXT", ("readme line %d\r\n" % f) * 200)
            z.writestr("PROGRAM.EXE", rng.randbytes(100_000))
        bytes_ = data.getvalue()
        if f % 100 == 7:  # a few corrupt ones
            bytes_ = bytes_[: len(bytes_) // 3]
        with open(os.path.join(folder, file), "wb") as out:
            out.write(bytes_)
        desc = "" if f % 2 else "A generated upload"
        lines.append(f"{file.lower():<12} {len(bytes_):>8}  03-01-24 {desc}\r\n")
    with open(os.path.join(root, f"{name}.lst"), "w", newline="") as out:
        out.writelines(lines)
    site += ["[[area]]", f'name = "{name}"', f'title = "Area {a}"', f'listing = "{name}.lst"', ""]
with open(os.path.join(root, "board.toml"), "w") as out:
    out.write("\n".join(site))
PY

cd "$tmp"
seconds() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }
sync
t0=$(seconds); taskset -c 0,1 "$dirlume" build --jobs 2 board.toml >/dev/null 2>&1 || true; t1=$(seconds)
first=$(elapsed "$t0" "$t1")
t0=$(seconds); taskset -c 0,1 "$dirlume" build --jobs 2 board.toml >/dev/null 2>&1 || true; t1=$(seconds)
unchanged=$(elapsed "$t0" "$t1")
t0=$(seconds); taskset -c 0,1 "$dirlume" build --jobs 2 --force board.toml >/dev/null 2>&1 || true; t1=$(seconds)
cached=$(elapsed "$t0" "$t1")
rm -f www/.dirlume-sums
t0=$(seconds); taskset -c 0,1 "$dirlume" build --jobs 2 --force board.toml >/dev/null 2>&1 || true; t1=$(seconds)
uncached=$(elapsed "$t0" "$t1")
t0=$(seconds); taskset -c 0 sh -c 'cat files/*/*.ZIP >/dev/null; for d in files/*; do (cd "$d" && sha256sum *.ZIP >/dev/null); done'; t1=$(seconds)
t0=$(seconds); taskset -c 0 sh -c 'for d in files/*; do (cd "$d" && sha256sum *.ZIP >/dev/null); done'; t1=$(seconds)
sha=$(elapsed "$t0" "$t1")
bytes=$(du -cb files/*/*.ZIP | tail -1 | cut -f1)
checked=$(cd files/area0 && sha256sum -c --quiet ../../www/area0/SHA256SUMS && echo ok)
printf 'files: %d in %d areas, %d bytes\n' "$archives" "$areas" "$bytes"
printf 'first build (2 cores):            %6.2f s\n' "$first"
printf 'build with nothing changed:       %6.2f s\n' "$unchanged"
printf 'forced build, checksums cached:   %6.2f s\n' "$cached"
printf 'forced build, cache removed:      %6.2f s (hashing and archives: %.2f s)\n' "$uncached" \
  "$(echo "$uncached - $cached" | bc)"
printf 'sha256sum on one core:            %6.2f s\n' "$sha"
printf 'sha256sum -c of area0 SHA256SUMS: %s\n' "$checked"
