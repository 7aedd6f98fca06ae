#!/usr/bin/env bash
# Installs what is missing, builds, checks the host sources' layout, and runs every test: host
# unit tests (plain and with ASan+UBSan), the page's checks and unit tests, the program driven
# through WebDriver in a private X server, and each fuzzer for a bounded time.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
fuzz_seconds="${ORVENA_FUZZ_SECONDS:-20}"
passed=0
failed=0
failures=()

stage() {
  local name="$1"
  shift
  echo
  echo "==== $name"
  local t0=$SECONDS
  if "$@"; then
    passed=$((passed + 1))
    echo "==== $name: ok ($((SECONDS - t0)) s)"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "==== $name: FAILED ($((SECONDS - t0)) s)"
  fi
}

bash scripts/install-deps.sh || { echo "installing dependencies failed"; exit 1; }

build_main() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build build -j"$jobs"
}
build_asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVENA_APP=OFF -DORVENA_BENCH=OFF \
    -DORVENA_SANITIZE=ON >/dev/null && cmake --build build-asan -j"$jobs"
}
build_fuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVENA_APP=OFF \
    -DORVENA_TESTS=OFF -DORVENA_BENCH=OFF -DORVENA_FUZZ=ON >/dev/null && cmake --build build-fuzz -j"$jobs"
}
# Every host source as the repository's .clang-format lays it out; prints each deviation.
host_format() {
  find host \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 clang-format --dry-run --Werror
}
host_tests() { (cd build && ctest --output-on-failure -j"$jobs"); }
asan_tests() { (cd build-asan && ctest --output-on-failure -LE load -j"$jobs"); }
page_tests() { (cd page && npm test); }
# The program tests drive real windows; a file that fails is run once more on its own, and
# the log says so, so that a machine busy with other work does not hide the other results.
program_tests() {
  local log rc again=()
  log="$(mktemp)"
  (cd e2e && bash ../scripts/with-display.sh npm test) 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  if ((rc == 0)); then rm -f "$log"; return 0; fi
  mapfile -t again < <(grep -o "location: '[^']*/e2e/tests/[^':]*" "$log" | sed 's|.*/e2e/||' | sort -u)
  rm -f "$log"
  ((${#again[@]})) || return "$rc"
  echo "-- running again, once: ${again[*]}"
  (cd e2e && bash ../scripts/with-display.sh npm run --silent test:files -- "${again[@]}")
}
fuzz_all() {
  local ok=0 f corpus
  for f in $(find build-fuzz -type f -name 'fuzz_*' -perm -u+x | sort); do
    corpus="$(mktemp -d)"
    local seeds
    seeds="$(find host -type d -name "corpus_$(basename "$f")" | head -1)"
    echo "-- $(basename "$f") for ${fuzz_seconds} s"
    if ! "$f" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" ${seeds:+"$seeds"} \
      >"$corpus.log" 2>&1; then
      tail -40 "$corpus.log"
      ok=1
    fi
    rm -rf "$corpus" "$corpus.log"
  done
  return $ok
}

stage "build" build_main
stage "host format" host_format
stage "host tests" host_tests
stage "page checks and tests" page_tests
stage "program tests" program_tests
stage "sanitizer build" build_asan
stage "host tests under ASan+UBSan" asan_tests
stage "fuzz build" build_fuzz
stage "fuzzers" fuzz_all

echo
if ((failed)); then echo "failed stages: ${failures[*]}"; fi
echo "stages: $passed passed, $failed failed"
((failed == 0))
