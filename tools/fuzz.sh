#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ (clang with AddressSanitizer and UndefinedBehaviorSanitizer, preset
# `fuzz`, folder build/fuzz) and runs them.
#   ./tools/fuzz.sh                            build every target
#   ./tools/fuzz.sh check                      build, then run every target once over its seed corpus and its
#                                              saved crashing inputs; fails when one of them fails again
#   ./tools/fuzz.sh run [SECONDS] [TARGET...]  build, then fuzz the targets (all by default) side by side for
#                                              SECONDS (default 180)
#   ./tools/fuzz.sh seeds                      copy the seeds taken from the test fixtures into fuzz/corpus
# Targets are named after their corpus folders: pe_file, workbook, run_file, safe_xml, image_file, vorbis_memory,
# theora_view. A run keeps what it finds in build/fuzz/corpus/TARGET, crashing inputs in
# build/fuzz/artifacts/TARGET and its output in build/fuzz/logs/TARGET.log; a crashing input that has been
# fixed belongs in fuzz/regressions/TARGET, where `check` and the test suite replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(pe_file workbook run_file safe_xml image_file vorbis_memory theora_view)
build_dir=build/fuzz
# Leaks inside the system's libraries that no caller can avoid are named there, with why.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

build() {
  if ! command -v clang++ >/dev/null || [ -z "$(find /usr/lib/llvm-*/lib/clang -name 'libclang_rt.fuzzer*' 2>/dev/null)" ]; then
    echo "the fuzz targets need clang with libFuzzer: apt-get install clang libclang-rt-14-dev" >&2
    exit 1
  fi
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
}

# The seed and regression folders of a target that hold any file.
inputs_of() {
  local dir
  for dir in "fuzz/corpus/$1" "fuzz/regressions/$1"; do
    [ -n "$(find "$dir" -type f 2>/dev/null | head -n 1)" ] && echo "$dir"
  done
  return 0
}

# Every target once over its seeds and regressions; the headless backend needs no display.
check() {
  local target failed=()
  for target in "${targets[@]}"; do
    local log="$build_dir/logs/$target-check.log" artifacts="$build_dir/artifacts/$target/"
    mkdir -p "$build_dir/logs" "$artifacts"
    # shellcheck disable=SC2046
    if ASAN_OPTIONS="$(asan_options_of "$target")" "$build_dir/${target}_fuzz" -runs=0 -timeout=60 \
        -artifact_prefix="$artifacts" $(inputs_of "$target") >"$log" 2>&1; then
      echo "$target: $(grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" | tail -n 1)"
    else
      echo "$target: FAILED, see $log" >&2
      tail -n 30 "$log" >&2
      failed+=("$target")
    fi
  done
  [ ${#failed[@]} -eq 0 ]
}

# Sanitizer settings of a target beyond the common ones.
asan_options_of() {
  case "$1" in
    # Allocations made inside the uninstrumented libvorbis are traced to their caller only with full unwinding,
    # which the suppression of libvorbisfile's own leaks needs.
    vorbis_memory) echo "fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ;;
    *) echo "${ASAN_OPTIONS:-}" ;;
  esac
}

# The dictionary of tokens a target's input is made of, when it has one.
dict_of() {
  case "$1" in
    workbook | safe_xml) echo "-dict=fuzz/xml.dict" ;;
  esac
}

# One target for the given time; its last status line, or what it found.
fuzz_one() {
  local target="$1" seconds="$2"
  local corpus="$build_dir/corpus/$target" artifacts="$build_dir/artifacts/$target/"
  local log="$build_dir/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$build_dir/logs"
  # New inputs go into the first folder, so the committed seeds stay as they are. Standard error of the code
  # under test (its complaints about damaged data) is closed; libFuzzer and the sanitizers still report.
  # shellcheck disable=SC2046
  if ASAN_OPTIONS="$(asan_options_of "$target")" nice "$build_dir/${target}_fuzz" -max_total_time="$seconds" \
      -timeout=30 -rss_limit_mb=4096 -max_len=16384 \
      -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$artifacts" $(dict_of "$target") \
      "$corpus" $(inputs_of "$target") >"$log" 2>&1; then
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
  else
    echo "$target: FINDING, see $log and $artifacts" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|finding:)' "$log" >&2 || true
    return 1
  fi
}

# The chosen targets side by side, one process each.
run() {
  local seconds="${1:-180}"
  shift || true
  local chosen=("$@")
  [ ${#chosen[@]} -eq 0 ] && chosen=("${targets[@]}")
  local target pids=() status=0
  for target in "${chosen[@]}"; do
    echo "$target: fuzzing for $seconds s, output in $build_dir/logs/$target.log"
    fuzz_one "$target" "$seconds" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
  return $status
}

# The seeds that are copies of test fixtures (the XML seeds are written by hand and kept as they are).
seeds() {
  local images=(grey1.png palette4_adam7.png rgba16.png rgb8_trns.png rgba8_bkgd.png greyalpha16.png grey.jpg
                pattern_progressive.jpg solid_10_20_30.jpg)
  mkdir -p fuzz/corpus/{pe_file,image_file,vorbis_memory,theora_view}
  cp tests/data/pe/resources32.dll tests/data/pe/resources64.dll fuzz/corpus/pe_file/
  for f in "${images[@]}"; do cp "tests/data/images/$f" fuzz/corpus/image_file/; done
  cp tests/data/sound/tone3ch.ogg tests/data/sound/tone44000mono.ogg fuzz/corpus/vorbis_memory/
  cp tests/data/video/steps_8x8.ogv tests/data/video/headers_only.ogv tests/data/video/offset_48x40_at_16_8.ogv \
    fuzz/corpus/theora_view/
  # The headers of a video whose audio stream comes first, cut short inside its first frames.
  head -c 4096 tests/data/video/audio_first_64x48.ogv >fuzz/corpus/theora_view/audio_first_cut.ogv
}

case "${1:-}" in
  "") build ;;
  check) build; check ;;
  run) shift; build; run "$@" ;;
  seeds) seeds ;;
  *)
    echo "usage: $0 [check | run [SECONDS] [TARGET...] | seeds]" >&2
    exit 2
    ;;
esac
