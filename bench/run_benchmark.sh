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
#   MODERN_ROUNDS interleaved rounds of the modern page at 200 MB, the
#                 median counts (default: 7)
#   COMPARE_DIRLUME  a second binary whose modern page is timed in the same
#                 rounds (before and after a change)
set -euo pipefail
bench_work_name=dirlume-bench
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"

# Sizes in bytes, and the targets.
sizes=(10000000 200000000)
ratio_size=200000000
ratio_limit=2.0
memory_limit_kib=8192
modern_limit=2.0  # the modern page with --layout auto, at ratio_size
modern_rounds=${MODERN_ROUNDS:-7}
compare_dirlume=${COMPARE_DIRLUME:+$(realpath "$COMPARE_DIRLUME")}
modern_page=modern.htm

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

# The peak memory of `dirlume convert` of the listing in FORMAT (classic or
# json), the commands whose memory the 8 MiB target is about beside the
# form. /usr/bin/time reports the program's own peak: the process it forks
# is itself small until it runs the program, and the peak of a process
# counts what it held before it ran a program too. Sets run_kib.
convert_memory_once() {
  local output=converted.out
  local extra=(--back-text Back --back-link index.htm)
  [[ $1 == json ]] && extra=()
  rm -f "$output"
  if ! "$time_cmd" -f %M -o rss.txt "$dirlume" convert "$listing" -o "$output" --title 'Benchmark files' \
    --link-prefix files/ --header-lines "$header_lines" --format "$1" "${extra[@]}"; then
    echo "run_benchmark.sh: dirlume convert --format $1 failed" >&2
    exit 1
  fi
  run_kib=$(tail -n 1 rss.txt)
  rm -f "$output"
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

# One modern page of the listing: convert BINARY LAYOUT. Sets run_us,
# run_kib and modern_bytes.
modern_once() {
  rm -f "$modern_page"
  sync
  local start end
  start=$(now_us)
  if ! "$time_cmd" -f %M -o rss.txt "$1" convert "$listing" -o "$modern_page" --title 'Benchmark files' \
    --link-prefix files/ --back-text Back --back-link index.htm --header-lines "$header_lines" \
    --format modern --layout "$2"; then
    echo "run_benchmark.sh: the modern page failed" >&2
    exit 1
  fi
  end=$(now_us)
  run_us=$((end - start))
  run_kib=$(tail -n 1 rss.txt)
  modern_bytes=$(stat -c %s "$modern_page")
}

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The modern page at ratio_size: each round the floor of its size, then
# each binary with --layout pcboard and auto, one after the other; per
# binary and layout the median of the rounds' ratios to that round's floor.
modern_rounds_run() {
  local binaries=("$dirlume") names=(this)
  if [[ -n $compare_dirlume ]]; then binaries+=("$compare_dirlume"); names+=(compared); fi
  declare -A ratios=() walls=() peaks=()
  local floors=() round b layout key
  modern_once "$dirlume" auto  # warm-up, and the page's size for the floor
  page_bytes=$modern_bytes
  for ((round = 1; round <= modern_rounds; round++)); do
    floor_once
    floors+=("$floor_us")
    for b in "${!binaries[@]}"; do
      for layout in pcboard auto; do
        modern_once "${binaries[b]}" "$layout"
        key="${names[b]} $layout"
        ratios[$key]+="$(awk -v us="$run_us" -v floor="$floor_us" 'BEGIN { printf "%.3f", us / floor }') "
        walls[$key]+="$run_us "
        if ((${peaks[$key]:-0} < run_kib)); then peaks[$key]=$run_kib; fi
      done
    done
  done
  rm -f "$modern_page"
  echo
  echo "modern page of the $((ratio_size / 1000000)) MB listing ($page_bytes bytes), $modern_rounds interleaved rounds, medians:"
  printf '%-9s %-8s %9s %9s %9s %14s\n' binary layout wall_s floor_s ratio peak_RSS_KiB
  local floor_median
  floor_median=$(median "${floors[@]}")
  for b in "${!binaries[@]}"; do
    for layout in pcboard auto; do
      key="${names[b]} $layout"
      # shellcheck disable=SC2086 # the lists are words
      local wall ratio
      wall=$(median ${walls[$key]})
      ratio=$(median ${ratios[$key]})
      printf '%-9s %-8s %9.3f %9.3f %9.2f %14d\n' "${names[b]}" "$layout" "$(awk -v us="$wall" 'BEGIN { print us / 1e6 }')" \
        "$(awk -v us="$floor_median" 'BEGIN { print us / 1e6 }')" "$ratio" "${peaks[$key]}"
    done
  done
}

echo "dirlume end-to-end benchmark"
echo "  binary:     $dirlume${build_type:+ (build type $build_type)}"
echo "  temp dir:   $work on $(df --output=source,fstype "$work" | tail -n 1 | tr -s ' ')"
echo "  runs:       best of $repeats for the conversion and for the copy floor; peak memory is the highest of the runs"
echo "  copy floor: write_floor: read LISTING whole; write PAGE_BYTES to a temporary file, fsync, rename, fsync the folder"
echo

results=()
memory_results=()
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
  rm -f "$page"
  for format in classic json; do
    format_kib=0
    for ((run = 1; run <= repeats; run++)); do
      convert_memory_once "$format"
      if ((run_kib > format_kib)); then format_kib=$run_kib; fi
    done
    memory_results+=("$size $format $format_kib")
  done
  if ((size == ratio_size)) && ((modern_rounds > 0)); then modern_summary=$(modern_rounds_run); fi
  rm -f "$listing"
  read -r wall rate ratio < <(awk -v us="$best_us" -v floor="$best_floor_us" -v bytes="$listing_bytes" \
    'BEGIN { printf "%.3f %.1f %.2f\n", us / 1e6, bytes / us, us / floor }')
  floor_s=$(awk -v floor="$best_floor_us" 'BEGIN { printf "%.3f", floor / 1e6 }')
  printf '%-8s %13d %13d %9s %9s %14d %9s %7s\n' "$((size / 1000000)) MB" "$listing_bytes" "$page_bytes" \
    "$wall" "$rate" "$peak_kib" "$floor_s" "$ratio"
  results+=("$size $peak_kib $ratio")
done

if [[ -n ${modern_summary:-} ]]; then echo "$modern_summary"; fi
echo
echo "peak memory of dirlume convert, the highest of $repeats runs:"
printf '%-8s %-8s %14s\n' size format peak_RSS_KiB
for result in "${memory_results[@]}"; do
  read -r size format kib <<<"$result"
  printf '%-8s %-8s %14d\n' "$((size / 1000000)) MB" "$format" "$kib"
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
for result in "${memory_results[@]}"; do
  read -r size format kib <<<"$result"
  verdict "$kib <= $memory_limit_kib" "peak memory of convert --format $format at $((size / 1000000)) MB: $kib KiB (target at most $memory_limit_kib KiB)"
done
if [[ -n ${modern_summary:-} ]]; then
  read -r modern_ratio modern_kib < <(echo "$modern_summary" | awk '$1 == "this" && $2 == "auto" { print $5, $6 }')
  verdict "$modern_ratio <= $modern_limit" "modern page (--layout auto) against copy floor at $((ratio_size / 1000000)) MB: $modern_ratio (target at most $modern_limit; peak memory $modern_kib KiB)"
fi
exit "$failed"
