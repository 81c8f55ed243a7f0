#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# scripts/install-deps as a desktop user runs it: a throwaway user who may
# sudo with a password, at a terminal (a tmux pane), where a package is
# missing. It lists the package with apt's count, download and disk figures
# before it asks; sudo asks for the password; a wrong one, three times,
# installs nothing and says so in one clear line; the right one installs the
# package. Without a terminal it prints the line to run instead. Whatever
# happens, what it installed is removed again.
source "$(dirname "$0")/../x11/lib.sh" "$@"
INSTALL_DEPS=$(realpath "$(dirname "$0")/../../scripts/install-deps")

# A small package of no use to anything here, missing on a fresh machine.
package=sl
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
{ command -v sudo && command -v tmux; } >/dev/null || fail "needs sudo and tmux (scripts/install-deps test)"
! installed "$package" || fail "$package is installed already: this test installs it and takes it out again"
# Only one apt at a time on this machine: the lock is held for the whole test.
exec {apt_lock}>>/tmp/apt.lock
flock "$apt_lock"

make_user
sudoers=/etc/sudoers.d/$test_user
put_back() {
    as_root rm -f "$sudoers"
    if installed "$package"; then
        as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >"$work/purge.log" 2>&1 ||
            echo "FAIL: could not remove $package again: $(cat "$work/purge.log")" >&2
    fi
    cleanup
}
trap put_back EXIT
password=pw-$RANDOM-$RANDOM
as_root chpasswd <<<"$test_user:$password"
echo "$test_user ALL=(ALL:ALL) ALL" | as_root tee "$sudoers" >/dev/null
as_root chmod 440 "$sudoers"
put_as_user "$test_home/install-deps" 755 <"$INSTALL_DEPS"

# Without a terminal (a pipe, CI) nobody can type the password: the line to run instead.
status=0
# shellcheck disable=SC2016  # $1 is for the user's sh
as_user sh -c 'cd && ./install-deps packages "$1" </dev/null' - "$package" >"$work/out" 2>"$work/err" || status=$?
((status == 1)) || fail "without a terminal: status $status: $(cat "$work/out" "$work/err")"
[[ ! -s $work/out && $(sed -n 1p "$work/err") == "cindrel: these Debian packages are missing, and sudo needs a password, which cannot be typed here (no terminal):" &&
   $(sed -n 3p "$work/err") == "Install them with:  sudo apt-get install --install-recommends $package" ]] ||
    fail "without a terminal it says: $(cat "$work/out" "$work/err")"
pass "without a terminal: status 1, and the apt-get line to run"

socket=$test_home/tmux.sock
pane() { as_user tmux -S "$socket" capture-pane -p -J -S -200; }
shows() { pane | grep -q -e "$1"; }
asked() { (($(pane | grep -c '^\[sudo\] password for') >= $1)); }
# run: install-deps in a fresh pane, the user's own terminal.
run() {
    as_user tmux -S "$socket" kill-server 2>/dev/null || true
    as_user tmux -S "$socket" new-session -d -x 200 -y 60 -c "$test_home" \
        "./install-deps packages $package; echo \"install-deps ended: \$?\"; sleep 3600"
    wait_for 600 asked 1 || fail "no password asked for: $(pane)"
}
type_in() { as_user tmux -S "$socket" send-keys -l "$1" && as_user tmux -S "$socket" send-keys Enter; }

run
for says in "^cindrel: these Debian packages are missing (the build needs them): $package\$" \
            "^  0 upgraded, 1 newly installed" "^  Need to get .* of archives" \
            "^  After this operation, .* of additional disk space will be used" \
            "^cindrel: installing them needs root: sudo asks for your password (Ctrl-C to stop)\$"; do
    shows "$says" || fail "before it asks, it does not say /$says/: $(pane)"
done
! installed "$package" || fail "$package was installed before the password was typed"
pass "at a terminal it lists $package with apt's figures, then sudo asks for the password"

for try in 1 2 3; do
    # After a wrong one sudo waits a moment, says so and asks again.
    wait_for 600 asked "$try" || fail "no password asked for a try $try: $(pane)"
    type_in "not-$password"
done
wait_for 1200 shows '^install-deps ended: ' || fail "it did not end after three wrong passwords: $(pane)"
shows '^install-deps ended: 1$' || fail "after three wrong passwords: $(pane | tail -n 5)"
shows '^cindrel: sudo did not take the password (or you may not use sudo here); nothing was installed\.$' ||
    fail "after three wrong passwords it says: $(pane | tail -n 5)"
shows "^Install them as root with:  sudo apt-get install --install-recommends $package\$" ||
    fail "no line to install them by hand: $(pane | tail -n 5)"
! installed "$package" || fail "$package is installed after three wrong passwords"
pass "three wrong passwords: status 1, nothing installed, and it says so"

run
type_in "$password"
wait_for 4800 shows '^install-deps ended: ' || fail "it did not end after the password: $(pane | tail -n 20)"
shows '^install-deps ended: 0$' || fail "after the password: $(pane | tail -n 20)"
installed "$package" || fail "$package is not installed after the password: $(pane | tail -n 20)"
pass "the typed password installs $package"
