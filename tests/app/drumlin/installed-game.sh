#!/usr/bin/env bash
# Installs the built game to a scratch prefix, moves the install, and runs it from a folder outside
# the source tree. The source tree and the build tree's content stay where they are: the installed
# game must find its own content and never theirs, which the run with the install's content removed
# shows (it fails, naming only the install's places, although the source's content is still there).
# Usage: installed-game.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build="$1"
source="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
case "$scratch/" in
"$source"/* | "$build"/*) echo "FAIL: the scratch folder $scratch must be outside the source and build trees" >&2; exit 1 ;;
esac

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the game with the environment of a machine that has never seen the source tree: no content
# override, a fresh home, from a scratch folder. Sets $out, $err and $status.
run() {
  local game="$1"
  shift
  set +e
  out="$(cd "$scratch/cwd" && env -u DRUMLIN_CONTENT_DIR HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" \
    XDG_DATA_HOME="$scratch/home/data" "${extra_env[@]}" "$game" "$@" 2>"$scratch/stderr")"
  status=$?
  set -e
  err="$(cat "$scratch/stderr")"
}
extra_env=()
mkdir -p "$scratch/cwd" "$scratch/home"

cmake --install "$build" --prefix "$scratch/staged" >/dev/null
# Relocatable: nothing of the prefix it was installed to is remembered.
mv "$scratch/staged" "$scratch/moved"
game="$scratch/moved/bin/drumlin"
content="$scratch/moved/share/drumlin/content"
[[ -x "$game" ]] || fail "no bin/drumlin in the install"
[[ -d "$content/scenes" && -d "$content/resources" ]] || fail "no share/drumlin/content in the install"
[[ -f "$scratch/moved/share/doc/drumlin/settings.sample.json" ]] || fail "no settings sample in the install"
# Byte for byte the source's content, so the runs below test what ships.
diff -r "$source/content" "$content" >/dev/null || fail "installed content differs from the source's content/"

run "$game" --check-content --verbose
[[ $status == 0 && "$out" == *"drumlin: content OK"* ]] ||
  fail "--check-content from the install: status $status, $out $err"
[[ "$err" == *"Content from $content"* ]] || fail "content not taken from the install: $err"

run "$game" --headless --autoplay --levels 2 --seed 1 --data-dir "$scratch/data"
[[ $status == 0 ]] || fail "autoplay from the install: status $status, $err"
summary="$(grep '^autoplay:' <<<"$out")"
[[ "$summary" == "autoplay: levels won 2, lost 0,"* ]] || fail "autoplay from the install: $out"
# The same game as the build tree's.
run "$build/drumlin" --headless --autoplay --levels 2 --seed 1 --data-dir "$scratch/build-data"
expected="$(grep '^autoplay:' <<<"$out")"
[[ "$summary" == "$expected" ]] || fail "the install played \"$summary\", the build tree \"$expected\""

# A portable folder: content/ beside the executable. The install's own place is then empty, and the
# installed game fails although the source tree's content is still on this machine.
mkdir "$scratch/portable"
cp "$game" "$scratch/portable/drumlin"
mv "$content" "$scratch/portable/content"
run "$scratch/portable/drumlin" --check-content --verbose
[[ $status == 0 && "$err" == *"Content from $scratch/portable/content"* ]] ||
  fail "portable folder: status $status, $err"

run "$game" --headless --autoplay --levels 1 --seed 1 --data-dir "$scratch/data"
[[ $status == 2 ]] || fail "without content the game should exit 2, got $status: $out $err"
looked="looked in $scratch/moved/bin/content, $content (set DRUMLIN_CONTENT_DIR to choose one)"
[[ "$err" == *"drumlin: content folder: expected a folder holding scenes/ and resources/; $looked"* ]] ||
  fail "no content: unexpected message: $err"
[[ "$err" != *"$source"* && "$err" != *"$build"* ]] ||
  fail "the installed game looked at the source or build tree: $err"
run "$game" --check-content
[[ $status == 2 && "$err" == *"$looked"* ]] || fail "--check-content without content: status $status, $err"

# The override names the content folder; one that holds none is an error, not a fallback.
extra_env=(DRUMLIN_CONTENT_DIR="$scratch/portable/content")
run "$game" --check-content
[[ $status == 0 ]] || fail "DRUMLIN_CONTENT_DIR: status $status, $err"
extra_env=(DRUMLIN_CONTENT_DIR="$scratch/nowhere")
run "$game" --check-content
[[ $status == 2 && "$err" == *"DRUMLIN_CONTENT_DIR=$scratch/nowhere: expected a folder holding scenes/"* ]] ||
  fail "DRUMLIN_CONTENT_DIR to no content: status $status, $err"

echo "installed game OK"
