#!/bin/sh
# Opening a folder of 50,000 images against `ls -l` on the same folder, in one run of
# bench_model: the open (scan, attributes, sort) must take at most 1.5 x `ls -l`, a re-sort
# at most 0.2 x the open. The machine may be shared, so the verdict compares processor time
# (user + system, which other load does not inflate); wall times are shown beside it.
# Usage: open_folder.sh [BENCH_BINARY]  (default: the build-release tree of make bench).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build-release/bench/model/bench_model}
[ -x "$bin" ] || { echo "open_folder.sh: no benchmark binary at $bin (make bench builds it)" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv >"$out" 2>/dev/null
awk -F, '
  /^name,/ { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
  /_median"?,/ {
    n = $1; gsub(/"/, "", n); sub(/_median$/, "", n); sub(/\/real_time$/, "", n)
    wall[n] = $col["real_time"]; cpu[n] = $col["cpu_ms"]
  }
  END {
    l = "BM_LsLong"; o = "BM_OpenFolder"; r = "BM_Resort"; c = "BM_CliList"
    printf "%-16s %10s %10s\n", "median of 5", "cpu ms", "wall ms"
    printf "%-16s %10.1f %10.1f\n", "ls -l", cpu[l], wall[l]
    printf "%-16s %10.1f %10.1f   cpu %.2f x ls -l (limit 1.5), wall %.2f x\n", "open folder", cpu[o], wall[o], cpu[o] / cpu[l], wall[o] / wall[l]
    printf "%-16s %10.1f %10.1f   cpu %.2f x open (limit 0.2), wall %.2f x\n", "re-sort", cpu[r], wall[r], cpu[r] / cpu[o], wall[r] / wall[o]
    if (c in cpu) printf "%-16s %10.1f %10.1f   cpu %.2f x ls -l (whole process, 50,000 lines out)\n", "orbel-cli list", cpu[c], wall[c], cpu[c] / cpu[l]
    ok = cpu[l] > 0 && cpu[o] <= 1.5 * cpu[l] && cpu[r] <= 0.2 * cpu[o]
    print ok ? "PASS" : "FAIL"
    exit ok ? 0 : 1
  }' "$out"
