#!/usr/bin/env bash
# End-to-end timing of `dirlume build` on a generated board of 64 file areas
# with a listing of about 3 MB each: a full build with --jobs 1 and with
# --jobs 8 and the speed-up between them, each against a floor of writing
# and syncing the same bytes with as many threads, an up-to-date build
# against the start of `dirlume --version`, a build after one listing
# changed against converting that listing alone (into an empty folder and
# over its own previous page), and peak memory per job against one page
# converted alone. The floors are measured into an empty folder and over
# their own copies, as a build writes over its last outputs (as it is, and
# with the old files let go on threads of their own, as the build does).
# Every measurement is taken once in each of ROUNDS interleaved rounds and
# the median counts. Prints a Markdown table and exits non-zero when a
# target is missed, against any of the floors or either conversion.
#
# usage: bench/run_board_benchmark.sh [--no-build] [--dirlume PATH]
#   --no-build      use the programs already built in the build directory
#   --dirlume PATH  time this dirlume binary instead of the one built here
# environment:
#   BUILD_DIR     build directory (default: build-bench in the repository)
#   BENCH_TMPDIR  where the temporary directory goes (default: $TMPDIR or /tmp)
#   ROUNDS        interleaved rounds, the median counts (default: 7)
#   COMPARE_DIRLUME  a second binary measured in the same rounds, each of
#                 its measurements right after the first binary's (before
#                 and after a change); the targets are the first binary's
set -euo pipefail
bench_work_name=dirlume-board-bench
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"
rounds=${ROUNDS:-7}
compare_dirlume=${COMPARE_DIRLUME:+$(realpath "$COMPARE_DIRLUME")}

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
# The most files on one page (the default): each area of about 30,000 files
# is written as 15 numbered pages, and converted alone the same way.
page_files=2000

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
  echo "page_files = $page_files"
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

