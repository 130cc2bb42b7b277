# Shared steps of the airbook terminal tests, sourced after lib.bash:
#   lb_folder            makes $data (a log-book folder with the first titles
#                        file) and a menu program LOAFER on $path that leaves
#                        $TT_TMP/loafer-ran behind when it runs
#   lb_new_pilot YEAR    answers the year prompt and the new-year owner
#                        dialog (Jo Pilot, CFI1234567)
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
