#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The film subcommand's part of mandel-render's manual page, as an include file for
# help2man: `mandel-render film --help` made into a page by help2man itself (so that its
# options read as the poster's do), whose synopsis is added to the page's and whose
# description and options become the section FILMS.
# Usage: film_section.sh HELP2MAN MANDEL_RENDER OUTPUT
set -euo pipefail
help2man=$1
render=$2
output=$3
page=$("$help2man" --no-info --locale=C.UTF-8 --help-option="film --help" \
  --version-string=film --name=film "$render")
# The lines of section $1 of the film's page, up to the next section.
section() { sed -n "/^\.SH $1\$/,/^\.SH /{/^\.SH /!p}" <<<"$page"; }
synopsis=$(section SYNOPSIS)
description=$(section DESCRIPTION)
options=$(section OPTIONS)
for part in synopsis description options; do
  [ -n "${!part}" ] || { echo "$0: the film's page has no $part" >&2; exit 1; }
done
{
  echo "[>SYNOPSIS]"
  echo ".br"
  echo "$synopsis"
  echo "[FILMS]"
  echo "$description"
  echo ".SS \"Options of mandel-render film\""
  echo "$options"
} >"$output.new"
mv "$output.new" "$output"