# The binaries measured: each has a board of its own (site file, output
# folders) over the same listings, so that neither reads the other's state.
binaries=("$dirlume")
[[ -z $compare_dirlume ]] || binaries+=("$compare_dirlume")
for ((b = 0; b < ${#binaries[@]}; b++)); do
  write_site "www$b" all >"board$b.toml"
  write_site "www-pages$b" pages >"pages$b.toml"
done
# use_binary B: the binary and board that build_once and convert_single use.
use_binary() {
  dirlume=${binaries[$1]} site=board$1.toml output=www$1 pages_site=pages$1.toml pages_output=www-pages$1
  single=single$1.html binary_index=$1
}
use_binary 0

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
    fail "$dirlume build $* failed with status $?"
  end=$(now_us)
  run_us=$((end - start))
  run_kib=$(tail -n 1 rss.txt)
}

# Checks that a full build wrote every area's first page and the index.
check_full_build() {
  local pages
  pages=$(find "$output" -maxdepth 1 -name 'area[0-9][0-9].html' -size +0 | wc -l)
  ((pages == areas)) || fail "the build wrote $pages of $areas pages"
  [[ -s $output/index.html ]] || fail "the build wrote no index page"
}

# The copy floor: from one process with JOBS threads, each area's listing
# read whole and a file of each output's size written, each as durably as
# the program writes them (synced, renamed, the folder synced).
# floor_once JOBS SPEC [over|beside]; sets floor_us. With "over" it writes
# over the copies the floor before it left, as a build writes over its last
# outputs (the renames then free the old files' blocks); "beside" does too,
# but holds each old file open across its rename and lets it go on a thread
# of its own, as the build does. The copies stay for the next until a floor
# into an empty folder.
floor_once() {
  local how=${3:-empty} beside=()
  if [[ $how == empty ]]; then
    rm -rf copies
    mkdir copies
  fi
  [[ $how != beside ]] || beside=(--old-beside)
  sync
  local start end
  start=$(now_us)
  "$floor_writer" --jobs "$1" "${beside[@]}" copies <"$2"
  end=$(now_us)
  floor_us=$((end - start))
}

# The timings of every round, by name and binary: times[NAME_B] holds one
# per round.
declare -A times peak
note() { times[${1}_$binary_index]+="$2 "; }
note_peak() { ((${2} <= ${peak[${1}_$binary_index]:-0})) || peak[${1}_$binary_index]=$2; }
# The median of a measurement's rounds, in microseconds: median_us NAME_B.
median_us() {
  tr ' ' '\n' <<<"${times[$1]}" | sed '/^$/d' | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

echo "dirlume board benchmark"
for ((b = 0; b < ${#binaries[@]}; b++)); do
  echo "  binary $((b + 1)):   ${binaries[$b]}$( ((b > 0)) || echo "${build_type:+ (build type $build_type)}")"
done
echo "  machine:    $(nproc) processors"
echo "  temp dir:   $work on $(df --output=source,fstype "$work" | tail -n 1 | tr -s ' ')"
echo "  board:      $areas areas, each a copy of one $listing_bytes-byte listing"
echo "  rounds:     $rounds interleaved rounds, each measurement once a round (each binary in turn); the median counts; peak memory is the highest"
echo "  copy floor: write_floor --jobs 1 and $many_jobs: each listing read whole; per output file, its bytes written to a temporary file, fsync, rename, fsync the folder; into an empty folder, then over those copies, then over them again with the old files let go beside (--old-beside)"
echo

# A first build of each board, untimed, checked: what the floor writes is
# what the first binary's leaves.
for ((b = ${#binaries[@]} - 1; b >= 0; b--)); do
  use_binary "$b"
  build_once --force --jobs 1
  check_full_build
done
: >floor.spec
total_page_bytes=0
for path in "$output"/*; do
  [[ -f $path ]] || continue
  name=${path##*/}
  size=$(stat -c %s "$path")
  listing=
  # Each area's listing is read once, for its first page.
  [[ $name != area[0-9][0-9].html ]] || listing=${name%.html}.lst
  [[ $name != area*.html ]] || total_page_bytes=$((total_page_bytes + size))
  echo "$size $name $listing" >>floor.spec
done
: >json_floor.spec
for path in "$output"/area*.json; do echo "$(stat -c %s "$path") ${path##*/}" >>json_floor.spec; done
total_json_bytes=$(cat "$output"/area*.json | wc -c)
total_output_bytes=$(awk '{ s += $1 } END { print s }' floor.spec)

# Up to date: checked once with --verbose that every area is skipped.
for ((b = 0; b < ${#binaries[@]}; b++)); do
  use_binary "$b"
  build_once --verbose
  skipped=$(grep -c '^skipped .* (up to date)$' output.txt || true)
  wrote=$(grep -c '^wrote ' output.txt || true)
  ((skipped == areas && wrote == 0)) ||
    fail "the up-to-date build of $dirlume skipped $skipped of $areas areas and wrote $wrote pages"
done

convert_single() {
  "$time_cmd" -f %M -o rss.txt "$dirlume" convert area01.lst -o "$single" --title 'File Area 1' \
    --link-prefix files/area01/ --back-text 'Benchmark Board' --back-link index.html \
    --header-lines "$header_lines" --border 2 --page-files "$page_files" 2>errors.txt || fail "$dirlume convert failed with status $?"
}

# each_binary COMMAND...: runs the command once with each binary in use.
each_binary() {
  local b
  for ((b = 0; b < ${#binaries[@]}; b++)); do
    use_binary "$b"
    "$@"
  done
  use_binary 0
}
measure_full_builds() {
  build_once --force --jobs 1
  check_full_build
  note jobs1 "$run_us"
  note_peak jobs1 "$run_kib"
  build_once --force --jobs "$many_jobs"
  check_full_build
  note jobs8 "$run_us"
  note_peak jobs8 "$run_kib"
}
measure_up_to_date() {
  build_once --jobs "$many_jobs"
  note up_to_date "$run_us"
  sync
  start=$(now_us)
  "$dirlume" --version >/dev/null
  end=$(now_us)
  note version $((end - start))
}
measure_one_changed() {
  build_once --jobs "$many_jobs"
  note one_changed "$run_us"
}
measure_single() {
  # Into a folder without the pages, then again over the pages just
  # written, as a sysop runs it again (the renames then free the old pages'
  # blocks, as the build's renames do).
  rm -f "${single%.html}"*.html
  sync
  start=$(now_us)
  convert_single
  end=$(now_us)
  [[ -s $single ]] || fail "dirlume convert wrote no page"
  note single $((end - start))
  note_peak single "$(tail -n 1 rss.txt)"
  sync
  start=$(now_us)
  convert_single
  end=$(now_us)
  note single_over $((end - start))
}
measure_pages() {
  # The pages alone, with no JSON lists, new-files page or feed.
  local saved_site=$site saved_output=$output
  site=$pages_site output=$pages_output
  build_once --force --jobs 1
  note pages "$run_us"
  site=$saved_site output=$saved_output
}

for ((round = 1; round <= rounds; round++)); do
  each_binary measure_full_builds
  floor_once 1 floor.spec
  note floor1 "$floor_us"
  floor_once "$many_jobs" floor.spec
  note floor8 "$floor_us"
  floor_once "$many_jobs" floor.spec over
  note floor8_over "$floor_us"
  floor_once "$many_jobs" floor.spec beside
  note floor8_beside "$floor_us"
  floor_once 1 json_floor.spec
  note json_floor "$floor_us"
  rm -rf copies

  # Nothing changed since the build before: every area skipped.
  each_binary measure_up_to_date
  # One listing changed (its time moved on): that area alone is converted,
  # by each binary for its own board.
  touch area01.lst
  each_binary measure_one_changed
  each_binary measure_single
  each_binary measure_pages
done

seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }
millis() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1e3 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mbs() { awk -v us="$1" -v bytes="$((listing_bytes * areas))" 'BEGIN { printf "%.0f", bytes / us }'; }

# The floors are the machine's, measured once a round, and count for every
# binary.
for name in floor1 floor8 floor8_over floor8_beside json_floor; do
  printf -v "${name}_us" %s "$(median_us "${name}_0")"
done
# figures B: sets the variables of binary B's table.
figures() {
  local name b=$1
  for name in jobs1 jobs8 up_to_date version one_changed single single_over pages; do
    printf -v "${name}_us" %s "$(median_us "${name}_$b")"
  done
  peak_jobs1_kib=${peak[jobs1_$b]} peak_jobs8_kib=${peak[jobs8_$b]} single_kib=${peak[single_$b]}
  speedup=$(ratio "$jobs1_us" "$jobs8_us")
  floor1_ratio=$(ratio "$jobs1_us" "$floor1_us")
  floor8_ratio=$(ratio "$jobs8_us" "$floor8_us")
  floor8_over_ratio=$(ratio "$jobs8_us" "$floor8_over_us")
  floor8_beside_ratio=$(ratio "$jobs8_us" "$floor8_beside_us")
  up_to_date_ratio=$(ratio "$up_to_date_us" "$version_us")
  one_changed_ratio=$(ratio "$one_changed_us" "$single_us")
  one_changed_over_ratio=$(ratio "$one_changed_us" "$single_over_us")
  outputs_share=$(awk -v all="$jobs1_us" -v pages="$pages_us" 'BEGIN { printf "%.0f", (all - pages) * 100 / pages }')
  json_floor_share=$(awk -v floor="$json_floor_us" -v pages="$pages_us" 'BEGIN { printf "%.0f", floor * 100 / pages }')
  per_job_kib=$(((peak_jobs8_kib - peak_jobs1_kib) / (many_jobs - 1)))
}

echo "Board: $areas areas, $((listing_bytes * areas)) bytes of listings, $total_page_bytes bytes of pages," \
  "$total_json_bytes bytes of JSON lists, $total_output_bytes bytes written in all."
for ((b = 0; b < ${#binaries[@]}; b++)); do
  figures "$b"
  echo
  echo "Binary $((b + 1)): ${binaries[$b]}"
  echo
  echo "| Measurement (median of $rounds rounds) | Wall time | Listing MB/s | Peak memory |"
  echo "| --- | --- | --- | --- |"
  echo "| full build, --jobs 1 | $(seconds "$jobs1_us") s | $(mbs "$jobs1_us") | $peak_jobs1_kib KiB |"
  echo "| full build, --jobs $many_jobs | $(seconds "$jobs8_us") s | $(mbs "$jobs8_us") | $peak_jobs8_kib KiB |"
  echo "| speed-up, --jobs $many_jobs against --jobs 1 | $speedup × | | |"
  echo "| copy floor, 1 thread, into an empty folder | $(seconds "$floor1_us") s | | |"
  echo "| --jobs 1 against the 1-thread floor | $floor1_ratio × | | |"
  echo "| copy floor, $many_jobs threads, into an empty folder | $(seconds "$floor8_us") s | | |"
  echo "| --jobs $many_jobs against that floor | $floor8_ratio × | | |"
  echo "| copy floor, $many_jobs threads, over its own copies | $(seconds "$floor8_over_us") s | | |"
  echo "| --jobs $many_jobs against that floor | $floor8_over_ratio × | | |"
  echo "| copy floor, $many_jobs threads, over its own copies, old files let go beside | $(seconds "$floor8_beside_us") s | | |"
  echo "| --jobs $many_jobs against that floor | $floor8_beside_ratio × | | |"
  echo "| the pages alone (no JSON, new-files page or feed), --jobs 1 | $(seconds "$pages_us") s | | |"
  echo "| what the JSON lists, new-files page and feed add, --jobs 1 | $outputs_share % | | |"
  echo "| floor of the JSON lists alone (writing their bytes), against the pages alone | $(seconds "$json_floor_us") s ($json_floor_share %) | | |"
  echo "| up-to-date build, every area skipped | $(millis "$up_to_date_us") ms | | |"
  echo "| start of dirlume --version | $(millis "$version_us") ms | | |"
  echo "| up-to-date build against dirlume --version | $up_to_date_ratio × | | |"
  echo "| build after one listing changed | $(millis "$one_changed_us") ms | | |"
  echo "| that listing converted alone (dirlume convert), into a folder without its page | $(millis "$single_us") ms | | $single_kib KiB |"
  echo "| build after one change against that | $one_changed_ratio × | | |"
  echo "| that listing converted alone again, over its own page | $(millis "$single_over_us") ms | | |"
  echo "| build after one change against that | $one_changed_over_ratio × | | |"
  echo "| memory per added job, (jobs $many_jobs − jobs 1) / $((many_jobs - 1)) | | | $per_job_kib KiB |"
done
echo

# The targets, of the first binary.
figures 0
failed=0
verdict() {  # verdict CONDITION TEXT
  if awk "BEGIN { exit !($1) }"; then echo "PASS $2"; else echo "FAIL $2"; failed=1; fi
}
verdict "$speedup >= $speedup_limit" "speed-up of --jobs $many_jobs: $speedup (target at least $speedup_limit)"
verdict "$floor8_ratio <= $floor_limit" \
  "--jobs $many_jobs against the $many_jobs-thread floor into an empty folder: $floor8_ratio (target at most $floor_limit)"
verdict "$floor8_over_ratio <= $floor_limit" \
  "--jobs $many_jobs against the $many_jobs-thread floor over its own copies: $floor8_over_ratio (target at most $floor_limit)"
verdict "$floor8_beside_ratio <= $floor_limit" \
  "--jobs $many_jobs against the $many_jobs-thread floor over its own copies, old files let go beside: $floor8_beside_ratio (target at most $floor_limit)"
verdict "$outputs_share <= $outputs_limit" \
  "what the JSON lists, new-files page and feed add: $outputs_share % (target at most $outputs_limit %; writing the JSON lists' bytes alone takes $json_floor_share %)"
verdict "$up_to_date_ratio <= $up_to_date_limit" \
  "up-to-date build against the start of dirlume --version: $up_to_date_ratio (target at most $up_to_date_limit)"
verdict "$one_changed_ratio <= $one_changed_limit" \
  "build after one listing changed against converting it alone into a folder without its page: $one_changed_ratio (target at most $one_changed_limit)"
verdict "$one_changed_over_ratio <= $one_changed_limit" \
  "build after one listing changed against converting it alone over its own page: $one_changed_over_ratio (target at most $one_changed_limit)"
verdict "$per_job_kib <= $single_kib" \
  "memory per added job: $per_job_kib KiB (target at most one page alone, $single_kib KiB)"
exit "$failed"
