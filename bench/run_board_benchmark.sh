#!/usr/bin/env bash
# End-to-end timing of `dirlume build` on a generated board of 64 file areas
# with a listing of about 3 MB each: a full build with --jobs 1 and with
# --jobs 8 and the speed-up between them, each against a floor of writing
# and syncing the same bytes with as many threads, an up-to-date build
# against the start of `dirlume --version`, a build after one listing
# changed against converting that listing alone, and peak memory per job
# against one page converted alone. Every measurement is taken once in each
# of ROUNDS interleaved rounds and the median counts. Prints a Markdown
# table and exits non-zero when a target is missed.
#
# usage: bench/run_board_benchmark.sh [--no-build] [--dirlume PATH]
#   --no-build      use the programs already built in the build directory
#   --dirlume PATH  time this dirlume binary instead of the one built here
# environment:
#   BUILD_DIR     build directory (default: build-bench in the repository)
#   BENCH_TMPDIR  where the temporary directory goes (default: $TMPDIR or /tmp)
#   ROUNDS        interleaved rounds, the median counts (default: 7)
set -euo pipefail
bench_work_name=dirlume-board-bench
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"
rounds=${ROUNDS:-7}

# The board, and the targets.
areas=64
listing_size=3000000
many_jobs=8             # the parallel build, and the threads of its floor
speedup_limit=6         # --jobs 8 at least this many times faster than --jobs 1
floor_limit=1.2         # --jobs 8 at most this many times its floor of as many threads
outputs_limit=20        # per cent the JSON lists, new-files page and feed may add to the pages alone
up_to_date_limit=2      # an up-to-date build at most this many times the start of dirlume --version
one_changed_limit=1.5   # a build after one listing changed, against converting it alone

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
  # The board's search has a benchmark of its own (run_search_benchmark.sh).
  echo 'search = false'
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

# The copy floor: from one process with JOBS threads, each area's listing
# read whole and a file of each output's size written, each as durably as
# the program writes them (synced, renamed, the folder synced).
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

# The timings of every round, by name: times[NAME] holds one per round.
declare -A times
peak_jobs1_kib=0 peak_jobs8_kib=0 single_kib=0
note() { times[$1]+="$2 "; }
# The median of a measurement's rounds, in microseconds.
median_us() {
  tr ' ' '\n' <<<"${times[$1]}" | sed '/^$/d' | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

echo "dirlume board benchmark"
echo "  binary:     $dirlume${build_type:+ (build type $build_type)}"
echo "  machine:    $(nproc) processors"
echo "  temp dir:   $work on $(df --output=source,fstype "$work" | tail -n 1 | tr -s ' ')"
echo "  board:      $areas areas, each a copy of one $listing_bytes-byte listing"
echo "  rounds:     $rounds interleaved rounds, each measurement once a round; the median counts; peak memory is the highest"
echo "  copy floor: write_floor --jobs 1 and $many_jobs: each listing read whole; per output file, its bytes written to a temporary file, fsync, rename, fsync the folder"
echo

# A first build, untimed: what the floor writes is what it leaves.
build_once --force --jobs 1
check_full_build
: >floor.spec
total_page_bytes=0
for path in "$output"/*; do
  [[ -f $path ]] || continue
  name=${path##*/}
  size=$(stat -c %s "$path")
  listing=
  if [[ $name == area*.html ]]; then
    listing=${name%.html}.lst
    total_page_bytes=$((total_page_bytes + size))
  fi
  echo "$size $name $listing" >>floor.spec
done
: >json_floor.spec
for path in "$output"/area*.json; do echo "$(stat -c %s "$path") ${path##*/}" >>json_floor.spec; done
total_json_bytes=$(cat "$output"/area*.json | wc -c)
total_output_bytes=$(awk '{ s += $1 } END { print s }' floor.spec)

# Up to date: checked once with --verbose that every area is skipped.
build_once --verbose
skipped=$(grep -c '^skipped .* (up to date)$' output.txt || true)
wrote=$(grep -c '^wrote ' output.txt || true)
((skipped == areas && wrote == 0)) ||
  fail "the up-to-date build skipped $skipped of $areas areas and wrote $wrote pages"

convert_single() {
  "$time_cmd" -f %M -o rss.txt "$dirlume" convert area01.lst -o single.html --title 'File Area 1' \
    --link-prefix files/area01/ --back-text 'Benchmark Board' --back-link index.html \
    --header-lines "$header_lines" --border 2 2>errors.txt || fail "dirlume convert failed with status $?"
}

for ((round = 1; round <= rounds; round++)); do
  build_once --force --jobs 1
  check_full_build
  note jobs1 "$run_us"
  ((run_kib <= peak_jobs1_kib)) || peak_jobs1_kib=$run_kib
  floor_once 1 floor.spec
  note floor1 "$floor_us"
  build_once --force --jobs "$many_jobs"
  check_full_build
  note jobs8 "$run_us"
  ((run_kib <= peak_jobs8_kib)) || peak_jobs8_kib=$run_kib
  floor_once "$many_jobs" floor.spec
  note floor8 "$floor_us"
  floor_once 1 json_floor.spec
  note json_floor "$floor_us"

  # Nothing changed since the build before: every area skipped.
  build_once --jobs "$many_jobs"
  note up_to_date "$run_us"
  sync
  start=$(now_us)
  "$dirlume" --version >/dev/null
  end=$(now_us)
  note version $((end - start))

  # One listing changed (its time moved on): that area alone is converted.
  touch area01.lst
  build_once --jobs "$many_jobs"
  note one_changed "$run_us"
  rm -f single.html
  sync
  start=$(now_us)
  convert_single
  end=$(now_us)
  [[ -s single.html ]] || fail "dirlume convert wrote no page"
  note single $((end - start))
  kib=$(tail -n 1 rss.txt)
  ((kib <= single_kib)) || single_kib=$kib

  # The pages alone, with no JSON lists, new-files page or feed.
  saved_site=$site saved_output=$output
  site=$pages_site output=www-pages
  build_once --force --jobs 1
  note pages "$run_us"
  site=$saved_site output=$saved_output
