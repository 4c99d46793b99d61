# Sourced by scripts/test after 85-windows-app.sh (which builds the programs):
# the collection and the journal under Wine, through strovexsim.dll over COM.
#   - index, where-used (every kind, any name) and check on a copy of the
#     samples answer as the Linux build answers, paths mapped; the rules that
#     depend on the machine (printers, fonts, files the labels name on other
#     drives) are left out of that comparison, and the Windows paths that Linux
#     cannot check are reported missing on Windows;
#   - a set-printer run changes labels and its undo puts back every byte.

strovex_windows_collection_tests() (
    source "$STROVEX_ROOT/scripts/windows-app.sh"
    local started=$SECONDS failures=0

    if ! command -v wine >/dev/null || [ ! -f "$WIN_APP_BUILD/strovex-cli.exe" ] || [ ! -f "$WIN_APP_BUILD/strovexsim.dll" ]; then
        if [ -n "${CI:-}" ]; then
            echo "Windows collection: Wine or the Windows programs are missing" >&2
            return 1
        fi
        echo "Windows collection: Wine or the Windows programs are missing here; skipping (CI runs them)."
        return 0
    fi
    local cli_exe="$WIN_APP_BUILD/strovex-cli.exe"
    local linux_cli="$STROVEX_ROOT/build/src/cli/strovex-cli"
    [ -x "$linux_cli" ] || { echo "Windows collection: the Linux build is missing ($linux_cli)" >&2; return 1; }
    local kit=${STROVEX_QT_KIT:-$("$STROVEX_ROOT/scripts/qt-windows-kit")}

    fail() {
        echo "Windows collection: $*" >&2
        failures=$((failures + 1))
    }

    echo "Windows collection: preparing a Wine prefix"
    new_wine_prefix "$WIN_APP_BUILD/wineprefix-collection" || { echo "Windows collection: wineboot failed" >&2; return 1; }
    local dir winepath=""
    for dir in "$kit/bin" $(mingw_runtime_dirs); do
        winepath+="$(wine_path "$dir");"
    done
    export WINEPATH="$winepath"
    timeout 120 wine regsvr32 /s "$(wine_path "$WIN_APP_BUILD/strovexsim.dll")" \
        || { echo "Windows collection: regsvr32 strovexsim.dll failed" >&2; return 1; }

    local proof="$WIN_APP_BUILD/proof-collection" side
    rm -rf "$proof"
    for side in linux win; do
        mkdir -p "$proof/$side/log"
        cp -r "$STROVEX_ROOT/samples" "$proof/$side/samples"
    done

    # run SIDE NAME ARGS...: the side's CLI in its folder, its own index and
    # journal there; status, output and error in SIDE/log/NAME.{status,out,err}.
    run() {
        local side=$1 name=$2 status=0
        shift 2
        if [ "$side" = linux ]; then
            (cd "$proof/linux" && STROVEX_DATA_DIR="$proof/linux/data" timeout 120 "$linux_cli" "$@") \
                >"$proof/linux/log/$name.out" 2>"$proof/linux/log/$name.err" || status=$?
        else
            (cd "$proof/win" && STROVEX_DATA_DIR="$(wine_path "$proof/win/data")" timeout 120 wine "$cli_exe" "$@") \
                >"$proof/win/log/$name.out" 2>"$proof/win/log/$name.err" || status=$?
        fi
        echo "$status" >"$proof/$side/log/$name.status"
    }
    both() {
        run linux "$@"
        run win "$@"
    }

    echo "Windows collection: index, where-used and check on the samples"
    both index index samples --db index.sqlite
    local kind
    for kind in printer font variable picture database function dependent-file; do
        both "where-used-$kind" where-used "--$kind" '*' --db index.sqlite
    done
    local machine_rules=(printer-not-installed font-not-installed path-not-checked picture-missing dependent-file-missing)
    both check check samples --db index.sqlite $(printf -- '--ignore %s ' "${machine_rules[@]}")
    both check-files check samples --db index.sqlite --csv

    # The comparison alone maps paths: the proof folder of each side becomes
    # <here>, and below it Windows' "\" (doubled in JSON) becomes "/". Lines end
    # in CR LF on Windows; the time an index was refreshed differs.
    local f
    for f in "$proof"/win/log/*.out "$proof"/win/log/*.err; do
        perl "$STROVEX_ROOT/scripts/windows-paths.pl" "$proof/win" "$f"
    done
    sed -i -e "s#$proof/linux#<here>#g" "$proof"/linux/log/*.out "$proof"/linux/log/*.err
    sed -i -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} UTC/<time>/g' "$proof"/*/log/*.out "$proof"/*/log/*.err
    # A label's paths are sorted under their root, "/..." on Linux, "Z:\..." on
    # Windows: next to a path on another drive they may come in another order.
    # The labels keep theirs; the paths below each compare as a set.
    items_sorted() {
        perl -ne '
            if (/^  /) { push @items, $_; next }
            print sort @items; @items = (); print;
            END { print sort @items }
        ' "$1"
    }
    local name
    for name in index where-used-{printer,font,variable,picture,database,function,dependent-file} check; do
        for f in status out err; do
            cmp -s "$proof/linux/log/$name.$f" "$proof/win/log/$name.$f" && continue
            if [[ "$name.$f" == where-used-*.out ]] \
                && cmp -s <(items_sorted "$proof/linux/log/$name.$f") <(items_sorted "$proof/win/log/$name.$f"); then
                echo "Windows collection: $name: the same paths, in another order (sorted under another root)"
                continue
            fi
            fail "$name: $f differs from the Linux build:"
            diff "$proof/linux/log/$name.$f" "$proof/win/log/$name.$f" | head -n 20 >&2
        done
    done
    # What Linux cannot check (a path on a Windows drive) Windows checks: none
    # of those files exists in a fresh prefix.
    local unchecked
    unchecked=$(grep -c -F ',"path-not-checked",' "$proof/linux/log/check-files.out" || true)
    [ "$unchecked" -gt 0 ] || fail "the samples name no Windows path that Linux leaves unchecked"
    if [ "$(grep -c -E ',"(picture|dependent-file)-missing",' "$proof/win/log/check-files.out" || true)" \
            -ne "$((unchecked + $(grep -c -E ',"(picture|dependent-file)-missing",' "$proof/linux/log/check-files.out" || true)))" ] \
        || grep -q -F ',"path-not-checked",' "$proof/win/log/check-files.out"; then
        fail "the Windows paths Linux cannot check are not all reported missing on Windows:"
        grep -E ',"(path-not-checked|picture-missing|dependent-file-missing)",' "$proof"/{linux,win}/log/check-files.out >&2
    fi

    echo "Windows collection: a set-printer run and its undo, byte for byte"
    hashes() {
        (cd "$proof/$1/samples/collection" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
    }
    local run_id
    for side in linux win; do
        hashes "$side" >"$proof/$side/before.sha256"
        run "$side" set-printer set-printer "Office Printer" --folder samples/collection
        hashes "$side" >"$proof/$side/changed.sha256"
        run_id=$(tr -d '\r' <"$proof/$side/log/set-printer.out" | sed -n 's/^Journal: run \([0-9-]*\) .*/\1/p')
        [ -n "$run_id" ] || { fail "$side: the set-printer run named no journal"; continue; }
        run "$side" undo undo "$run_id"
        hashes "$side" >"$proof/$side/undone.sha256"
        [ "$(cat "$proof/$side/log/set-printer.status")" = 0 ] && [ "$(cat "$proof/$side/log/undo.status")" = 0 ] \
            || fail "$side: set-printer ended with $(cat "$proof/$side/log/set-printer.status"), undo with $(cat "$proof/$side/log/undo.status")"
        ! cmp -s "$proof/$side/before.sha256" "$proof/$side/changed.sha256" || fail "$side: set-printer changed no label"
        if ! cmp -s "$proof/$side/before.sha256" "$proof/$side/undone.sha256"; then
            fail "$side: undo did not restore every label byte for byte:"
            diff "$proof/$side/before.sha256" "$proof/$side/undone.sha256" >&2
        fi
    done
    # The same labels changed, to the same bytes, on both sides.
    cmp -s "$proof/linux/changed.sha256" "$proof/win/changed.sha256" \
        || fail "set-printer left other bytes on Windows than on Linux"

    wineserver -k >/dev/null 2>&1 || true
    echo "Windows collection: done in $((SECONDS - started)) s"
    [ "$failures" -eq 0 ]
)

strovex_windows_collection_tests || { echo "Windows collection: checks failed" >&2; return 1; }
