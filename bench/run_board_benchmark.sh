#!/usr/bin/env bash
# End-to-end timing of `dirlume build` on a generated board of 64 file areas
# with a listing of about 3 MB each: a full build with --jobs 1 and with
# --jobs 4 and the speed-up between them, an up-to-date build that skips
# every area, peak memory per job against one page converted alone, and the
# full build against a copy floor measured in the same run. Prints a
# Markdown table and exits non-zero when a target is missed.
#
# usage: bench/run_board_benchmark.sh [--no-build] [--dirlume PATH]
#   --no-build      use the programs already built in the build directory
#   --dirlume PATH  time this dirlume binary instead of the one built here
# environment:
#   BUILD_DIR     build directory (default: build-bench in the repository)
#   BENCH_TMPDIR  where the temporary directory goes (default: $TMPDIR or /tmp)
#   REPEATS       runs per measurement, the best one counts (default: 3)
set -euo pipefail
bench_work_name=dirlume-board-bench
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"

# The board, and the targets.
areas=64
listing_size=3000000
speedup_limit=2.5       # --jobs 4 at least this many times faster than --jobs 1
outputs_limit=15        # per cent the JSON lists, new-files page and feed may add to the pages alone
up_to_date_limit_ms=100 # a build that skips every area

header_lines=4  # the banner generate_listing writes: ListingGenerator::headerLineCount
site=board.toml
output=www

# The board: generate_listing has a fixed seed, so every area gets a copy of
# the same listing, each in its own file.
"$generator" "$listing_size" area01.lst
for ((area = 2; area <= areas; area++)); do
  cp area01.lst "$(printf 'area%02d.lst' "$area")"
done
listing_bytes=$(stat -c %s area01.lst)
# The board with everything a build writes (the pages, the JSON lists, the
# new-files page and the feed), and the same board with the pages alone.
write_site() {
  echo 'title = "Benchmark Board"'
  echo "output = \"$1\""
  echo 'link_prefix = "files/{name}/"'
  echo "header_lines = $header_lines"
  echo 'border = 2'
  echo 'base_url = "https://bbs.example.org/"'
  if [[ $2 == pages ]]; then printf 'json = false\nnew_page = false\nfeed = false\n'; fi
  for ((area = 1; area <= areas; area++)); do
    printf '\n[[area]]\nname = "area%02d"\ntitle = "File Area %d"\nlisting = "area%02d.lst"\n' \
      "$area" "$area" "$area"
    echo 'description = "Generated listing"'
  done
}
write_site "$output" all >"$site"
pages_site=pages.toml
write_site www-pages pages >"$pages_site"

# Microseconds since the epoch, without starting a process.
now_us() { echo "${EPOCHREALTIME/./}"; }

fail() {
  echo "run_board_benchmark.sh: $1" >&2
  [[ ! -s errors.txt ]] || cat errors.txt >&2
  exit 1
}

# One build: build_once ARGUMENTS... Sets run_us and run_kib. Standard output
# goes to output.txt, standard error to errors.txt (not a terminal, so no
# progress line).
build_once() {
  sync
  local start end
  start=$(now_us)
  "$time_cmd" -f %M -o rss.txt "$dirlume" build "$site" "$@" >output.txt 2>errors.txt ||
    fail "dirlume build $* failed with status $?"
  end=$(now_us)
  run_us=$((end - start))
  run_kib=$(tail -n 1 rss.txt)
}

# Checks that a full build wrote every page and the index.
check_full_build() {
  local pages
  pages=$(find "$output" -maxdepth 1 -name 'area*.html' -size +0 | wc -l)
  ((pages == areas)) || fail "the build wrote $pages of $areas pages"
  [[ -s $output/index.html ]] || fail "the build wrote no index page"
}

# The best time (microseconds) and highest peak memory (KiB) of REPEATS
# forced builds: full_builds JOBS. Sets best_us and peak_kib.
full_builds() {
  local run
  peak_kib=0
  for ((run = 1; run <= repeats; run++)); do
    build_once --force --jobs "$1"
    check_full_build
    if ((run == 1 || run_us < best_us)); then best_us=$run_us; fi
    if ((run_kib > peak_kib)); then peak_kib=$run_kib; fi
  done
}

