#!/usr/bin/env bash
# Fuzzes one target from its seed corpus: run.sh TARGET SEEDS CRASHES [libFuzzer flags...]
# New inputs go to a scratch directory (or to $FUZZ_CORPUS, kept), so the seed
# corpus in the repo never changes. An input that crashes (or breaks a
# sanitizer, leaks, allocates hugely or hangs) is kept in CRASHES and fails
# the run.
set -euo pipefail
target=$1 seeds=$2 crashes=$3
shift 3
if [ -n "${FUZZ_CORPUS:-}" ]; then
  scratch=$FUZZ_CORPUS
  mkdir -p "$scratch"
else
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
fi
mkdir -p "$crashes"
name=$(basename "$target")
limits=()
# The question tool's checks (text or table) allocate a string or two per
# line; a kilobyte holds a score of questions and keeps the fuzzer fast
# under ASan.
case $name in question_text_fuzz | question_csv_fuzz) limits+=(-max_len=1024) ;; esac
# One job, one worker; a reader of a small file needs no large allocation and
# no more than a second per input.
"$target" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
  -artifact_prefix="$crashes/$name-" "${limits[@]}" "$@" "$scratch" "$seeds"
