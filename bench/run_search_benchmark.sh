#!/usr/bin/env bash
# The board's search on a generated board of 100,000 files in 200 areas
# (generate_listing's names, sizes, dates and descriptions with their
# continuation lines, cut into areas of 500 files): what the index adds to
# a full --jobs 1 build in time and in bytes, what a build after one
# area's listing changed writes of the index, and then, in headless
# Chromium and Firefox over a server on 127.0.0.1, the bytes transferred
# until the first results of a two-word query, the time of each later
# keystroke until its results are painted, and the search page's load
# against an empty page of its size (bench/search_bench.mjs). Prints
# Markdown tables and exits non-zero when a target is missed.
#
# usage: bench/run_search_benchmark.sh [--no-build] [--dirlume PATH]
# environment: as bench/run_board_benchmark.sh (but ROUNDS, default 7, for
# the interleaved rounds of the two builds, in place of REPEATS);
# DIRLUME_CHROMIUM and DIRLUME_FIREFOX name the browsers (default: Debian's).
set -euo pipefail
bench_work_name=dirlume-search-bench
source "$(dirname "${BASH_SOURCE[0]}")/bench_setup.sh"

areas=200
files_per_area=500
header_lines=4        # ListingGenerator::headerLineCount
time_limit=15         # per cent the index may add to a full --jobs 1 build
bytes_limit=10        # per cent it may add to the build's bytes
rounds=${ROUNDS:-7}   # interleaved rounds of the two full builds

# One listing of about 100,000 files, cut into areas at file lines (a line
# that does not begin with a blank), each with the banner.
"$generator" 10200000 all.lst
head -n "$header_lines" all.lst >banner.txt
tail -n +"$((header_lines + 1))" all.lst |
  awk -v per="$files_per_area" -v areas="$areas" '
    /^[^ ]/ { if (files % per == 0) { area = int(files / per) + 1; name = sprintf("area%03d.body", area) }
              ++files }
    area <= areas { print > name }'
for ((area = 1; area <= areas; area++)); do
  name=$(printf 'area%03d' "$area")
  cat banner.txt "$name.body" >"$name.lst"
  rm "$name.body"
done
rm all.lst
files=$(($(cat area*.lst | grep -c '^[^ ]') - areas * $(grep -c '^[^ ]' banner.txt)))

write_site() { # OUTPUT SEARCH
  echo 'title = "Benchmark Board"'
  echo "output = \"$1\""
  echo 'format = "modern"'
  echo 'link_prefix = "files/{name}/"'
  echo "header_lines = $header_lines"
  echo 'base_url = "https://bbs.example.org/"'
  echo "search = $2"
  for ((area = 1; area <= areas; area++)); do
    printf '\n[[area]]\nname = "area%03d"\ntitle = "File Area %d"\nlisting = "area%03d.lst"\n' \
      "$area" "$area" "$area"
  done
}
write_site www true >search.toml
write_site www-plain false >plain.toml

now_us() { echo "${EPOCHREALTIME/./}"; }

# One full build of SITE from an empty output folder; sets took_us.
full_build() {
  local start end folder
  folder=$(sed -n 's/^output = "\(.*\)"$/\1/p' "$1")
  rm -rf "$folder"
  sync
  start=$(now_us)
  "$dirlume" build "$1" --jobs 1 >/dev/null 2>errors.txt || { cat errors.txt >&2; exit 1; }
  end=$(now_us)
  took_us=$((end - start))
}

# Rounds of one build without the search and one with it, each round's
# ratio taken, so that the machine's load at the time falls on both: the
# median of the ratios, and the median times.
plain_times=()
search_times=()
ratios=()
for ((round = 0; round < rounds; round++)); do
  full_build plain.toml
  plain_times+=("$took_us")
  full_build search.toml
  search_times+=("$took_us")
  ratios+=("$(awk -v a="${search_times[-1]}" -v p="${plain_times[-1]}" 'BEGIN { printf "%.4f", (a - p) * 100 / p }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
plain_us=$(median "${plain_times[@]}")
search_us=$(median "${search_times[@]}")
time_added=$(printf '%.1f' "$(median "${ratios[@]}")")
plain_bytes=$(du -sb www-plain | cut -f1)
search_bytes=$(du -sb www | cut -f1)
index_bytes=$(du -sb www/search | cut -f1)
served_bytes=$(find www/search -name '*.js' -printf '%s\n' | awk '{ s += $1 } END { print s }')
shard_count=$(find www/search -name '*.js' | wc -l)

# One area's listing changes: a file added at its end.
marker=$(mktemp -p .)
sleep 0.01
printf 'ZEPPELIN.ZIP     12345  01-02-03 Airship timetable and dirigible notes\r\n' >>area100.lst
"$dirlume" build search.toml --jobs 1 >/dev/null
rewritten=$(find www/search -type f -newer "$marker" -printf '%f\n' | sort | tr '\n' ' ')

bytes_added=$(awk -v a="$search_bytes" -v b="$plain_bytes" 'BEGIN { printf "%.1f", (a - b) * 100 / b }')
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l ? "met" : "MISSED") }'; }

echo
echo "Board: $areas areas, $files files; dirlume ${build_type:-?} build; medians of $rounds interleaved rounds."
echo "Each round's index added: $(printf '%s%% ' "${ratios[@]}")"
echo
echo "| Measure | Without the search | With it | Added | Target |"
echo "| --- | --- | --- | --- | --- |"
echo "| full build, --jobs 1 | $((${plain_us%.*} / 1000)) ms | $((${search_us%.*} / 1000)) ms | $time_added% | <= $time_limit%: $(verdict "$time_added" "$time_limit") |"
echo "| bytes of the output folder | $plain_bytes | $search_bytes | $bytes_added% | <= $bytes_limit%: $(verdict "$bytes_added" "$bytes_limit") |"
echo
echo "The search folder: $index_bytes bytes, of which $served_bytes in the $shard_count scripts a browser may load."
echo "After one file was added to area100.lst, the build wrote in search/: $rewritten"

browser_status=0
node "$repo/bench/search_bench.mjs" "$work/www" || browser_status=$?
[[ $(verdict "$time_added" "$time_limit") == met && $(verdict "$bytes_added" "$bytes_limit") == met ]] || exit 1
exit "$browser_status"
