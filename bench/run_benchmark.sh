#!/usr/bin/env bash
# End-to-end timing of dirlume on generated listings of about 10 MB and
# 200 MB: wall time, throughput and peak memory of a batch-mode conversion,
# and its time against a copy floor measured in the same run. Exits non-zero
# when a target is missed.
#
# usage: bench/run_benchmark.sh [--no-build] [--dirlume PATH]
#   --no-build      use the programs already built in the build directory
#   --dirlume PATH  time this dirlume binary instead of the one built here
# environment:
#   BUILD_DIR     build directory (default: build-bench in the repository)
#   BENCH_TMPDIR  where the temporary directory goes (default: $TMPDIR or /tmp)
#   REPEATS       runs per measurement, the best one counts (default: 3)
set -euo pipefail
bench_work_name=dirlume-bench
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"

# Sizes in bytes, and the targets.
sizes=(10000000 200000000)
ratio_size=200000000
ratio_limit=2.0
memory_limit_kib=8192

listing=listing.lst
page=page.htm
copy=copy.htm
header_lines=4  # the banner generate_listing writes: ListingGenerator::headerLineCount

# Microseconds since the epoch, without starting a process.
now_us() { echo "${EPOCHREALTIME/./}"; }

# One conversion in batch mode: the nine answers as lines on standard input.
# Sets run_us and run_kib.
convert_once() {
  rm -f "$page"
  sync
  local start end
  start=$(now_us)
  if ! printf '%s\n' "$listing" 'Benchmark files' '' 2 "$page" files/ Back index.htm "$header_lines" |
    "$time_cmd" -f %M -o rss.txt "$dirlume" >screen.txt; then
    echo "run_benchmark.sh: the conversion failed; its final screen and time report:" >&2
    cat screen.txt rss.txt >&2
    exit 1
  fi
  end=$(now_us)
  if [[ ! -s $page ]]; then
    echo "run_benchmark.sh: the conversion wrote no page" >&2
    exit 1
  fi
  run_us=$((end - start))
  run_kib=$(tail -n 1 rss.txt)
}

# The copy floor: read the listing, then write a file of the page's size as
# durably as the program writes the page (synced, renamed, the folder
# synced), from one process. Sets floor_us.
floor_once() {
  rm -f "$copy"
  sync
  local start end
  start=$(now_us)
  echo "$page_bytes ${copy##*/} $listing" | "$floor_writer" "$(dirname "$copy")"
  end=$(now_us)
  floor_us=$((end - start))
  rm -f "$copy"
}

echo "dirlume end-to-end benchmark"
echo "  binary:     $dirlume${build_type:+ (build type $build_type)}"
echo "  temp dir:   $work on $(df --output=source,fstype "$work" | tail -n 1 | tr -s ' ')"
echo "  runs:       best of $repeats for the conversion and for the copy floor; peak memory is the highest of the runs"
echo "  copy floor: write_floor: read LISTING whole; write PAGE_BYTES to a temporary file, fsync, rename, fsync the folder"
echo

results=()
printf '%-8s %13s %13s %9s %9s %14s %9s %7s\n' size listing_B page_B wall_s MB/s peak_RSS_KiB floor_s ratio
for size in "${sizes[@]}"; do
  "$generator" "$size" "$listing"
  listing_bytes=$(stat -c %s "$listing")
  peak_kib=0
  for ((run = 1; run <= repeats; run++)); do
    convert_once
    page_bytes=$(stat -c %s "$page")
    floor_once
    if ((run == 1 || run_us < best_us)); then best_us=$run_us; fi
    if ((run == 1 || floor_us < best_floor_us)); then best_floor_us=$floor_us; fi
    if ((run_kib > peak_kib)); then peak_kib=$run_kib; fi
  done
  rm -f "$listing" "$page"
  read -r wall rate ratio < <(awk -v us="$best_us" -v floor="$best_floor_us" -v bytes="$listing_bytes" \
    'BEGIN { printf "%.3f %.1f %.2f\n", us / 1e6, bytes / us, us / floor }')
  floor_s=$(awk -v floor="$best_floor_us" 'BEGIN { printf "%.3f", floor / 1e6 }')
  printf '%-8s %13d %13d %9s %9s %14d %9s %7s\n' "$((size / 1000000)) MB" "$listing_bytes" "$page_bytes" \
    "$wall" "$rate" "$peak_kib" "$floor_s" "$ratio"
  results+=("$size $peak_kib $ratio")
done

echo
failed=0
verdict() {  # verdict CONDITION TEXT
  if awk "BEGIN { exit !($1) }"; then echo "PASS $2"; else echo "FAIL $2"; failed=1; fi
}
for result in "${results[@]}"; do
  read -r size peak_kib ratio <<<"$result"
  label="$((size / 1000000)) MB"
  verdict "$peak_kib <= $memory_limit_kib" "peak memory at $label: $peak_kib KiB (target at most $memory_limit_kib KiB)"
  if ((size == ratio_size)); then
    verdict "$ratio <= $ratio_limit" "time against copy floor at $label: $ratio (target at most $ratio_limit)"
  fi
done
exit "$failed"