# The copy floor: from one process with JOBS threads, each area's listing
# read whole and a file of its page's size written, and the index, each as
# durably as the program writes them (synced, renamed, the folder synced).
# floor_once JOBS SPEC; sets floor_us.
floor_once() {
  rm -rf copies
  mkdir copies
  sync
  local start end
  start=$(now_us)
  "$floor_writer" --jobs "$1" copies <"$2"
  end=$(now_us)
  floor_us=$((end - start))
  rm -rf copies
}

echo "dirlume board benchmark"
echo "  binary:     $dirlume${build_type:+ (build type $build_type)}"
echo "  machine:    $(nproc) processors"
echo "  temp dir:   $work on $(df --output=source,fstype "$work" | tail -n 1 | tr -s ' ')"
echo "  board:      $areas areas, each a copy of one $listing_bytes-byte listing"
echo "  runs:       best of $repeats for every time; peak memory is the highest of the runs"
echo "  copy floor: write_floor --jobs 1 and 4: each listing read whole; per page, PAGE_BYTES written to a temporary file, fsync, rename, fsync the folder"
echo

# Full builds: each --jobs value REPEATS times; then the pages alone.
full_builds 1
jobs1_us=$best_us
jobs1_kib=$peak_kib
full_builds 4
jobs4_us=$best_us
jobs4_kib=$peak_kib
saved_site=$site saved_output=$output
site=$pages_site output=www-pages
full_builds 1
pages_us=$best_us
site=$saved_site output=$saved_output

# The pages as the last full build left them, for the copy floor.
declare -A page_sizes
page_names=()
total_page_bytes=0
: >floor.spec
for path in "$output"/*.html; do
  name=${path##*/}
  page_names+=("$name")
  page_sizes[$name]=$(stat -c %s "$path")
  total_page_bytes=$((total_page_bytes + page_sizes[$name]))
  listing=${name%.html}.lst
  [[ -f $listing ]] || listing=
  echo "${page_sizes[$name]} $name $listing" >>floor.spec
done
for ((run = 1; run <= repeats; run++)); do
  floor_once 1 floor.spec
  if ((run == 1 || floor_us < best_floor_us)); then best_floor_us=$floor_us; fi
  floor_once 4 floor.spec
  if ((run == 1 || floor_us < best_floor4_us)); then best_floor4_us=$floor_us; fi
done

# The floor of the JSON lists alone: writing a file of each list's size,
# fsync'ed, as the build writes them beside the pages (their listings are
# read once for both, so no read counts here). Sets json_floor_us.
: >json_floor.spec
for path in "$output"/area*.json; do echo "$(stat -c %s "$path") ${path##*/}" >>json_floor.spec; done
json_floor_once() {
  floor_once 1 json_floor.spec
  json_floor_us=$floor_us
}
total_json_bytes=$(cat "$output"/area*.json | wc -c)
for ((run = 1; run <= repeats; run++)); do
  json_floor_once
  if ((run == 1 || json_floor_us < best_json_floor_us)); then best_json_floor_us=$json_floor_us; fi
done

# Up to date: nothing changed since the last build, so every area is
# skipped. First make sure of it with --verbose, then time it.
build_once --verbose
skipped=$(grep -c '^skipped .* (up to date)$' output.txt || true)
wrote=$(grep -c '^wrote ' output.txt || true)
((skipped == areas && wrote == 0)) ||
  fail "the up-to-date build skipped $skipped of $areas areas and wrote $wrote pages"
for ((run = 1; run <= repeats; run++)); do
  build_once
  if ((run == 1 || run_us < best_us)); then best_us=$run_us; fi
done
up_to_date_us=$best_us

# One page converted alone, with the settings the site file gives an area.
single_kib=0
for ((run = 1; run <= repeats; run++)); do
  rm -f single.html
  sync
  start=$(now_us)
  "$time_cmd" -f %M -o rss.txt "$dirlume" convert area01.lst -o single.html --title 'File Area 1' \
    --link-prefix files/area01/ --back-text 'Benchmark Board' --back-link index.html \
    --header-lines "$header_lines" --border 2 2>errors.txt || fail "dirlume convert failed with status $?"
  end=$(now_us)
  [[ -s single.html ]] || fail "dirlume convert wrote no page"
  if ((run == 1 || end - start < single_us)); then single_us=$((end - start)); fi
  kib=$(tail -n 1 rss.txt)
  if ((kib > single_kib)); then single_kib=$kib; fi
