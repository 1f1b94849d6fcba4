# What the end-to-end benchmarks share, sourced by each after `set -euo
# pipefail` with the script's arguments: the options --no-build and
# --dirlume PATH, the Release build of what they run, and a temporary
# directory, removed at the end, that becomes the working directory.
#
# Reads: BUILD_DIR, BENCH_TMPDIR and REPEATS from the environment, and
# bench_work_name (the temporary directory's name before its random part).
# Sets: repo, build_dir, repeats, dirlume, generator, floor_writer,
# build_type, work, time_cmd. Paths given relative to the directory the
# script was started in are taken from there.
export LC_ALL=C

bench_script=${0##*/}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(realpath -m "${BUILD_DIR:-$repo/build-bench}")
repeats=${REPEATS:-3}
build=yes
dirlume=

while (($#)); do
  case $1 in
    --no-build) build=no ;;
    --dirlume)
      (($# >= 2)) || { echo "$bench_script: --dirlume needs a path" >&2; exit 2; }
      dirlume=$(realpath "$2")
      shift
      ;;
    *) echo "usage: $0 [--no-build] [--dirlume PATH]" >&2; exit 2 ;;
  esac
  shift
done

time_cmd=/usr/bin/time
if [[ ! -x $time_cmd ]]; then
  echo "$bench_script: $time_cmd is missing (Debian: apt-get install time)" >&2
  exit 2
fi

if [[ $build == yes ]]; then
  targets=(generate_listing write_floor)
  [[ -n $dirlume ]] || targets+=(dirlume)
  echo "Building ${targets[*]} (Release) in $build_dir ..."
  cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DDIRLUME_BENCH=ON \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build_dir" --target "${targets[@]}" >/dev/null
fi
generator=$build_dir/bench/generate_listing
floor_writer=$build_dir/bench/write_floor
[[ -n $dirlume ]] || dirlume=$build_dir/dirlume
for program in "$generator" "$floor_writer" "$dirlume"; do
  [[ -x $program ]] || { echo "$bench_script: $program is not built" >&2; exit 2; }
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)

work=$(mktemp -d "$(realpath -m "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}")/$bench_work_name.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
cd "$work"
