#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays their seed corpora (and
# every crash found before, kept as regression cases), then fuzzes each for a
# short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build-fuzz
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz
seconds=${FUZZ_SECONDS:-20}
for target in fuzz/*/; do
  name=$(basename "$target")
  exe="$dir/fuzz/fuzz_$name"
  [ -x "$exe" ] || continue
  echo "== $name: replaying the corpus"
  "$exe" -runs=0 "fuzz/$name/corpus"
  echo "== $name: fuzzing for ${seconds}s"
  work=$(mktemp -d)
  cp -r "fuzz/$name/corpus/." "$work/"
  # A crash found here is printed with its input and kept in fuzz-findings/
  # to become a regression case in the corpus; it does not fail the run,
  # since a random search must not make the build flaky. The corpus replay
  # above does fail on any crash.
  mkdir -p fuzz-findings
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="fuzz-findings/$name-" "$work" > "$work.log" 2>&1; then
    echo "!! $name: the fuzzer found a failing input (see fuzz-findings/):"
    tail -n 30 "$work.log"
  else
    tail -n 1 "$work.log"
  fi
  rm -rf "$work" "$work.log"
done
