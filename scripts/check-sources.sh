#!/bin/bash
# What the compiler does not check in the sources:
#  - no code addresses a menu item by its position (commands go by name, NoteCommand);
#  - includes point only down the layers (README, Layout);
#  - no file in src/app includes more than 12 of the project's own headers (one home per class:
#    a file that needs more is doing the work of several);
# Usage: check-sources.sh [ROOT]    checks ROOT/src (default: this repository)
#        check-sources.sh --self-test    plants each fault in a scratch tree and expects it found
set -u

check() {
    local src="$1/src" failed=0
    [ -d "$src" ] || { echo "no src folder in $1" >&2; return 2; }

    # A menu's items taken by number: from a list of its actions, or by the number the
    # language file keys them with (only the catalogue reads that).
    local positional
    positional=$(grep -rnE --include='*.cpp' --include='*.h' \
        -e 'actions\(\)[[:space:]]*(\[|(\.|->)[[:space:]]*(at|value|first|last|front|back|constFirst|constLast)[[:space:]]*\()' \
        -e '\b(menuItem|mainMenu)[[:space:]]*\(' \
        "$src" | grep -v "^$src/i18n/")
    positional+=$'\n'$(grep -rnE --include='*.cpp' --include='*.h' 'property\("index"\)' "$src" | grep -v "^$src/i18n/")
    positional=$(echo "$positional" | sed "/^$/d")
    if [ -n "$positional" ]; then
        echo "Menu items addressed by their position (use NoteCommand):"
        echo "$positional"
        failed=1
    fi

    # Which folders each folder may include from; "generated" is the build's own header.
    declare -A allowed=(
        [platform/core]="platform/core"
        [platform/gui]="platform/gui platform/core"
        [platform/print]="platform/print platform/gui platform/core"
        [engine]="engine platform/core"
        [util]="util platform/gui platform/core"
        [i18n]="i18n util platform/gui platform/core"
        [controls]="controls util platform/gui platform/core"
        [dialogs]="dialogs i18n util platform/gui platform/core"
        [notesdb]="notesdb engine util platform/core"
        [notewindow]="notewindow controls dialogs i18n notesdb util platform/gui platform/core"
        [app]="app notewindow controls dialogs i18n notesdb engine util platform/gui platform/core"
    )
    local file folder target line
    while IFS= read -r file; do
        folder=${file#"$src"/}
        folder=${folder%/*}
        [ -n "${allowed[$folder]+set}" ] || { echo "$file: in a folder the layers do not name"; failed=1; continue; }
        while IFS= read -r line; do
            target=${line#*\"}
            target=${target%%\"*}
            target=${target%/*}
            [ "$target" = generated ] && continue
            case " ${allowed[$folder]} " in
            *" $target "*) ;;
            *) echo "$file includes $line: $folder may not reach $target"; failed=1 ;;
            esac
        done < <(grep -E '^#include "[^"]+/[^"]+"' "$file")
    done < <(find "$src" -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) | sort)

    # The project's own headers are those named with their folder.
    local count
    for file in "$src"/app/*.cpp "$src"/app/*.h; do
        count=$(grep -cE '^#include "[^"]+/[^"]+"' "$file")
        if [ "$count" -gt 12 ]; then
            echo "$file includes $count of the project's headers (at most 12)"
            failed=1
        fi
    done

    return $failed
}

self_test() {
    local here scratch status=0
    here=$(cd "$(dirname "$0")/.." && pwd)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' RETURN
    local -a names=(clean position-in-list old-accessor key-number upward-include too-many-includes)
    local name
    for name in "${names[@]}"; do
        rm -rf "$scratch/src"
        cp -r "$here/src" "$scratch/src"
        case $name in
        position-in-list) echo 'void f(QMenu *m) { m->actions().at(3)->trigger(); }' >> "$scratch/src/notewindow/NoteWindow.cpp" ;;
        old-accessor) echo 'void f(NoteWindow *w) { w->menuItem(QString(), 2); }' >> "$scratch/src/app/MainWindow.cpp" ;;
        key-number) echo 'bool f(QAction *a) { return a->property("index").toInt() == 8; }' >> "$scratch/src/notewindow/NoteWindow.cpp" ;;
        upward-include) sed -i '1i #include "notesdb/Note.h"' "$scratch/src/engine/Cursor.cpp" ;;
        too-many-includes) sed -i '1i #include "util/Clock.h"' "$scratch/src/app/MainWindow.cpp" ;;
        esac
        if check "$scratch" > "$scratch/out"; then found=no; else found=yes; fi
        if [ "$name" = clean ] && [ $found = yes ]; then
            echo "self-test: the tree as it stands fails:"; cat "$scratch/out"; status=1
        elif [ "$name" != clean ] && [ $found = no ]; then
            echo "self-test: planted '$name' not found"; status=1
        else
            echo "self-test: $name ok"
        fi
    done
    return $status
}

if [ "${1:-}" = --self-test ]; then
    self_test
else
    check "${1:-$(cd "$(dirname "$0")/.." && pwd)}"
fi
