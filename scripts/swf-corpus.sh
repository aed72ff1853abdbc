#!/bin/sh
# Runs the ActionScript 1/2 conformance corpus through the player and
# compares every test's trace output with the reference output.
#
#   scripts/swf-corpus.sh                 all tests, summary and surprises
#   scripts/swf-corpus.sh --verbose       every test with its first difference
#   scripts/swf-corpus.sh --only NAME     one test, both outputs in full
#
# Needs a build in build/ (the swfcorpus tool). The corpus is taken from
# where the build found it, or from --corpus DIR.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
tool="$here/build/swfcorpus"
if [ ! -x "$tool" ]; then
    echo "swf-corpus: build the tool first: ninja -C build swfcorpus" >&2
    exit 2
fi
exec "$tool" --known "$here/tests/swf/action/corpus_known_differences.txt" "$@"
