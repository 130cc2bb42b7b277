# Shared steps of the airbook terminal tests, sourced after lib.bash:
#   lb_folder            makes $data (a log-book folder with the first titles
#                        file) and a menu program LOAFER on $path that leaves
#                        $TT_TMP/loafer-ran behind when it runs
#   lb_new_pilot YEAR    answers the year prompt and the new-year owner
#                        dialog (Jo Pilot, CFI1234567)
#   lb_start_book        starts $book in $data (PATH=$path) and counts the
#                        bells it rings (one per alert sweep) in $bells
#   lb_bell_count        the bells so far
#   lb_wait_bells N [SECS]  waits until N bells have rung
#   lb_print_every_line  F2 with four empty answers and Enter at the
#                        sub-fields: every line up to the last day
#   lb_grid_ready        waits until the grid reads keys: it is drawn just
#                        before start-up discards keys typed ahead, so F3 is
#                        pressed until its dialog shows, which is then left
#                        with X

lb_folder() {
    data=$TT_TMP/log
    mkdir -p "$data" "$TT_TMP/bin"
    cp "$AIR_SOURCE_DIR/data/LOGTITLE.LGG" "$data/"
    cat >"$TT_TMP/bin/LOAFER" <<EOS
#!/bin/sh
echo started >"$TT_TMP/loafer-ran"
EOS
    chmod +x "$TT_TMP/bin/LOAFER"
    path="$TT_TMP/bin:$PATH"
}

lb_new_pilot() {
    tt_wait_for "INPUT YEAR" || exit 1
    tt_type "$1"; tt_send Enter
    tt_wait_for "YOUR NAME:" || exit 1
    tt_type "Jo Pilot"; tt_send Enter
    tt_wait_for "ID/SS #" || exit 1
    tt_type "CFI1234567"; tt_send Enter
    tt_wait_for "Is the above correct (y/n):" || exit 1
    tt_type "y"; tt_send Enter
}

lb_grid_ready() {
    tt_wait_for "[Shift-Tab]=Bck Tab" || exit 1
    local dialog=" X = ABORT    DATE=mm/dd" tries=0
    until tt_has "$dialog"; do
        ((tries++ < 20)) || tt_fail "the grid takes no keys"
        tt_send F3
        tt_poll 1 tt_has "$dialog"
    done
    tt_type "X"; tt_send Enter
    tt_wait_gone "$dialog" || exit 1
}

lb_start_book() {
    bells=$TT_TMP/bells
    : >"$bells"
    tt_start -d "$data" -e "PATH=$path" -- "$book"
    tt_tmux set-option -g monitor-bell on \; set-option -g bell-action any \; \
        set-hook -g alert-bell "run-shell 'echo bell >>$bells'"
}
lb_bell_count() { wc -l <"$bells"; }
lb_bells_at_least() { (($(lb_bell_count) >= $1)); }
lb_wait_bells() {
    tt_poll "${2:-$TT_TIMEOUT}" lb_bells_at_least "$1" || tt_fail "only $(lb_bell_count) bells, waited for $1"
}

# F2 and the selection dialog: four empty answers (every line up to the
# last day), then Enter at the sub-fields once the dialog has discarded
# keys typed ahead (its sweep, so its bell, comes right after that).
lb_print_every_line() {
    local before
    before=$(lb_bell_count)
    tt_send F2
    tt_wait_for "START DATE (Blank=Beginning)" || exit 1
    tt_send Enter Enter Enter Enter
    tt_wait_for "<?> = toggle on/off" || exit 1
    lb_wait_bells $((before + 1))
    tt_send Enter
}
