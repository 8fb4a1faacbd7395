#!/bin/sh
# Renders the manual page the way man does and fails on any warning groff gives, on a failed
# rendering, and on a title line whose version is not the project's. Exits 77 (skipped) where
# groff is not installed.
#   check_manual_page.sh <page> <version>
set -u
page=$1
version=$2

if ! command -v groff > /dev/null 2>&1; then
  echo "groff not found: manual page not checked"
  exit 77
fi

status=0
for device in utf8 ascii; do
  errors=$(groff -man -T"$device" -ww "$page" 2>&1 > /dev/null)
  rc=$?
  if [ "$rc" -ne 0 ] || [ -n "$errors" ]; then
    echo "groff -man -T$device -ww $page: exit status $rc"
    printf '%s\n' "$errors"
    status=1
  fi
done

# The title line names the version that the page describes: .TH CALLMAP 1 date "callmap X.Y.Z"
if ! grep -q "^\.TH CALLMAP 1 .*\"callmap $version\"" "$page"; then
  echo "$page: the .TH line does not name callmap $version"
  status=1
fi
exit $status
