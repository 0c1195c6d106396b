#!/usr/bin/env bash
# Every parameterised case reads by name: no case named by its index alone, and no parameter
# printed as raw bytes, in the listing of each native test program.
#   test_names.sh PROGRAM...
set -uo pipefail
bad=0
for program in "$@"; do
  listing=$("$program" --gtest_list_tests) || { echo "cannot list $program"; bad=1; continue; }
  while IFS= read -r line; do
    echo "$(basename "$program"): $line"
    bad=1
  done < <(grep -E -- '-byte object|^  [^ ]*/[0-9]+( |$)' <<<"$listing")
done
exit $bad