done

for name in jobs1 jobs8 floor1 floor8 json_floor up_to_date version one_changed single pages; do
  printf -v "${name}_us" %s "$(median_us "$name")"
done
seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }
millis() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1e3 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mbs() { awk -v us="$1" -v bytes="$((listing_bytes * areas))" 'BEGIN { printf "%.0f", bytes / us }'; }

speedup=$(ratio "$jobs1_us" "$jobs8_us")
floor1_ratio=$(ratio "$jobs1_us" "$floor1_us")
floor8_ratio=$(ratio "$jobs8_us" "$floor8_us")
up_to_date_ratio=$(ratio "$up_to_date_us" "$version_us")
one_changed_ratio=$(ratio "$one_changed_us" "$single_us")
outputs_share=$(awk -v all="$jobs1_us" -v pages="$pages_us" 'BEGIN { printf "%.0f", (all - pages) * 100 / pages }')
json_floor_share=$(awk -v floor="$json_floor_us" -v pages="$pages_us" 'BEGIN { printf "%.0f", floor * 100 / pages }')
per_job_kib=$(((peak_jobs8_kib - peak_jobs1_kib) / (many_jobs - 1)))

echo "Board: $areas areas, $((listing_bytes * areas)) bytes of listings, $total_page_bytes bytes of pages," \
  "$total_json_bytes bytes of JSON lists, $total_output_bytes bytes written in all."
echo
echo "| Measurement (median of $rounds rounds) | Wall time | Listing MB/s | Peak memory |"
echo "| --- | --- | --- | --- |"
echo "| full build, --jobs 1 | $(seconds "$jobs1_us") s | $(mbs "$jobs1_us") | $peak_jobs1_kib KiB |"
echo "| full build, --jobs $many_jobs | $(seconds "$jobs8_us") s | $(mbs "$jobs8_us") | $peak_jobs8_kib KiB |"
echo "| speed-up, --jobs $many_jobs against --jobs 1 | $speedup × | | |"
echo "| copy floor, 1 thread | $(seconds "$floor1_us") s | | |"
echo "| --jobs 1 against the 1-thread floor | $floor1_ratio × | | |"
echo "| copy floor, $many_jobs threads | $(seconds "$floor8_us") s | | |"
echo "| --jobs $many_jobs against the $many_jobs-thread floor | $floor8_ratio × | | |"
echo "| the pages alone (no JSON, new-files page or feed), --jobs 1 | $(seconds "$pages_us") s | | |"
echo "| what the JSON lists, new-files page and feed add, --jobs 1 | $outputs_share % | | |"
echo "| floor of the JSON lists alone (writing their bytes), against the pages alone | $(seconds "$json_floor_us") s ($json_floor_share %) | | |"
echo "| up-to-date build, every area skipped | $(millis "$up_to_date_us") ms | | |"
echo "| start of dirlume --version | $(millis "$version_us") ms | | |"
echo "| up-to-date build against dirlume --version | $up_to_date_ratio × | | |"
echo "| build after one listing changed | $(millis "$one_changed_us") ms | | |"
echo "| that listing converted alone (dirlume convert) | $(millis "$single_us") ms | | $single_kib KiB |"
echo "| build after one change against converting it alone | $one_changed_ratio × | | |"
echo "| memory per added job, (jobs $many_jobs − jobs 1) / $((many_jobs - 1)) | | | $per_job_kib KiB |"
echo

failed=0
verdict() {  # verdict CONDITION TEXT
  if awk "BEGIN { exit !($1) }"; then echo "PASS $2"; else echo "FAIL $2"; failed=1; fi
}
verdict "$speedup >= $speedup_limit" "speed-up of --jobs $many_jobs: $speedup (target at least $speedup_limit)"
verdict "$floor8_ratio <= $floor_limit" \
  "--jobs $many_jobs against the $many_jobs-thread floor: $floor8_ratio (target at most $floor_limit)"
verdict "$outputs_share <= $outputs_limit" \
  "what the JSON lists, new-files page and feed add: $outputs_share % (target at most $outputs_limit %; writing the JSON lists' bytes alone takes $json_floor_share %)"
verdict "$up_to_date_ratio <= $up_to_date_limit" \
  "up-to-date build against the start of dirlume --version: $up_to_date_ratio (target at most $up_to_date_limit)"
verdict "$one_changed_ratio <= $one_changed_limit" \
  "build after one listing changed against converting it alone: $one_changed_ratio (target at most $one_changed_limit)"
verdict "$per_job_kib <= $single_kib" \
  "memory per added job: $per_job_kib KiB (target at most one page alone, $single_kib KiB)"
exit "$failed"