done

read -r jobs1_s jobs4_s speedup floor_s floor_ratio up_to_date_ms single_s per_job_kib \
  jobs1_mbs jobs4_mbs < <(
  awk -v j1="$jobs1_us" -v j4="$jobs4_us" -v floor="$best_floor_us" -v utd="$up_to_date_us" \
    -v single="$single_us" -v k1="$jobs1_kib" -v k4="$jobs4_kib" -v bytes="$((listing_bytes * areas))" \
    'BEGIN { printf "%.3f %.3f %.2f %.3f %.2f %.1f %.3f %.0f %.0f %.0f\n",
             j1 / 1e6, j4 / 1e6, j1 / j4, floor / 1e6, j1 / floor, utd / 1e3, single / 1e6,
             (k4 - k1) / 3, bytes / j1, bytes / j4 }')

echo "Board: $areas areas, $((listing_bytes * areas)) bytes of listings, $total_page_bytes bytes of pages," \
  "$total_json_bytes bytes of JSON lists."
echo
echo "| Measurement | Wall time | Listing MB/s | Peak memory |"
echo "| --- | --- | --- | --- |"
echo "| full build, --jobs 1 | $jobs1_s s | $jobs1_mbs | $jobs1_kib KiB |"
echo "| full build, --jobs 4 | $jobs4_s s | $jobs4_mbs | $jobs4_kib KiB |"
echo "| speed-up, --jobs 4 against --jobs 1 | $speedup × | | |"
pages_s=$(awk -v us="$pages_us" 'BEGIN { printf "%.3f", us / 1e6 }')
outputs_share=$(awk -v all="$jobs1_us" -v pages="$pages_us" 'BEGIN { printf "%.0f", (all - pages) * 100 / pages }')
echo "| the pages alone (no JSON, new-files page or feed), --jobs 1 | $pages_s s | | |"
echo "| what the JSON lists, new-files page and feed add, --jobs 1 | $outputs_share % | | |"
json_floor_s=$(awk -v us="$best_json_floor_us" 'BEGIN { printf "%.3f", us / 1e6 }')
json_floor_share=$(awk -v floor="$best_json_floor_us" -v pages="$pages_us" 'BEGIN { printf "%.0f", floor * 100 / pages }')
echo "| floor of the JSON lists alone (writing their bytes), against the pages alone | $json_floor_s s ($json_floor_share %) | | |"
echo "| up-to-date build, every area skipped | $up_to_date_ms ms | | |"
echo "| one page alone (dirlume convert) | $single_s s | | $single_kib KiB |"
echo "| memory per added job, (jobs 4 − jobs 1) / 3 | | | $per_job_kib KiB |"
echo "| copy floor of the board | $floor_s s | | |"
echo "| --jobs 1 against the copy floor | $floor_ratio × | | |"
read -r floor4_s floor4_ratio < <(awk -v j4="$jobs4_us" -v floor="$best_floor4_us" \
  'BEGIN { printf "%.3f %.2f\n", floor / 1e6, j4 / floor }')
echo "| copy floor of the board, 4 threads | $floor4_s s | | |"
echo "| --jobs 4 against the 4-thread copy floor | $floor4_ratio × | | |"
echo

failed=0
verdict() {  # verdict CONDITION TEXT
  if awk "BEGIN { exit !($1) }"; then echo "PASS $2"; else echo "FAIL $2"; failed=1; fi
}
verdict "$speedup >= $speedup_limit" "speed-up of --jobs 4: $speedup (target at least $speedup_limit)"
verdict "$outputs_share <= $outputs_limit" \
  "what the JSON lists, new-files page and feed add: $outputs_share % (target at most $outputs_limit %; writing the JSON lists' bytes alone takes $json_floor_share %)"
verdict "$up_to_date_ms < $up_to_date_limit_ms" \
  "up-to-date build: $up_to_date_ms ms (target under $up_to_date_limit_ms ms)"
verdict "$per_job_kib <= $single_kib" \
  "memory per added job: $per_job_kib KiB (target at most one page alone, $single_kib KiB)"
exit "$failed"
