#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A subcommand's part of mandel-render's manual page, as an include file for help2man:
# `mandel-render SUBCOMMAND --help` made into a page by help2man itself (so that its
# options read as the poster's do), whose synopsis is added to the page's and whose
# description and options become the section SECTION (FILMS for film, MERGING PARTS for
# merge).
# Usage: subcommand_section.sh HELP2MAN MANDEL_RENDER SUBCOMMAND SECTION OUTPUT
set -euo pipefail
help2man=$1
render=$2
subcommand=$3
heading=$4
output=$5
page=$("$help2man" --no-info --locale=C.UTF-8 --help-option="$subcommand --help" \
  --version-string="$subcommand" --name="$subcommand" "$render")
# The lines of section $1 of the subcommand's page, up to the next section.
section() { sed -n "/^\.SH $1\$/,/^\.SH /{/^\.SH /!p}" <<<"$page"; }
synopsis=$(section SYNOPSIS)
description=$(section DESCRIPTION)
options=$(section OPTIONS)
for part in synopsis description options; do
  [ -n "${!part}" ] || { echo "$0: the $subcommand page has no $part" >&2; exit 1; }
done
{
  echo "[>SYNOPSIS]"
  echo ".br"
  echo "$synopsis"
  echo "[$heading]"
  echo "$description"
  echo ".SS \"Options of mandel-render $subcommand\""
  echo "$options"
} >"$output.new"
mv "$output.new" "$output"
