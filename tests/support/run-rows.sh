#!/bin/sh
# run-rows.sh PROGRAM PART PARTS: runs the rows of a Qt Test program whose place in its own list
# (-datatags), counted from 0, leaves PART - 1 when divided by PARTS. A long program's rows then
# run as PARTS tests at once; together they are the whole program.
program=$1 part=$2 parts=$3
rows=$("$program" -datatags) || exit 1
index=0
set --
while read -r class function tag; do
  # Messages the program prints while listing are not rows.
  case "$class" in ''|QWARN|QDEBUG|QINFO|QSYSTEM|QCRITICAL|QFATAL|Loc:) continue ;; esac
  [ -n "$function" ] || continue
  if [ $((index % parts)) -eq $((part - 1)) ]; then
    if [ -n "$tag" ]; then set -- "$@" "$function:$tag"; else set -- "$@" "$function"; fi
  fi
  index=$((index + 1))
done <<ROWS
$rows
ROWS
# Without names the program would run every row.
[ $# -gt 0 ] || { echo "part $part of $parts: no rows" ; exit 0; }
exec "$program" "$@"
