#!/usr/bin/env bash
# Fuzzes every file reader for a fixed number of executions, one target after
# the other, on one core at the lowest priority, and prints a line of figures
# for each: executions, time, executions per second, coverage (edges covered
# and features), the corpus it grew, and what it found.
#
#   scripts/fuzz.sh [runs] [target...]     (10000000 runs, every target)
#
# The grown corpora and the logs stay in build/fuzz/runs/<target>/; an input
# that fails is kept in build/fuzz/runs/crashes/ and the script exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-10000000}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level question question_text settings replay packet lobby_message)

scripts/setup.sh fuzz > /dev/null
out=build/fuzz/runs
mkdir -p "$out/crashes"
failed=0
printf '%-14s %12s %8s %8s %7s %8s %16s  %s\n' target executions time exec/s cov ft corpus findings
for t in "${targets[@]}"; do
  rm -rf "${out:?}/$t" && mkdir -p "$out/$t/corpus"
  start=$SECONDS
  status=0
  FUZZ_CORPUS="$out/$t/corpus" nice -n 19 bash fuzz/run.sh "build/fuzz/fuzz/${t}_fuzz" \
    "fuzz/corpus/$t" "$out/crashes" -runs="$runs" > "$out/$t/log" 2>&1 || status=$?
  seconds=$((SECONDS - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$t/log")
  last=$(grep -E '^#[0-9]+' "$out/$t/log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p' <<< "$last")
  if [ "$status" -eq 0 ]; then
    found=none
  else
    found="FAILED (status $status): see $out/$t/log"
    failed=1
  fi
  printf '%-14s %12s %7ss %8s %7s %8s %16s  %s\n' "$t" "${execs:-?}" "$seconds" "${rate:-?}" \
    "${cov:-?}" "${ft:-?}" "${corp:-?}" "$found"
done
exit "$failed"
