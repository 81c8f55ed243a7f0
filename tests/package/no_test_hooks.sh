# shellcheck shell=bash
# Sourced by the package tests: the test hooks' variables are named nowhere in
# a binary users get (a build for users has none of the hooks' code).
# no_test_hooks FILE...: fails on the first file that names one.
no_test_hooks() {
    local file found
    for file in "$@"; do
        found=$(strings -a "$file" | grep -m 3 CINDREL_TEST_ || true)
        [[ -z $found ]] || fail "$file holds test hooks: $(echo "$found" | tr '\n' ' ')"
    done
}
