#!/bin/sh
# Prints the slowest tests of a ctest run from its cost file (a build's
# Testing/Temporary/CTestCostData.txt), most first, and the sum of all, so
# that a reader sees where the suite's time goes. A test's figure is ctest's
# mean over the runs that the file counts.
# Usage: slowest_tests.sh COST_FILE [COUNT]  (COUNT: 8)
set -eu
file=$1 count=${2:-8}
[ -f "$file" ] || { echo "  no cost file $file"; exit 0; }
# "NAME RUNS SECONDS" lines, then "---" and the names of failed tests.
tests() { awk '/^---/ { exit } NF == 3' "$file"; }
tests | sort -k3,3 -g -r | head -n "$count" \
    | awk '{ printf "  %7.1f s  %s%s\n", $3, $1, ($2 > 1 ? " (mean of " $2 " runs)" : "") }'
tests | awk '{ sum += $3 } END { printf "  %7.1f s  all %d tests together\n", sum, NR }'
